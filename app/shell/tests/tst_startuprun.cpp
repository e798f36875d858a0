/*
 * Runs whole program start-ups in the test process and checks how each one ends. A test builds a
 * Startup and registers hooks: one fires once the application object exists, the other just before
 * the event loop. It then calls run(), which blocks until the program ends. Everything a test
 * wants to see while the program runs must therefore be done from those hooks or from timers they
 * start; the results go into local variables that are compared after run() has returned. Documents
 * that a test supplies are written to a temporary folder.
 */
#include "startup.h"
#include "support/guitest.h"
#include "support/httpsstandin.h"
#include "support/processes.h"
#include "tpjfile.h"
#include "urlrecorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <memory>

namespace {

// The application object refers to the argument count and array for as long as it lives, so they
// stand at namespace scope and outlive each Startup built from them.
int g_argc = 1;
char g_name[] = "Tessaro";
char *g_argv[] = {g_name, nullptr};

// Reads the window that the first root object holds in the named property. The result is null
// while there is no root object or the property holds no window yet, so callers can poll with it.
QQuickWindow *rootWindow(QQmlApplicationEngine &engine, const char *property)
{
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : roots.first()->property(property).value<QQuickWindow *>();
}

// The share of pixels of an image that differ from its first pixel.
double variedShare(const QImage &image)
{
    // An image that could not be grabbed has no first pixel to compare with; it counts as one
    // plain colour.
    if (image.isNull())
        return 0;
    const QRgb first = image.pixel(0, 0);
    int varied = 0;
    // Looking at every fourth pixel in both directions reads about one in sixteen, which is enough
    // to tell a drawn window from a plain one.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            varied += image.pixel(x, y) != first;
    }
    // The divisor is at least the number of samples taken and never zero. A width of 10 samples
    // columns 0, 4 and 8, and 10 / 4 + 1 is 3; a width of 8 samples two columns but counts three,
    // so the share comes out a little low, never above 1.
    return varied / double((image.width() / 4 + 1) * (image.height() / 4 + 1));
}

} // namespace

// Whole start-ups in this process. Each test function runs alone in its own process (CTest
// names one per run): the session and the id manager live as long as one application object.
class StartupRunTest : public QObject
{
    Q_OBJECT

private slots:
    void processSettingsKeepTheUsersValues_data();
    void processSettingsKeepTheUsersValues();
    void acceptedUpdateEndsBeforeTheSession();
    void brokenRootDocumentExits1();
    void brokenSplashDocumentExits1();
    void brokenMainWindowDocumentExits1();
    void remoteImageConnectsNothing();
    void shutdownClosesTheSessionFirst();
    void endToEnd();

private:
    // Writes the text as root.qml in the temporary folder, replacing an earlier one, and returns
    // its local URL, or an empty URL if the file could not be written in full.
    QUrl writeDocument(const QByteArray &text);
    // Runs a start-up from a copy of the root document and the splash's document, with the
    // document at that path beside it broken; its exit code.
    int runWithBroken(const QString &broken);

    // Deleted together with the test object, so the documents last through every run() that loads
    // them.
    QTemporaryDir m_folder;
};

