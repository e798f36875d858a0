/*
 * Checks how the window type tells resizes by the user from those by the program, how a QML
 * handler can refuse a close, and how the application object passes file-open events to its
 * controller. Events are built by hand and delivered straight to the window or the application, so
 * the tests need no real window system gesture. The main function creates the application object
 * and registers the QML types before any test runs, because the tests rely on both.
 */
#include "apphelper.h"
#include "qmlregistration.h"
#include "tessaroapplication.h"
#include "tessarowindow.h"

#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

// The window type and the application object.
class TessaroWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void spontaneousResizesGiveOneTrueAndOneFalse();
    void programResizeChangesNothing();
    void refusedCloseKeepsTheWindowOpen();
    void fileOpenEvents();
};

void TessaroWindowTest::spontaneousResizesGiveOneTrueAndOneFalse()
{
    TessaroWindow window;
    QList<bool> states;
    QElapsedTimer sinceLastResize;
    qint64 falseAfter = -1;
    // Each change is recorded in order. The clock is read just for the change to false, which
    // comes after the first resize has started it.
    connect(&window, &TessaroWindow::isResizingChanged, this, [&] {
        states.append(window.isResizing());
        if (!window.isResizing())
            falseAfter = sinceLastResize.elapsed();
    });

    // Three resizes from the window system, 2 ms apart; no events run in between, so the
    // 5 ms timer can only restart.
    for (int step = 0; step < 3; ++step) {
        // The new size comes first and the old one second: the first step goes from 599 to 600
        // wide.
        QResizeEvent event(QSize(600 + step, 400), QSize(600 + step - 1, 400));
        QSpontaneKeyEvent::setSpontaneous(&event);
        // sendEvent() would clear the spontaneous mark; QtTest delivers its events this way too.
        qApp->notify(&window, &event);
        sinceLastResize.start();
        if (step < 2)
            QThread::usleep(2000);
    }
    // No events have run yet, so three resizes must have given a single change to true.
    QCOMPARE(states, QList<bool>{true});
    // This check runs the event loop, which lets the timer fire and the state fall back to false.
    QTRY_COMPARE(states, (QList<bool>{true, false}));
    QVERIFY2(falseAfter >= 5, qPrintable(QString::number(falseAfter)));
    // Time for a second, unwanted change to arrive before the count is checked.
    QTest::qWait(20);
    QCOMPARE(states.size(), 2);
}

void TessaroWindowTest::programResizeChangesNothing()
{
    TessaroWindow window;
    QSignalSpy changes(&window, &TessaroWindow::isResizingChanged);
    QResizeEvent event(QSize(700, 500), QSize(600, 400));
    // Unlike the delivery in the test above, sendEvent() marks the event as coming from the
    // program.
    QCoreApplication::sendEvent(&window, &event);
    window.resize(800, 600);
    QTest::qWait(20);
    QCOMPARE(changes.count(), 0);
    QVERIFY(!window.isResizing());
}

void TessaroWindowTest::refusedCloseKeepsTheWindowOpen()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Tessaro 1.2\n"
                      "TessaroWindow {\n"
                      "    property int refusals: 0\n"
                      "    width: 200; height: 100\n"
                      "    onWindowClosing: { close.accepted = false; refusals++ }\n"
                      "}\n",
                      QUrl());
    // The created window has no parent, so the pointer owns it and deletes it before the engine
    // goes.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *window = qobject_cast<TessaroWindow *>(object.get());
    QVERIFY(window);
    QVERIFY(window->flags().testFlag(Qt::WindowFullscreenButtonHint));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // close() returns false when the closing handler refused it.
    QVERIFY(!window->close());
    QCOMPARE(window->property("refusals").toInt(), 1);
    QVERIFY(window->isVisible());
}

void TessaroWindowTest::fileOpenEvents()
{
    const QString path = QStringLiteral("/no/such/folder/Project.TPJ");
    // Sent while the application has no controller: it must do no harm, and the controller made
    // afterwards starts without a file.
    QFileOpenEvent early(path);
    QCoreApplication::sendEvent(qApp, &early);

    AppHelper controller(nullptr, nullptr);
    QVERIFY(controller.userInvokedFile().isEmpty());
    static_cast<TessaroApplication *>(qApp)->setController(&controller);
    QSignalSpy changes(&controller, &AppHelper::userInvokedFileChanged);
    for (int i = 0; i < 2; ++i) {
        QFileOpenEvent event(path);
        QCoreApplication::sendEvent(qApp, &event);
    }
    // The same path arrives twice but counts as one change.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(controller.userInvokedFile(), path);
    // The application outlives this local controller, so it must not keep a pointer to it.
    static_cast<TessaroApplication *>(qApp)->setController(nullptr);
}

int main(int argc, char *argv[])
{
    // A plain QApplication would not do: fileOpenEvents() casts qApp to this type.
    TessaroApplication application(argc, argv);
    registerQmlTypes();
    TessaroWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tessarowindow.moc"
