// Prints:
//   theme switch: ours X ms, one repaint Y ms, ratio R
//   main window build: ours X ms, minimal window Y ms, ratio R
//
// Medians of 50 on the xcb platform (an Xvfb of its own when DISPLAY is unset). The theme switch
// runs from setting CentralManager.darkTheme to the main window's next frame, against changing
// one rectangle's colour to its window's next frame. The build runs from creating
// MainWindow.qml to its first frame, against a bare Controls 1 window; both documents are
// compiled before the clock starts.

#include "benchsupport.h"
#include "framedprocess.h"
#include "framewait.h"
#include "shellobjects.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 50;

std::unique_ptr<QObject> create(QQmlComponent &component)
{
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return object;
}

} // namespace

int main(int argc, char *argv[])
{
    FramedApplication application(argc, argv, "bench_mainwindow");
    if (!application.isReady())
        return 1;

    ShellObjects objects;
    QQmlEngine engine;
    objects.publishTo(engine);

    QQmlComponent mainWindowComponent(&engine, QUrl(QStringLiteral(
                                                   "qrc:/qml/Screens/MainScreen/MainWindow.qml")));
    QQmlComponent minimalComponent(&engine);
    minimalComponent.setData("import QtQuick 2.15\nimport QtQuick.Controls 1.4\n"
                             "ApplicationWindow { width: 1280; height: 800 }\n",
                             QUrl());
    QQmlComponent theme(&engine);
    theme.setData("import QtQuick 2.15\nimport \"qrc:/qml/Components\"\n"
                  "QtObject { function toggle() { CentralManager.darkTheme = "
                  "!CentralManager.darkTheme } }\n",
                  QUrl());
    QQmlComponent repaint(&engine);
    repaint.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                    "Window { width: 1280; height: 800; visible: true\n"
                    "    Rectangle { objectName: \"box\"; anchors.fill: parent; color: \"red\" } }\n",
                    QUrl());

    std::unique_ptr<QObject> themeSwitch = create(theme);
    std::unique_ptr<QObject> repaintWindowObject = create(repaint);
    if (!themeSwitch || !repaintWindowObject)
        return 1;

    // Building: create and show to the first frame.
    std::vector<double> buildOurs, buildMinimal;
    for (int run = 0; run < Runs; ++run) {
        for (bool ours : {true, false}) {
            const Clock::time_point start = Clock::now();
            std::unique_ptr<QObject> object = create(ours ? mainWindowComponent : minimalComponent);
            auto *window = qobject_cast<QQuickWindow *>(object.get());
            if (!window)
                return 1;
            window->show();
            if (!waitForFrame(window)) {
                std::fprintf(stderr, "no frame\n");
                return 1;
            }
            (ours ? buildOurs : buildMinimal).push_back(millisecondsSince(start));
        }
    }

    // Theme switch on a shown main window, against one colour change.
    std::unique_ptr<QObject> mainWindowObject = create(mainWindowComponent);
    auto *mainWindow = qobject_cast<QQuickWindow *>(mainWindowObject.get());
    auto *repaintWindow = qobject_cast<QQuickWindow *>(repaintWindowObject.get());
    QObject *box = repaintWindow->findChild<QObject *>(QStringLiteral("box"));
    mainWindow->show();
    waitForFrame(mainWindow);
    std::vector<double> switchOurs, switchRepaint;
    for (int run = 0; run < Runs; ++run) {
        Clock::time_point start = Clock::now();
        QMetaObject::invokeMethod(themeSwitch.get(), "toggle");
        if (!waitForFrame(mainWindow))
            return 1;
        switchOurs.push_back(millisecondsSince(start));

        start = Clock::now();
        box->setProperty("color", run % 2 ? QColor(Qt::red) : QColor(Qt::blue));
        if (!waitForFrame(repaintWindow))
            return 1;
        switchRepaint.push_back(millisecondsSince(start));
    }

    printComparison("theme switch", "one repaint", switchOurs, switchRepaint);
    printComparison("main window build", "minimal window", buildOurs, buildMinimal);
    return 0;
}
