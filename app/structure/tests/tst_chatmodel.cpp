// The chat model against the real local service: messages appear and go only with the service's
// pushes, and the model follows the opened and closed project.

#include "chatmodel.h"
#include "modelinstantiator.h"
#include "testprogram.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Records the model's signals from construction on, so a test can check how a change was announced
// as well as its outcome. Call clear() before the step to be measured, since counts add up across
// tests.
struct Spies
{
    explicit Spies(ChatModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , reset(model, &QAbstractItemModel::modelReset)
        , changed(model, &QAbstractItemModel::dataChanged)
        , updated(model, &IModelListBase::modelUpdated)
    {
    }
    void clear()
    {
        for (QSignalSpy *spy : {&inserted, &removed, &reset, &changed, &updated})
            spy->clear();
    }
    // Inserted, removed, reset and changed.
    QVector<int> counts() const
    {
        return {inserted.count(), removed.count(), reset.count(), changed.count()};
    }

    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy reset;
    QSignalSpy changed;
    QSignalSpy updated;
};

// The texts of all rows in row order, read through role 258 as a view would read them.
QStringList messages(const ChatModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->data(model->index(row), 258).toString());
    return texts;
}

} // namespace

// The tests build on each other and rely on Qt Test running the slots in declaration order: one
// sends a message, the next deletes it by the remembered id, and the last closes the project that
// both used.
class TestChatModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sentMessageAppearsWithItsPush();
    void deletedMessageGoesWithItsPush();
    void rolesOutsideTheFieldsAreInvalid_data();
    void rolesOutsideTheFieldsAreInvalid();
    void closingEmptiesAndOpeningLoads();

private:
    void openProject(const QJsonObject &project, int messageCount);

    QTemporaryDir m_dir;
    QJsonObject m_first;
    QJsonObject m_second;
    ModelInstantiator m_instantiator;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<Spies> m_spies;
    // Id of the message sent by the first test; -1 until that test has passed its checks, which
    // the deleting test takes as a failure.
    int m_sentId = -1;
};

void TestChatModel::openProject(const QJsonObject &project, int messageCount)
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->openProject(project, false, QString(), false, true));
    // Loading finishes after openProject returns, so this waits with the event loop running until
    // the expected number of rows is there.
    QTRY_COMPARE(session->getChatModel()->rowCount(), messageCount);
}

void TestChatModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    tessaro::bench::ProjectSize size = emptyProjectSize();
    // The two projects differ in their number of messages, 3 and 5, so the row count alone tells
    // which one is loaded.
    size.chatMessages = 3;
    m_first = generateTestProject(m_dir.filePath(QStringLiteral("first.tpj")), size);
    size.chatMessages = 5;
    m_second = generateTestProject(m_dir.filePath(QStringLiteral("second.tpj")), size);

    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
    ChatModel *model = session->getChatModel();
    // Checks the model's consistency whenever it signals a change, and reports violations as
    // failures of the running test.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    openProject(m_first, 3);
    // Created after the first project has loaded, so that load isn't among the recorded signals.
    m_spies = std::make_unique<Spies>(model);
}

void TestChatModel::cleanupTestCase()
{
    // Both observers go before the session is closed, so the signals of the shutdown don't reach
    // them.
    m_spies.reset();
    m_tester.reset();
    TPJFile::instance()->closeAndReset();
}

