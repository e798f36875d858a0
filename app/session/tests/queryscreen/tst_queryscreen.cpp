// The query screen in QML on the shared display, over the real session on a generated project
// opened through the real local service.

#include "projectgenerator.h"
#include "qmlregistration.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// Prepares the session and the QML context before the screen's tests run. Qt Quick Test finds both
// slots by their names, so renaming one would silently stop it from being called.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // QSettings objects created without names use these two, so they are set before the
        // session is initialised.
        QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_queryscreen"));
        registerQmlTypes();
        TPJFile *session = TPJFile::instance();
        session->init();
        const QString path = m_dir.filePath(QStringLiteral("query.tpj"));
        // The project is written to the temporary folder first, because openProject() below is
        // given its path.
        tessaro::bench::ProjectSize size;
        size.sources = 4;
        size.motifs = 6;
        size.codings = 40;
        size.memos = 0;
        size.answerLength = 300;
        size.metadataKeys = 1;
        size.groups = 2;
        size.chatMessages = 0;
        tessaro::bench::generateProject(path.toStdString(), size);
        // The connection has to stand before the project is opened; if either step fails there is
        // nothing to test, and the program aborts.
        if (!session->dataHelper().connectToServer(false)
            || !session->openProject(QJsonObject{{QStringLiteral("name"), path}}, false, QString(),
                                     false, true))
            qFatal("cannot open the generated project");

        QQmlComponent standIn(engine, QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR
                                                                         "/ShellStandIn.qml")));
        // This one object serves as both appHelper and undoManager.
        m_shell = standIn.create();
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("tpjFile"), session);
        context->setContextProperty(QStringLiteral("appHelper"), m_shell);
        context->setContextProperty(QStringLiteral("undoManager"), m_shell);
        context->setContextProperty(QStringLiteral("projectPath"), path);
        // An unset variable gives an empty string here.
        context->setContextProperty(QStringLiteral("screenshotFolder"),
                                    qEnvironmentVariable("TESSARO_SCREENSHOT_DIR"));
    }

    // Runs after the QML tests and closes the project while the temporary folder still exists, as
    // m_dir is removed only with this object.
    void cleanupTestCase() { TPJFile::instance()->closeAndReset(); }

private:
    QTemporaryDir m_dir;
    QObject *m_shell = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(queryscreen, Setup)
#include "tst_queryscreen.moc"
