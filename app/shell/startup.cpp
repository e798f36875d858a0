#include "startup.h"

#include "apphelper.h"
#include "buildsettings.h"
#include "incubationcontroller.h"
#include "localnetworkaccessmanagerfactory.h"
#include "modelinstantiator.h"
#include "projectmerger.h"
#include "qmlregistration.h"
#include "questionmodel.h"
#include "shellreportfolders.h"
#include "terminationsignals.h"
#include "tessaroapplication.h"
#include "tpjfile.h"
#include "undomanager.h"
#include "versioncheck.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QQmlApplicationEngine>

#include <unistd.h>

void dev0MessageHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

Startup::Startup(int &argc, char **argv)
    : m_argc(argc)
    , m_argv(argv)
    , m_versionEndpoint(VersionCheck::defaultEndpoint())
    , m_downloadPage(QStringLiteral(TESSARO_DOWNLOAD_PAGE))
    , m_rootDocument(QStringLiteral("qrc:///qml/main.qml"))
{
}

bool Startup::offerUpdate(VersionCheck &check, const QUrl &downloadPage)
{
    // Only a readable answer that names other versions is an offer: an unreachable, refusing or
    // silent endpoint says nothing about versions.
    if (!check.checkForUpdate() || !check.answerRead())
        return false;
    QMessageBox box(QMessageBox::Warning, QObject::tr("Update available!"),
                    QObject::tr("We've got an update for you!\nDownload now?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() != QMessageBox::Yes)
        return false;
    QDesktopServices::openUrl(downloadPage);
    return true;
}

void Startup::prepareProcess()
{
    // A frame that is asked for starts as soon as the event loop is free. The platform's default
    // first waits 5 ms, which then delays every dialog change and every answer to a click.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // Text glyphs are cached in textures that grow as new glyphs are shown. Growing one copies
    // the old texture on the GPU by default, which on a software renderer first compiles the
    // copy's pipeline in every window: tens of milliseconds in the frame that shows new text.
    // Qt's other way keeps a copy of each glyph texture in memory and uploads the grown one.
    if (!qEnvironmentVariableIsSet("QML_USE_GLYPHCACHE_WORKAROUND"))
        qputenv("QML_USE_GLYPHCACHE_WORKAROUND", "1");
    // The report viewer's web engine, loaded when a report is first shown, draws with OpenGL
    // contexts shared with the windows', which the application object makes only when asked
    // before it exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine refuses to start its sandbox as root and then ends the process; a user
    // account keeps the sandbox.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

int Startup::run()
{
    // Restored only after the application is gone: the session ends while it is destroyed.
    struct HandlerRestore
    {
        QtMessageHandler previous;
        ~HandlerRestore() { qInstallMessageHandler(previous); }
    } const restore{qInstallMessageHandler(dev0MessageHandler)};
    qDebug() << "\nAPPLICATION STARTING";
    registerEarlyMetaTypes();
    prepareProcess();

    TessaroApplication application(m_argc, m_argv);
    // A SIGTERM during the start-up ends the program as one after it does, not by the default
    // action that leaves no shutdown.
    TerminationSignals terminationSignals;
    if (m_afterApplicationCreated)
        m_afterApplicationCreated();

    {
        VersionCheck check(m_versionEndpoint);
        if (offerUpdate(check, m_downloadPage) || terminationSignals.requested())
            return 0;
    }

    QApplication::setStyle(QStringLiteral("fusion"));
    QCoreApplication::setOrganizationName(QStringLiteral(TESSARO_ORGANIZATION_NAME));
    QCoreApplication::setOrganizationDomain(QStringLiteral(TESSARO_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5.3"));

    TPJFile *file = TPJFile::instance();
    file->init();
    installShellReportFolders();

    QLoggingCategory::setFilterRules(QStringLiteral(
        "appHelper.debug=false\n highlighter.debug=false\n documentChangeTracker=false"));

    for (const char *font : {":/fonts/OpenSans-Regular.ttf", ":/fonts/OpenSans-Semibold.ttf",
                             ":/fonts/SourceCodePro-Regular.ttf", ":/fonts/SourceCodePro-Bold.ttf",
                             ":/fonts/Lato-Regular.ttf", ":/fonts/Lato-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    QApplication::setFont(QFont(QStringLiteral("Lato")));

    registerModelMetaTypes();
    registerQmlTypes();

    int exitCode = 0;
    {
        UndoManager undoManager(file);
        AppHelper controller(&undoManager, file);
        ModelInstantiator instantiator;
        // A new question goes after the last one.
        instantiator.setNextQuestionOrder(
            [file] { return file->getQuestionModel()->nextQuestionOrder(); });
        ProjectMerger projectMerger;
        application.setController(&controller);

        LocalNetworkAccessManagerFactory networkFactory;
        IncubationController incubationController;
        QQmlApplicationEngine engine;
        engine.setNetworkAccessManagerFactory(&networkFactory);
        // Set before the window exists, which would otherwise install its own: that one creates
        // objects for a few milliseconds per frame, so a large canvas loads over many costly
        // frames.
        engine.setIncubationController(&incubationController);
        publishContextObjects(engine.rootContext(),
                              {file, &controller, &undoManager, &instantiator, &projectMerger});

        // A root document that fails to load ends the program rather than leaving it idle
        // without a window.
        const QUrl rootDocument = m_rootDocument;
        QObject::connect(
            &engine, &QQmlApplicationEngine::objectCreated, &application,
            [rootDocument](QObject *object, const QUrl &url) {
                if (!object && url == rootDocument)
                    QCoreApplication::exit(1);
            },
            Qt::QueuedConnection);
        engine.load(m_rootDocument);

        if (m_beforeEventLoop)
            m_beforeEventLoop(engine);
        if (!terminationSignals.requested())
            exitCode = TessaroApplication::exec();
        if (m_afterEventLoop)
            m_afterEventLoop(engine);

        // The project and the service connection close before any QML object dies.
        file->closeAndReset();

        application.setController(nullptr);
        // Leaving this block destroys the engine with every QML object, then the project
        // merger, the entity factory, the controller and the undo manager.
    }
    return exitCode;
}