void TestChatModel::sentMessageAppearsWithItsPush()
{
    TPJFile *session = TPJFile::instance();
    ChatModel *model = session->getChatModel();
    m_spies->clear();

    ChatMessage message = m_instantiator.chatMessage();
    QVERIFY(message.chatMessageId() > 0);
    message.setAuthor(QStringLiteral("ann"));
    message.setMessage(QStringLiteral("<b>x</b>\nsecond line"));
    // Two seconds of slack on either side allow for a stamp that is rounded or taken from a
    // slightly different clock reading.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    QCOMPARE(session->saveChatMessage(message), -1);
    // Nothing before the push.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(m_spies->counts(), (QVector<int>{0, 0, 0, 0}));

    // Waiting runs the event loop, which is what lets the push arrive; the checks above look at
    // the model before this wait.
    QTRY_COMPARE(model->rowCount(), 4);
    const QModelIndex last = model->index(3);
    QCOMPARE(model->data(last, 257).toInt(), message.chatMessageId());
    QCOMPARE(model->data(last, 258).toString(), message.message());
    QCOMPARE(model->data(last, 259).toString(), QStringLiteral("ann"));
    const QDateTime stamped = model->data(last, 260).toDateTime();
    QVERIFY2(stamped >= before && stamped <= QDateTime::currentDateTime().addSecs(2),
             qPrintable(stamped.toString(Qt::ISODate)));
    QCOMPARE(model->data(last, 261).toBool(), true);
    // Exactly one insertion and no reset: the new row is added in place, so a view keeps its other
    // rows.
    QCOMPARE(m_spies->counts(), (QVector<int>{1, 0, 0, 0}));
    // Argument 1 of rowsInserted is the first new row. Rows 0 to 2 existed before, so 3 means that
    // the message was appended.
    QCOMPARE(m_spies->inserted.first().at(1).toInt(), 3);
    QCOMPARE(m_spies->updated.count(), 1);
    m_sentId = message.chatMessageId();
}

void TestChatModel::deletedMessageGoesWithItsPush()
{
    QVERIFY(m_sentId > 0);
    TPJFile *session = TPJFile::instance();
    ChatModel *model = session->getChatModel();
    m_spies->clear();

    // Only the id is taken over from the sent message; its author and text aren't set, so the
    // deletion has to work by id.
    ChatMessage removal = m_instantiator.chatMessage();
    removal.setChatMessageId(m_sentId);
    QVERIFY(session->deleteChatMessage(removal));
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(m_spies->counts(), (QVector<int>{0, 0, 0, 0}));

    QTRY_COMPARE(model->rowCount(), 3);
    QCOMPARE(m_spies->counts(), (QVector<int>{0, 1, 0, 0}));
    // Argument 1 of rowsRemoved is the first removed row, here the row the sent message had been
    // given.
    QCOMPARE(m_spies->removed.first().at(1).toInt(), 3);
    QCOMPARE(messages(model), (QStringList{QStringLiteral("Message 1"), QStringLiteral("Message 2"),
                                           QStringLiteral("Message 3")}));
}

void TestChatModel::rolesOutsideTheFieldsAreInvalid_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("valid");
    // Covers the five field roles, 257 to 261, and the numbers directly below and above them, so a
    // range check that is off by one shows up on either side.
    QTest::addRow("display") << int(Qt::DisplayRole) << false;
    QTest::addRow("256") << 256 << false;
    for (int role = 257; role <= 261; ++role)
        QTest::addRow("%d", role) << role << true;
    QTest::addRow("262") << 262 << false;
}

void TestChatModel::rolesOutsideTheFieldsAreInvalid()
{
    QFETCH(int, role);
    QFETCH(bool, valid);
    const ChatModel *model = TPJFile::instance()->getChatModel();
    // Without a row, each role would read as invalid and the cases expecting that would pass for
    // the wrong reason.
    QVERIFY(model->rowCount() > 0);
    QCOMPARE(model->data(model->index(0), role).isValid(), valid);
    // The announced names must agree with what data() answers, role by role.
    QVERIFY(model->roleNames().contains(role) == valid);
}

void TestChatModel::closingEmptiesAndOpeningLoads()
{
    TPJFile *session = TPJFile::instance();
    ChatModel *model = session->getChatModel();
    m_spies->clear();

    session->close();
    QTRY_COMPARE(model->rowCount(), 0);
    // All rows leave in a single removal notice, not one per message and not as a reset.
    QCOMPARE(m_spies->counts(), (QVector<int>{0, 1, 0, 0}));

    m_spies->clear();
    openProject(m_second, 5);
    // Loading into the emptied model is announced as one reset, with no insertions beside it.
    QCOMPARE(m_spies->counts(), (QVector<int>{0, 0, 1, 0}));
    QCOMPARE(messages(model).first(), QStringLiteral("Message 1"));
    QCOMPARE(messages(model).last(), QStringLiteral("Message 5"));
}

TESSARO_TEST_MAIN(TestChatModel)
#include "tst_chatmodel.moc"
