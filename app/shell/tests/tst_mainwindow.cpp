#include "apphelper.h"
#include "idmanager.h"
#include "idsource.h"
#include "modelinstantiator.h"
#include "ownsettings.h"
#include "projectmerger.h"
#include "qmlregistration.h"
#include "undomanager.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtQuickTest>

namespace {

// Answers the id manager's questions: the highest memo id is 7, everything else 0.
class FixedIds : public IdSource
{
public:
    int getId(const QString &typeWord, bool next) const override
    {
        return !next && typeWord == QLatin1String("memo") ? 7 : 0;
    }
};

// A plain command that changes nothing, for the tests of the undo bound.
class PlainCommand : public QUndoCommand
{
public:
    explicit PlainCommand(const QString &text) { setText(text); }
    void undo() override {}
    void redo() override {}
};

// Lets QML push plain commands onto the undo manager's stack.
class CommandPusher : public QObject
{
    Q_OBJECT

public:
    CommandPusher(UndoManager *undoManager, QObject *parent)
        : QObject(parent)
        , m_undoManager(undoManager)
    {
    }

    Q_INVOKABLE void push(const QString &text)
    {
        m_undoManager->stack()->push(new PlainCommand(text));
    }

private:
    UndoManager *m_undoManager;
};

} // namespace

// Runs the QML tests of the central manager, the style and the main window with the context
// objects that start-up publishes: the real controller, undo manager, entity factory, project
// merger and id manager, and a stand-in for the project session (tests/qml/SessionStandIn.qml).
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_mainwindow"));
        // The documents write the per-user settings: the test's own, or no run.
        requireOwnSettingsFromEnvironment();
        QCoreApplication::setApplicationVersion(QStringLiteral("2.5.3"));
        registerQmlTypes();
        IdManager::instance()->reset(true, m_ids);

        QQmlComponent standIn(engine, QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR
                                                                         "/SessionStandIn.qml")));
        m_session = standIn.create();
        // The application object exists only from here on; these live as long as it does.
        auto *undoManager = new UndoManager(nullptr, qApp);
        publishContextObjects(engine->rootContext(),
                              {m_session, new AppHelper(undoManager, nullptr, qApp), undoManager,
                               new ModelInstantiator(qApp), new ProjectMerger(qApp)});
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("commandPusher"),
                                    new CommandPusher(undoManager, qApp));
        context->setContextProperty(QStringLiteral("stubRoot"),
                                    QUrl::fromLocalFile(
                                        QStringLiteral(QUICK_TEST_SOURCE_DIR "/stubs/")));
        context->setContextProperty(QStringLiteral("screenshotFolder"),
                                    qEnvironmentVariable("TESSARO_SCREENSHOT_DIR"));
    }

private:
    FixedIds m_ids;
    QObject *m_session = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(mainwindow, Setup)

#include "tst_mainwindow.moc"
