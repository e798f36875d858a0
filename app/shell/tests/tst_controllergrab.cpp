// The controller's window grab on the shared display: cropped on white, and nothing for a
// window that is not a Qt Quick window.

#include "apphelper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

class ControllerGrabTest : public QObject
{
    Q_OBJECT

private slots:
    // Both slots need a display that really exposes windows; they wait for that before they grab.
    void quickWindowIsCroppedOnWhite();
    void otherWindowsWriteNothing();

private:
    QTemporaryDir m_scratch;
};

void ControllerGrabTest::quickWindowIsCroppedOnWhite()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\n"
                      "import QtQuick.Window 2.12\n"
                      "Window {\n"
                      "    width: 320; height: 240; color: \"white\"; visible: true\n"
                      "    Rectangle { x: 60; y: 50; width: 120; height: 80; color: \"#c03030\" }\n"
                      "    Rectangle { x: 150; y: 110; width: 60; height: 40; color: \"#3050c0\" }\n"
                      "    Text { x: 70; y: 60; text: \"grab\"; color: \"white\" }\n"
                      "}\n",
                      QUrl());
    // The test owns the window through its root object. It is declared after the engine, so it is
    // destroyed first.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Without the variable the picture goes to the temporary folder; with it, the picture stays
    // after the run.
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR", m_scratch.path());
    QVERIFY(QDir().mkpath(folder));
    const QString output = folder + QStringLiteral("/grab-window.png");
    // A picture from an earlier run would otherwise be read as this run's result, since grab()
    // returns nothing to check.
    QFile::remove(output);
    AppHelper controller(nullptr, nullptr);
    controller.grab(window, QStringLiteral("file://") + output);

    const QImage saved = QImage(output).convertToFormat(QImage::Format_RGB32);
    // From (60, 50) to (209, 149), one column and one row more.
    QCOMPARE(saved.size(), QSize(151, 101));
    // Saved positions are window positions less (60, 50). (110, 20) is (170, 70) in the first
    // rectangle, (149, 99) is (209, 149), the last pixel of the second, and (130, 10) is (190,
    // 60), beside the first and above the second. (150, 100) lies on the added column and row.
    QCOMPARE(saved.pixelColor(0, 0), QColor(0xc0, 0x30, 0x30));
    QCOMPARE(saved.pixelColor(110, 20), QColor(0xc0, 0x30, 0x30));
    QCOMPARE(saved.pixelColor(149, 99), QColor(0x30, 0x50, 0xc0));
    QCOMPARE(saved.pixelColor(150, 100), QColor(Qt::white));
    QCOMPARE(saved.pixelColor(130, 10), QColor(Qt::white));
}

void ControllerGrabTest::otherWindowsWriteNothing()
{
    QWindow plain;
    plain.resize(50, 50);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    AppHelper controller(nullptr, nullptr);
    const QString output = m_scratch.filePath(QStringLiteral("plain.png"));
    controller.grab(&plain, output);
    // Null is a valid call as well: like the plain window, it must return without a file.
    controller.grab(nullptr, output);
    QVERIFY(!QFileInfo::exists(output));
}

QTEST_MAIN(ControllerGrabTest)
#include "tst_controllergrab.moc"
