// Two members of one party on the real cloud-mode service: the session's chat panel and chat
// button while the other member, a second client in this test, writes and deletes messages.

#include "api.h"
#include "apphelper.h"
#include "chatmodel.h"
#include "dataaccess.h"
#include "datahelper.h"
#include "modelinstantiator.h"
#include "qmlregistration.h"
#include "testcertificates.h"
#include "tpjfile.h"

#include "support/cloudsetup.h"
#include "support/privilegeendpoint.h"
#include "support/serviceprocess.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// The service is started with this key and signIn signs the members' tokens with it; the two must
// match for the service to accept them.
const std::string tokenKey = "chat-party-test-key-0123456789";

// The file name is derived from the id, so "abc" gives "abc.tpj". The region is the same code that
// signIn selects.
QJsonObject projectInfo(const QString &uuid)
{
    return QJsonObject{{"name", uuid + ".tpj"}, {"project_uuid", uuid}, {"region", "eu"}};
}

// Searches depth first through the visual children, so it also finds items whose QObject parent
// lies elsewhere. The root itself isn't compared, and the result is null when no descendant has
// the name.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The tests share one window and one project and depend on their order: the first leaves a notice
// lit, the second clears it by opening the panel, and the third needs the panel still open.
class TestChatParty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void otherMembersMessageLightsTheButton();
    void showingThePanelClearsTheNotice();
    void otherMembersDeleteRemovesTheRow();

private:
    void signIn(DataHelper &data, const QString &user);
    QVariant manager(const char *property) const;
    void setManager(const char *property, const QVariant &value);
    // Writes a message as the other member; its id.
    int sendAsOther(const QString &text);

    // Members are destroyed in reverse order, so the service goes before the privilege endpoint
    // and the directory it was started with.
    std::unique_ptr<tessaro::testing::TemporaryDirectory> m_serviceDir;
    std::unique_ptr<tessaro::testing::PrivilegeEndpoint> m_privileges;
    std::unique_ptr<tessaro::testing::ServiceProcess> m_service;
    quint16 m_servicePort = 0;
    QString m_project;
    std::unique_ptr<DataHelper> m_other;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QObject *m_manager = nullptr;
    QQuickItem *m_bar = nullptr;
};

// Tokens belong to the given client, while region and service map are set on the shared API
// instance. Both members pass the same values there, so the second sign-in doesn't redirect the
// first. Needs m_servicePort to be set and must come before connectToServer.
void TestChatParty::signIn(DataHelper &data, const QString &user)
{
    data.connection()->setTokens(QString::fromStdString(
                                     tessaro::testing::signedAccessToken(user.toStdString(),
                                                                         tokenKey)),
                                 "R1");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_servicePort);
    API::instance()->setCurrentRegion(QStringLiteral("eu"));
    API::instance()->setRegionalServiceMap(QJsonObject{{"euv2", host}, {"usv2", host}});
}

QVariant TestChatParty::manager(const char *property) const
{
    return m_manager->property(property);
}

void TestChatParty::setManager(const char *property, const QVariant &value)
{
    m_manager->setProperty(property, value);
}

int TestChatParty::sendAsOther(const QString &text)
{
    // Takes a new id from the other member's own connection, so the message is written under an id
    // known to the caller before it arrives.
    const int id = m_other->getId(QStringLiteral("chatMessage"), true);
    // The save is asynchronous: callers wait for the row to appear in the session's model.
    m_other->saveAsync(ChatMessage(id, text, QStringLiteral("bob"), QDateTime()));
    return id;
}

void TestChatParty::initTestCase()
{
    using namespace tessaro::testing;
    m_serviceDir = std::make_unique<TemporaryDirectory>();
    m_privileges = std::make_unique<PrivilegeEndpoint>();
    m_servicePort = freeTcpPort();
    // The service gets the endpoint's address at start, so the endpoint has to exist first.
    m_service = startCloudService(*m_serviceDir, m_servicePort,
                                  {{"token_private_key", tokenKey},
                                   {"project_privilege_endpoint", m_privileges->urlTemplate()}});
    // The certificate is taken from the service's directory and trusted before either client
    // connects.
    QVERIFY(TestCertificates::trustFile(QString::fromStdString(m_serviceDir->file("cert.pem"))));

    m_project = QString::fromStdString(randomUuid());
    const QString me = QString::fromStdString(randomUuid());
    const QString other = QString::fromStdString(randomUuid());
    // Both members get write access to the same project before they sign in, so each can open it
    // and the other can add and delete messages.
    m_privileges->setRight(me.toStdString(), m_project.toStdString(), "write");
    m_privileges->setRight(other.toStdString(), m_project.toStdString(), "write");

    TPJFile *session = TPJFile::instance();
    session->init();
    signIn(session->dataHelper(), me);
    QVERIFY(session->dataHelper().connectToServer(true));
    QVERIFY(session->openProject(projectInfo(m_project), true, QString(), false, true));

    // A second, independent client in the same process; it has no models or panel and serves only
    // to act as the other member.
    m_other = std::make_unique<DataHelper>();
    signIn(*m_other, other);
    QVERIFY(m_other->connectToServer(true));
    QVERIFY(m_other->openProject(projectInfo(m_project)));
    // Both members must be counted as connected before the tests start, so that messages from one
    // are pushed to the other.
    QTRY_COMPARE(session->connectedUserCount(), 2);

    // The chat panel and the status bar, as the main window hosts them.
    registerQmlTypes();
    // The types are registered before the engine loads the window that uses them.
    registerModelMetaTypes();
    m_engine = std::make_unique<QQmlEngine>();
    QQmlContext *context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("tpjFile"), session);
    // Parented to the engine, as is the instantiator below, so both live as long as the QML that
    // refers to them.
    context->setContextProperty(QStringLiteral("appHelper"),
                                new AppHelper(nullptr, session, m_engine.get()));
    context->setContextProperty(QStringLiteral("instantiator"),
                                new ModelInstantiator(m_engine.get()));
    QQmlComponent host(m_engine.get(), QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR
                                                                          "/ChatPartyWindow.qml")));
    m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
    QVERIFY2(m_window, qPrintable(host.errorString()));
    m_window->show();
    // The click in a later test needs a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_manager = m_window->property("manager").value<QObject *>();
    QVERIFY(m_manager);
    m_bar = findItem(m_window->contentItem(), QStringLiteral("statusBar"));
    QVERIFY(m_bar);
    QVERIFY(findItem(m_window->contentItem(), QStringLiteral("chatPanelContent")));
}

