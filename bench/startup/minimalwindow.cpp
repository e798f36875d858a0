// The reference side of bench_startup: the least Quick Controls 1 program that shows a window.
#include <QApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick 2.15\n"
                    "import QtQuick.Controls 1.4\n"
                    "ApplicationWindow { visible: true; width: 640; height: 360 }\n");
    return application.exec();
}