QUrl StartupRunTest::writeDocument(const QByteArray &text)
{
    const QString path = m_folder.filePath(QStringLiteral("root.qml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QUrl();
    return QUrl::fromLocalFile(path);
}

void StartupRunTest::processSettingsKeepTheUsersValues_data()
{
    // Each row names an environment variable and the value that prepareProcess() must give it when
    // the user has set none.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("ours");
    QTest::newRow("frame wait") << QByteArrayLiteral("QT_QPA_UPDATE_IDLE_TIME")
                                << QByteArrayLiteral("0");
    QTest::newRow("glyph textures")
        << QByteArrayLiteral("QML_USE_GLYPHCACHE_WORKAROUND") << QByteArrayLiteral("1");
}

void StartupRunTest::processSettingsKeepTheUsersValues()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, ours);
    // An unset variable and an empty one both read as an empty array, so whether it was set is
    // remembered apart from its value.
    const bool wasSet = qEnvironmentVariableIsSet(name.constData());
    const QByteArray before = qgetenv(name.constData());

    qunsetenv(name.constData());
    Startup::prepareProcess();
    const QByteArray unset = qgetenv(name.constData());
    // 7 differs from both values in the table, so an overwritten user's value cannot pass
    // unnoticed.
    qputenv(name.constData(), "7");
    Startup::prepareProcess();
    const QByteArray users = qgetenv(name.constData());

    // The environment is put back before the comparisons, because a failing QCOMPARE returns from
    // the function at once.
    if (wasSet)
        qputenv(name.constData(), before);
    else
        qunsetenv(name.constData());
    QCOMPARE(unset, ours);
    QCOMPARE(users, QByteArrayLiteral("7"));
}

void StartupRunTest::acceptedUpdateEndsBeforeTheSession()
{
    Startup startup(g_argc, g_argv);
    // Filled in by the hook, since the server has to be made after the application object.
    std::unique_ptr<HttpsStandIn> server;
    UrlRecorder recorder;
    bool serverStarted = false;
    bool boxShown = false;
    // This and the window count start with values that fail the checks below, so a box that was
    // never seen cannot pass as a correct one.
    bool sessionExisted = true;
    int windowsAtOffer = -1;
    bool reachedLoop = false;
    const QUrl downloadPage(QStringLiteral("https://download.example/tessaro"));
    startup.setDownloadPage(downloadPage);
    startup.setAfterApplicationCreated([&] {
        server = std::make_unique<HttpsStandIn>();
        serverStarted = server->start();
        server->trustInProcess();
        server->setMode(HttpsStandIn::Answer,
                        R"({"auth_service":2,"project_service":3,"tessaro_service":8})");
        startup.setVersionEndpoint(server->url());
        // Links with this scheme go to the recorder instead of opening a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "openUrl");
        // The box blocks inside run() with its own event loop. A timer still fires in that loop,
        // so it is the timer that finds the box and answers it.
        auto *watch = new QTimer(qApp);
        watch->setInterval(20);
        connect(watch, &QTimer::timeout, watch, [&, watch] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before the key is sent, so that the same box is not answered twice.
            watch->stop();
            boxShown = true;
            sessionExisted = qApp->findChild<TPJFile *>() != nullptr;
            // The box is the only window.
            windowsAtOffer = QGuiApplication::topLevelWindows().size();
            // Return presses the box's default button, which here has to be the accepting one for
            // the download page to be recorded.
            QTest::keyClick(box, Qt::Key_Return);
        });
        watch->start();
    });
    startup.setBeforeEventLoop([&](QQmlApplicationEngine &) { reachedLoop = true; });

    QCOMPARE(startup.run(), 0);
    QVERIFY(serverStarted);
    QVERIFY(boxShown);
    QVERIFY(!sessionExisted);
    QCOMPARE(windowsAtOffer, 1);
    QVERIFY(!reachedLoop);
    QCOMPARE(recorder.urls, QList<QUrl>{downloadPage});
}

