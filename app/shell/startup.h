#pragma once

#include <QUrl>

#include <functional>

class QQmlApplicationEngine;
class VersionCheck;

// The installed Qt message handler: it drops every message of every type and category.
void dev0MessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

// The application's start-up and shutdown, as main runs them: silences logging, offers a newer
// version, prepares the session, registers the QML module, creates the objects that QML reaches
// through context properties, loads the root document and runs the event loop; then closes the
// project and destroys what it created in reverse order. Tests run it in their own process.
class Startup
{
public:
    Startup(int &argc, char **argv);

    // Runs start-up, the event loop and shutdown. Returns the event loop's exit code, 0 when the
    // user accepted the update offer, 1 when the root document failed to load.
    int run();

    // Asks the version endpoint and, when it gave a readable answer that reports a newer
    // version, offers the download. True when the user accepted: the download page has been
    // opened and the program ends.
    static bool offerUpdate(VersionCheck &check, const QUrl &downloadPage);

    // What the process sets before its application object exists; run() calls it, and programs
    // that show the application's windows in their own process call it too.
    static void prepareProcess();

    // Seams for tests and benchmarks; each defaults to the build's setting.
    void setVersionEndpoint(const QUrl &endpoint) { m_versionEndpoint = endpoint; }
    void setDownloadPage(const QUrl &page) { m_downloadPage = page; }
    void setRootDocument(const QUrl &document) { m_rootDocument = document; }
    // Called right after the application object has been constructed, before the update check.
    void setAfterApplicationCreated(std::function<void()> hook)
    {
        m_afterApplicationCreated = std::move(hook);
    }
    // Called with the engine once the root document has been loaded, just before the loop.
    void setBeforeEventLoop(std::function<void(QQmlApplicationEngine &)> hook)
    {
        m_beforeEventLoop = std::move(hook);
    }
    // Called first thing after the event loop has returned, before the project closes.
    void setAfterEventLoop(std::function<void(QQmlApplicationEngine &)> hook)
    {
        m_afterEventLoop = std::move(hook);
    }

private:
    int &m_argc;
    char **m_argv;
    QUrl m_versionEndpoint;
    QUrl m_downloadPage;
    QUrl m_rootDocument;
    std::function<void()> m_afterApplicationCreated;
    std::function<void(QQmlApplicationEngine &)> m_beforeEventLoop;
    std::function<void(QQmlApplicationEngine &)> m_afterEventLoop;
};