void TestChatParty::cleanupTestCase()
{
    // The window goes before the engine that created its contents, and both go before the session,
    // which the QML still refers to as tpjFile.
    m_window.reset();
    m_engine.reset();
    if (m_other)
        m_other->closeConnection();
    TPJFile::instance()->closeAndReset();
}

void TestChatParty::otherMembersMessageLightsTheButton()
{
    QVERIFY(!manager("showChatPanel").toBool());
    QVERIFY(!manager("newChatMessage").toBool());
    ChatModel *model = TPJFile::instance()->getChatModel();
    // The first update after the panel exists only records the count.
    QQuickItem *panel = findItem(m_window->contentItem(), QStringLiteral("chatPanelContent"));
    // -1 marks a panel that hasn't counted yet. The first message turns it into 1 without raising
    // a notice; the second message, seen as growth from 1 to 2, raises it.
    QCOMPARE(panel->property("count").toInt(), -1);
    sendAsOther(QStringLiteral("first"));
    QTRY_COMPARE(model->rowCount(), 1);
    QCOMPARE(panel->property("count").toInt(), 1);
    QVERIFY(!manager("newChatMessage").toBool());

    sendAsOther(QStringLiteral("are you there?"));
    QTRY_COMPARE(model->rowCount(), 2);
    QVERIFY(manager("newChatMessage").toBool());
    // The button alternates between its lit and its normal icon every 750 ms.
    QTRY_COMPARE(m_bar->property("chatIcon").toString(), QStringLiteral("chat_notification"));
    // Each wait allows two 750 ms periods. Seeing lit, normal and lit again shows that the icon
    // keeps blinking instead of changing once.
    QTRY_COMPARE_WITH_TIMEOUT(m_bar->property("chatIcon").toString(), QStringLiteral("chat_dark"),
                              1500);
    QTRY_COMPARE_WITH_TIMEOUT(m_bar->property("chatIcon").toString(),
                              QStringLiteral("chat_notification"), 1500);
}

void TestChatParty::showingThePanelClearsTheNotice()
{
    // The notice left by the previous test is the starting point; without it, the check that it
    // gets cleared would prove nothing.
    QVERIFY(manager("newChatMessage").toBool());
    QQuickItem *button = findItem(m_window->contentItem(), QStringLiteral("chatButton"));
    QVERIFY(button);
    // Clicks the middle of the button, converted from the button's own coordinates to those of the
    // window.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2))
                          .toPoint());
    QTRY_VERIFY(manager("showChatPanel").toBool());
    QVERIFY(!manager("newChatMessage").toBool());
    // The icon must be back to normal together with the notice, not only at the next blink.
    QCOMPARE(m_bar->property("chatIcon").toString(), QStringLiteral("chat_dark"));
}

void TestChatParty::otherMembersDeleteRemovesTheRow()
{
    ChatModel *model = TPJFile::instance()->getChatModel();
    const int id = sendAsOther(QStringLiteral("soon gone"));
    // Two messages remain from the first test, so this one makes three.
    QTRY_COMPARE(model->rowCount(), 3);
    // The panel is still open from the previous test, so a message arriving now raises no notice.
    QVERIFY(!manager("newChatMessage").toBool());
    const ChatMessage shown = model->findItemWithId(id);
    QVERIFY(shown.isValid());
    // The other member deletes the message as the session's model holds it, so the removal has to
    // travel through the service and back before the row goes.
    m_other->removeAsync(shown);
    QTRY_COMPARE(model->rowCount(), 2);
    // The count alone would also fit if a different row had gone, so the id is looked up as well.
    QVERIFY(!model->findItemWithId(id).isValid());
}

QTEST_MAIN(TestChatParty)
#include "tst_chatparty.moc"