void StartupRunTest::brokenRootDocumentExits1()
{
    Startup startup(g_argc, g_argv);
    startup.setRootDocument(writeDocument("import QtQuick 2.15\nItem { this is not QML }\n"));
    QTimer::singleShot(0, [] {}); // no application yet: nothing may run before start-up
    startup.setBeforeEventLoop([](QQmlApplicationEngine &) {
        // A loop that is not ended by the failed load would be ended here, with another code.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    });
    QCOMPARE(startup.run(), 1);
}

// The root document builds the splash and the main window from documents beside it, the main
// window's once the splash shows: one that fails to compile ends the program as a failed root
// document does.
int StartupRunTest::runWithBroken(const QString &broken)
{
    const QDir folder(m_folder.path());
    // When the splash is itself the document to break, the list names it twice. The second copy
    // fails because QFile::copy() does not overwrite, so the test of success is that the file
    // exists, not what copy() returned.
    for (const QString &document : {QStringLiteral("Components/Splash.qml"), broken}) {
        folder.mkpath(QFileInfo(document).path());
        QFile::copy(QStringLiteral(":/qml/") + document, folder.filePath(document));
        // Files copied out of the resources are read-only; without this the truncating open below
        // would fail.
        QFile::setPermissions(folder.filePath(document), QFile::ReadOwner | QFile::WriteOwner);
        if (!QFile::exists(folder.filePath(document)))
            return -1;
    }
    QFile file(folder.filePath(broken));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    file.write("import QtQuick 2.15\nItem { this is not QML }\n");
    // Closed here so that the broken text is on disk before the start-up loads it.
    file.close();
    QFile root(QStringLiteral(":/qml/main.qml"));
    if (!root.open(QIODevice::ReadOnly))
        return -1;
    Startup startup(g_argc, g_argv);
    // The unchanged root document is written beside the copies, so its relative paths lead to
    // them. The -1 returned when this preparation fails differs from both the expected 1 and the 7
    // of the time limit.
    startup.setRootDocument(writeDocument(root.readAll()));
    startup.setBeforeEventLoop([](QQmlApplicationEngine &) {
        // Ends a run that the broken document did not end. The limit is longer than for a broken
        // root document because the main window's document is loaded only once the splash shows.
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(7); });
    });
    return startup.run();
}

void StartupRunTest::brokenSplashDocumentExits1()
{
    QCOMPARE(runWithBroken(QStringLiteral("Components/Splash.qml")), 1);
}

void StartupRunTest::brokenMainWindowDocumentExits1()
{
    QCOMPARE(runWithBroken(QStringLiteral("Screens/MainScreen/MainWindow.qml")), 1);
}

