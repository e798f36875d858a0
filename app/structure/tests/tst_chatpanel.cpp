// Runs the chat panel's QML tests on the shared display with the real chat model (filled by
// the test in place of the service's pushes), the real controller and entity factory, and a
// stand-in for the project session that records what the panel asks of it.

#include "apphelper.h"
#include "chatmodel.h"
#include "idmanager.h"
#include "idsource.h"
#include "modelinstantiator.h"
#include "ownsettings.h"
#include "qmlregistration.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

// Chat-message ids counting up from 100; the other tables have none.
class CountingIds : public IdSource
{
public:
    int getId(const QString &typeWord, bool next) const override
    {
        if (typeWord != QLatin1String("chatMessage"))
            return 0;
        return next ? ++m_last : m_last;
    }

private:
    mutable int m_last = 99;
};

} // namespace

// What the service would push: rows added to and removed from the session's chat model.
class ChatPushes : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE QObject *model() const { return TPJFile::instance()->getChatModel(); }
    Q_INVOKABLE void push(int id, const QString &author, const QString &message)
    {
        TPJFile::instance()->getChatModel()->addOrUpdateModel(
            ChatMessage(id, message, author, QDateTime(QDate(2024, 3, 5), QTime(14, 7 + id % 50))));
    }
    Q_INVOKABLE void remove(int id) { TPJFile::instance()->getChatModel()->deleteModel(id); }
    Q_INVOKABLE void clear() { TPJFile::instance()->getChatModel()->setData({}); }
    Q_INVOKABLE bool chatModelTypeRegistered() const
    {
        return QMetaType::type("ChatModel*") != QMetaType::UnknownType;
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_chatpanel"));
        // The documents write the per-user settings: the test's own, or no run.
        requireOwnSettingsFromEnvironment();
        registerModelMetaTypes();
        // The session's models, without a service.
        TPJFile::instance()->init();
        IdManager::instance()->reset(true, m_ids);
        QQmlComponent standIn(engine, QUrl::fromLocalFile(QStringLiteral(
                                          QUICK_TEST_SOURCE_DIR "/ChatSessionStandIn.qml")));
        m_session = standIn.create();
        if (!m_session)
            qFatal("%s", qPrintable(standIn.errorString()));
        auto *pushes = new ChatPushes;
        pushes->setParent(qApp);
        m_session->setProperty("chatModel",
                               QVariant::fromValue<QObject *>(TPJFile::instance()->getChatModel()));
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("tpjFile"), m_session);
        context->setContextProperty(QStringLiteral("appHelper"),
                                    new AppHelper(nullptr, nullptr, qApp));
        context->setContextProperty(QStringLiteral("instantiator"), new ModelInstantiator(qApp));
        context->setContextProperty(QStringLiteral("chatPushes"), pushes);
        context->setContextProperty(QStringLiteral("screenshotFolder"),
                                    qEnvironmentVariable("TESSARO_SCREENSHOT_DIR"));
    }

private:
    CountingIds m_ids;
    QObject *m_session = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(chatpanel, Setup)

#include "tst_chatpanel.moc"