void StartupRunTest::remoteImageConnectsNothing()
{
    Startup startup(g_argc, g_argv);
    std::unique_ptr<QTcpServer> server;
    // Stays at -1 unless the check in the event loop is reached, so a run that ends early fails
    // the comparison with 0.
    int connections = -1;
    QString imageStatus;
    startup.setAfterApplicationCreated([&] {
        server = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free port. The document has to name that port, which is
        // why it is written here in the hook and not before run().
        server->listen(QHostAddress::LocalHost, 0);
        startup.setRootDocument(
            writeDocument(QStringLiteral("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                         "Window {\n"
                                         "    Image { objectName: \"remote\"; "
                                         "source: \"http://127.0.0.1:%1/picture.png\" }\n"
                                         "    Text { textFormat: Text.RichText; "
                                         "text: \"<img src='http://127.0.0.1:%1/inline.png'>\" }\n"
                                         "}\n")
                              .arg(server->serverPort())
                              .toUtf8()));
    });
    startup.setBeforeEventLoop([&](QQmlApplicationEngine &engine) {
        // Queued so that it runs inside the event loop: an exit() called before the loop has
        // started would have no effect.
        QTimer::singleShot(0, qApp, [&] {
            QObject *root = engine.rootObjects().value(0);
            QObject *image = root ? root->findChild<QObject *>(QStringLiteral("remote")) : nullptr;
            // Image.Error is 3: the request failed without a connection.
            waitFor([image] { return image && image->property("status").toInt() == 3; }, 3000);
            // The image inside the rich text has no status to watch, so it is simply given some
            // time to try.
            QTest::qWait(300);
            imageStatus = image ? image->property("status").toString() : QStringLiteral("none");
            // Nothing takes connections from this server, so one that was made at any time during
            // the run would still be pending here.
            connections = server->hasPendingConnections() ? 1 : 0;
            QCoreApplication::exit(0);
        });
    });
    QCOMPARE(startup.run(), 0);
    QCOMPARE(imageStatus, QStringLiteral("3"));
    QCOMPARE(connections, 0);
}

void StartupRunTest::shutdownClosesTheSessionFirst()
{
    Startup startup(g_argc, g_argv);
    QStringList events;
    qint64 service = 0;
    bool connected = false;
    startup.setBeforeEventLoop([&](QQmlApplicationEngine &engine) {
        TPJFile *file = TPJFile::instance();
        // Both this signal and the destruction of the root objects append to one list, so the list
        // shows their order during the shutdown.
        connect(file, &TPJFile::fileClosed, file, [&events] { events << "session closed"; });
        for (QObject *root : engine.rootObjects()) {
            // The text also records whether the data connection was still up when the QML objects
            // went; the expected "QML gone" means it had already been closed.
            connect(root, &QObject::destroyed, [&events, file] {
                events << (file->dataHelper().isConnected() ? "QML gone, still connected"
                                                            : "QML gone");
            });
        }
        QTimer::singleShot(0, qApp, [&, file] {
            // As "Continue with local storage" in the sign-in dialog does.
            connected = file->dataHelper().connectToServer(false)
                        && waitFor([file] { return file->dataHelper().isConnected(); }, 15000);
            // value(0) gives 0 when no such child process is found, which the check after the run
            // rejects.
            service = Processes::children(getpid(), QStringLiteral("tessaro-service")).value(0);
            QCoreApplication::exit(0);
        });
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(connected);
    QVERIFY(service > 0);
    // An exact comparison: a second closing of the session or a second root object would fail it
    // as well as a wrong order.
    QCOMPARE(events, QStringList({"session closed", "QML gone"}));
    // The service is a process of its own and may end a little after run() returns, so it is given
    // up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!Processes::isRunning(service), 5000);
}

void StartupRunTest::endToEnd()
{
    Startup startup(g_argc, g_argv);
    bool splashShown = false;
    bool mainShown = false;
    double splashVaried = 0;
    double mainVaried = 0;
    bool splashSaved = false;
    bool mainSaved = false;
    bool splashGoneWithMain = false;
    startup.setBeforeEventLoop([&](QQmlApplicationEngine &engine) {
        QTimer::singleShot(0, qApp, [&] {
            QQuickWindow *splash = rootWindow(engine, "splash");
            splashShown = splash && waitFor([splash] { return splash->isExposed(); });
            if (splashShown) {
                QTest::qWait(100);
                const QImage picture = splash->grabWindow();
                splashVaried = variedShare(picture);
                splashSaved = picture.save(screenshotPath(QStringLiteral("startup-splash.png")));
            }
            // The main window is built while the splash shows.
            QQuickWindow *mainWindow = nullptr;
            // The property is read afresh on each poll because the window does not exist at first.
            mainShown = waitFor([&] {
                mainWindow = rootWindow(engine, "mainWindow");
                return mainWindow && mainWindow->isExposed();
            });
            if (mainShown) {
                // Read as soon as the main window is exposed, before the wait, so a splash that
                // lingers beside it is noticed.
                splashGoneWithMain = !splash->isVisible();
                QTest::qWait(100);
                const QImage picture = mainWindow->grabWindow();
                mainVaried = variedShare(picture);
                mainSaved = picture.save(screenshotPath(QStringLiteral("startup-main.png")));
                // Closing the main window has to end the event loop with code 0; the 3 below marks
                // a main window that never appeared.
                mainWindow->close();
            } else {
                QCoreApplication::exit(3);
            }
        });
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(splashShown);
    QVERIFY(splashSaved);
    QVERIFY2(splashVaried > 0.2, "the splash shows its picture");
    QVERIFY(mainShown);
    QVERIFY(splashGoneWithMain);
    QVERIFY(mainSaved);
    // A fresh start shows the first dialog of the start (the introduction or the sign-in) over
    // the main screen: the window is drawn, not left in one colour.
    QVERIFY2(mainVaried > 0.0, "the main window draws its screen and first dialog");
}

// Each Startup brings its own application object, and a process can hold only one at a time, so
// the test's main function must not create another.
QTEST_APPLESS_MAIN(StartupRunTest)
#include "tst_startuprun.moc"
