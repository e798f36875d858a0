// Incoming frames: their dispatch to the signals of the transport, the 30 connections to the
// session, listening replies, and the road of a coding from sendMut to the session's signal.
#include "connection.h"
#include "datahelper.h"
#include "fakeservicescript.h"
#include "reply.h"
#include "testprogram.h"
#include "tpjfile.h"
#include "websockethandler.h"

#include <QJsonArray>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The 28 result keys and their signals, in the dispatcher's order.
const char *const pushRows[][2] = {
    {"motifCreateOrUpdate", "motifSaved"},
    {"motifRemove", "motifDeleted"},
    {"groupCreateOrUpdate", "groupSaved"},
    {"groupRemove", "groupDeleted"},
    {"groupMotifCreateOrUpdate", "motifGroupSaved"},
    {"groupMotifRemove", "motifGroupDeleted"},
    {"sourceCreateOrUpdate", "sourceSaved"},
    {"sourceRemove", "sourceDeleted"},
    {"highlightCreateOrUpdate", "highlightSaved"},
    {"highlightRemove", "highlightDeleted"},
    {"highlightBatchCreateOrUpdate", "batchHighlightsSaved"},
    {"highlightBatchRemove", "batchHighlightsDeleted"},
    {"memoCreateOrUpdate", "memoSaved"},
    {"memoRemove", "memoDeleted"},
    {"memoBatchCreateOrUpdate", "batchMemosSaved"},
    {"memoBatchRemove", "batchMemosDeleted"},
    {"questionCreateOrUpdate", "questionSaved"},
    {"questionRemove", "questionDeleted"},
    {"questionAnswerCreateOrUpdate", "answerSaved"},
    {"questionAnswerRemove", "answerDeleted"},
    {"sourceMetadataCreateOrUpdate", "metadataSaved"},
    {"sourceMetadataRemove", "metadataDeleted"},
    {"sourceMetadataKeyCreateOrUpdate", "metadataKeySaved"},
    {"sourceMetadataKeyRemove", "metadataKeyDeleted"},
    {"sourceMetadataValueCreateOrUpdate", "metadataValueSaved"},
    {"sourceMetadataValueRemove", "metadataValueDeleted"},
    {"chatMessageCreateOrUpdate", "chatMessageSaved"},
    {"chatMessageRemove", "chatMessageDeleted"},
};

// Records every signal of a transport, by name, with its arguments, in emission order.
class SignalLog : public QObject
{
public:
    // The spies count only from the moment they are connected, so the log has to be built before
    // the first frame is fed.
    explicit SignalLog(WebSocketHandler *handler)
    {
        const QMetaObject *meta = handler->metaObject();
        // Starting at methodOffset() leaves out what the base classes declare, such as destroyed()
        // of QObject, so the expected lists need to name the transport's own signals only.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // Spy and name are appended together, so one index serves both lists. The spies sit
            // behind unique_ptr because a QSignalSpy is a QObject and cannot be copied or moved
            // when the vector grows.
            m_spies.emplace_back(std::make_unique<QSignalSpy>(handler, method));
            m_names.append(QString::fromLatin1(method.name()));
        }
    }
    // The names of the signals raised, each as often as raised.
    QStringList raised() const
    {
        // The names come out grouped by signal, in the order of declaration, whatever order the
        // signals were raised in. That is why dispatch() sorts this list and records the order it
        // cares about separately.
        QStringList names;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            for (int n = 0; n < m_spies[i]->count(); ++n)
                names.append(m_names.at(int(i)));
        }
        return names;
    }
    // Gives the arguments of the first emission only. An unknown name or a signal that was not
    // raised gives an empty list, on which the callers' value(0) yields an invalid QVariant
    // instead of failing.
    QList<QVariant> arguments(const QString &name) const
    {
        const int index = m_names.indexOf(name);
        return index >= 0 && m_spies[size_t(index)]->count() > 0 ? m_spies[size_t(index)]->first()
                                                                 : QList<QVariant>();
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QStringList m_names;
};

// Calls the slot by its name, as a direct call on the calling thread: when feed() returns, the
// slot has run. The caller must therefore be on the handler's thread, which is why the threaded
// test calls it from inside an invoked lambda.
void feed(WebSocketHandler &handler, const QString &text)
{
    QMetaObject::invokeMethod(&handler, "onMessageReceived", Qt::DirectConnection,
                              Q_ARG(QString, text));
}

// A receiver of pushes that notes what reaches it, in order.
class PushLog : public QObject
{
    Q_OBJECT

public:
    // The threaded test appends its "reply 1" and "reply 2" here as well, so that one list shows
    // the order of pushes and replies relative to each other.
    QStringList seen;

public slots:
    // connectPushes() is expected to report six connections to this class, as many as it has
    // slots; a change to the slots has to be matched by the number in the threaded test.
    void onErrorOccurred(const QJsonArray &) { seen.append(QStringLiteral("error")); }
    void onConnectionCountChanged(int count) { seen.append(QStringLiteral("count %1").arg(count)); }
    void onMotifSaved(const QJsonObject &obj) { note("motif", obj); }
    void onHighlightSaved(const QJsonObject &obj) { note("highlight", obj); }
    void onMemoDeleted(const QJsonObject &obj) { note("memo deleted", obj); }
    void onChatMessageSaved(const QJsonObject &obj) { note("chat", obj); }

private:
    // An object whose id is missing or no number is noted with 0, for example "motif 0", so a lost
    // payload shows up as a wrong entry and not as a missing one.
    void note(const char *kind, const QJsonObject &obj)
    {
        seen.append(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(obj.value("id").toInt()));
    }
};

} // namespace

// QtTest runs the private slots in the order of their declaration, with dispatch() once for each
// row of dispatch_data(). Most tests build a transport of their own and feed it text, so no
// service is needed; only allConnectionsToTheSession() and codingArrivesAsPushAfterItsReply()
// touch the shared session.
class PushDispatchTest : public QObject
{
    Q_OBJECT

private slots:
    void dispatch_data();
    void dispatch();
    void allConnectionsToTheSession();
    void emptyAndCopiedReplies();
    void listeningReplyFinishesAgain();
    void noParserGivesAnEmptyList();
    void replyDeletedInItsHandler();
    void unansweredReplyIgnoresTheNextConnection();
    void codingArrivesAsPushAfterItsReply();
    void pushesAndRepliesKeepTheirOrderAcrossThreads();
};

void PushDispatchTest::dispatch_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("raised");
    // A value of -1 marks a frame that must not raise messageReceived at all; dispatch() then
    // leaves the number unchecked.
    QTest::addColumn<int>("msgId");
    QTest::addColumn<QJsonObject>("pushed");

    const QStringList received{QStringLiteral("messageReceived")};
    // Builds the expected list of a frame that is announced by messageReceived and raises one more
    // signal. The order inside the list has no meaning, since both sides are sorted before they
    // are compared.
    auto with = [&received](const char *name) {
        return received + QStringList{QLatin1String(name)};
    };
    const QJsonObject none;

    // The frame carries a valid motif result beside the errors, yet motifSaved is not expected:
    // errors end the dispatch before the data is looked at.
    QTest::addRow("errors before data")
        << FakeService::frame(QStringLiteral("{\"data\":{\"motifCreateOrUpdate\":{\"id\":1}},"
                                             "\"errors\":[{\"message\":\"x\"}]}"),
                              QStringLiteral("i_3"))
        << with("errorOccurred") << 3 << none;
    // Both keys are present, but only the count is announced; the next row shows that
    // access_privilege on its own does raise accessChanged.
    QTest::addRow("connection_count before access_privilege")
        << FakeService::frame(QStringLiteral(
                                  "{\"access_privilege\":\"read\",\"connection_count\":2}"),
                              QStringLiteral("i_0"))
        << with("connectionCountChanged") << 0 << none;
    QTest::addRow("access_privilege")
        << FakeService::frame(QStringLiteral("{\"access_privilege\":\"write\"}"),
                              QStringLiteral("i_0"))
        << with("accessChanged") << 0 << none;
    // Of two results in one frame only one is pushed. highlightRemove comes first both in the text
    // and by alphabet, so motifSaved can only win through its earlier place in the dispatcher's
    // table.
    QTest::addRow("table order before frame order")
        << FakeService::frame(QStringLiteral("{\"data\":{\"highlightRemove\":{\"id\":2},"
                                             "\"motifCreateOrUpdate\":{\"id\":1}}}"),
                              QStringLiteral("i_4"))
        << with("motifSaved") << 4 << QJsonObject{{QStringLiteral("id"), 1}};
    // These four rows fix how the number is read: what follows the first two characters must be a
    // number as a whole, so "i_12" gives 12 while "i_" and "i_12x" give 0. The prefix itself is
    // not checked, as "x_7" gives 7.
    QTest::addRow("i_12") << FakeService::frame(QStringLiteral("{}"), QStringLiteral("i_12"))
                          << received << 12 << none;
    QTest::addRow("i_") << FakeService::frame(QStringLiteral("{}"), QStringLiteral("i_"))
                        << received << 0 << none;
    QTest::addRow("i_12x") << FakeService::frame(QStringLiteral("{}"), QStringLiteral("i_12x"))
                           << received << 0 << none;
    QTest::addRow("x_7") << FakeService::frame(QStringLiteral("{}"), QStringLiteral("x_7"))
                         << received << 7 << none;
    // Text that cannot be parsed is still announced, with number 0, although an id can be seen in
    // it. The same holds for the array in the next row, because the id is looked up only in an
    // object.
    QTest::addRow("not JSON") << QStringLiteral("{\"msg_id\":\"i_5\",") << received << 0 << none;
    QTest::addRow("JSON that is no object")
        << QStringLiteral("[{\"msg_id\":\"i_5\"}]") << received << 0 << none;
    // The presence of the key decides, not its value: null still raises sourceDeleted, with an
    // empty object. The frame is made without a number here, so the row replaces the placeholder
    // by "i_1" itself.
    QTest::addRow("null result") << FakeService::frame(
                                        QStringLiteral("{\"data\":{\"sourceRemove\":null}}"))
                                        .replace(QLatin1String("%ID%"), QLatin1String("i_1"))
                                 << with("sourceDeleted") << 1 << none;
    QTest::addRow("result that is no object")
        << FakeService::frame(QStringLiteral("{\"data\":{\"memoRemove\":5}}"))
               .replace(QLatin1String("%ID%"), QLatin1String("i_1"))
        << with("memoDeleted") << 1 << none;
    // A refused frame stops before everything else: neither messageReceived nor motifSaved is
    // expected, only accessChanged, which dispatch() requires to say "revoked".
    QTest::addRow("status 403")
        << FakeService::frame(QStringLiteral("{\"data\":{\"motifCreateOrUpdate\":{}}}"),
                              QStringLiteral("i_2"), 403)
        << QStringList{QStringLiteral("accessChanged")} << -1 << none;
    // A result key outside the table belongs to a reply alone, so the frame is announced and
    // nothing is pushed.
    QTest::addRow("unknown result")
        << FakeService::frame(QStringLiteral("{\"data\":{\"motifQueryList\":[]}}"),
                              QStringLiteral("i_2"))
        << received << 2 << none;
    // One row for each key, named after it. The id 9 has to arrive in the signal's argument, which
    // shows that the object under the key is handed on, and not the whole data.
    for (const auto &row : pushRows) {
        const QJsonObject value{{QStringLiteral("id"), 9}};
        QTest::addRow("%s", row[0])
            << FakeService::frame(QStringLiteral("{\"data\":{\"%1\":{\"id\":9}}}")
                                      .arg(QLatin1String(row[0])),
                                  QStringLiteral("i_6"))
            << with(row[1]) << 6 << value;
    }
}

void PushDispatchTest::dispatch()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, raised);
    QFETCH(int, msgId);
    QFETCH(QJsonObject, pushed);

    WebSocketHandler handler;
    // Must stand before feed(): the signals are raised during that call, and a later spy would
    // miss them. For the same reason no waiting is needed afterwards.
    SignalLog log(&handler);
    // Keeps the order of two signals, which SignalLog does not. Only the rows that expect
    // motifSaved add a "push" to it.
    QStringList order;
    connect(&handler, &WebSocketHandler::messageReceived, this,
            [&order] { order.append(QStringLiteral("messageReceived")); });
    connect(&handler, &WebSocketHandler::motifSaved, this,
            [&order] { order.append(QStringLiteral("push")); });
    feed(handler, frame);

    // Comparing whole sorted lists also catches a signal too many or one raised twice, not just a
    // missing one.
    QStringList got = log.raised();
    got.sort();
    raised.sort();
    QCOMPARE(got, raised);
    if (msgId >= 0) {
        const QList<QVariant> arguments = log.arguments(QStringLiteral("messageReceived"));
        QCOMPARE(arguments.value(0).toInt(), msgId);
    }
    // The number stands in for the kind of frame: the 403 row has -1 and expects "revoked", the
    // access_privilege row has 0 and expects the "write" of its text.
    if (raised.contains(QStringLiteral("accessChanged"))) {
        const QString access = log.arguments(QStringLiteral("accessChanged")).value(0).toString();
        QCOMPARE(access, msgId < 0 ? QStringLiteral("revoked") : QStringLiteral("write"));
    }
    // Picks the push out of the expected names by its ending; messageReceived, errorOccurred and
    // the two names ending in "Changed" do not match, so rows without a push get an empty string
    // and skip the payload check.
    const QString pushName
        = raised.filter(QRegularExpression(QStringLiteral("(Saved|Deleted)$"))).value(0);
    if (!pushName.isEmpty())
        QCOMPARE(log.arguments(pushName).value(0).toJsonObject(), pushed);
    // A listener of messageReceived has to hear of the frame before the push goes out; the replies
    // rely on this order in the later tests.
    if (order.contains(QStringLiteral("push")))
        QCOMPARE(order, QStringList({QStringLiteral("messageReceived"), QStringLiteral("push")}));
}

// The 28 signals of the table and two more make 30. A session slot that is missing or no longer
// fits its signal would lower the count, which nothing else here would point out.
void PushDispatchTest::allConnectionsToTheSession()
{
    WebSocketHandler handler;
    QCOMPARE(handler.connectPushes(TPJFile::instance()), 30);
}

void PushDispatchTest::emptyAndCopiedReplies()
{
    const ReplyBase empty;
    QCOMPARE(empty.msgId(), 0);
    QCOMPARE(empty.status(), 0);
    QVERIFY(empty.handler() == nullptr);
    QVERIFY(empty.errors().isEmpty());
    QVERIFY(empty.data().isEmpty());

    WebSocketHandler handler;
    ReplyBase listening(&handler, 4);
    // A copy takes over number and handler but does not listen. The frame i_4 below therefore
    // finishes the original only, and the copy's data stays empty.
    ReplyBase copy(listening);
    QCOMPARE(copy.msgId(), 4);
    QCOMPARE(copy.handler(), &handler);
    QSignalSpy copyFinished(&copy, &ReplyBase::finished);
    QSignalSpy finished(&listening, &ReplyBase::finished);
    feed(handler, FakeService::frame(QStringLiteral("{\"data\":{\"a\":1}}"), QStringLiteral("i_4")));
    QTRY_COMPARE(finished.count(), 1);
    // A count of 0 proves something only after the event loop has had time to deliver a wrong
    // signal, hence the short wait before the check.
    QTest::qWait(20);
    QCOMPARE(copyFinished.count(), 0);
    QVERIFY(copy.data().isEmpty());
}

void PushDispatchTest::listeningReplyFinishesAgain()
{
    WebSocketHandler handler;
    ReplyBase reply(&handler, 2);
    // With an awaited field set, the number alone is not enough: a frame must also hold this
    // result, or carry errors as the second one below does.
    reply.setAwaitedField(QStringLiteral("highlightQueryList"));
    QSignalSpy finished(&reply, &ReplyBase::finished);
    feed(handler, FakeService::frame(QStringLiteral("{\"data\":{\"highlightQueryList\":[1]}}"),
                                     QStringLiteral("i_2")));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(reply.status(), 200);
    feed(handler, FakeService::frame(QStringLiteral("{\"errors\":[{\"message\":\"e\"}]}"),
                                     QStringLiteral("i_2"), 400));
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(reply.status(), 400);
    QCOMPARE(reply.errors().first().toObject().value(QStringLiteral("message")).toString(),
             QStringLiteral("e"));
    // The second frame had errors and no data, and it leaves the data of the first answer in
    // place: the list still has its one element.
    QCOMPARE(reply.data().value(QStringLiteral("highlightQueryList")).toArray().size(), 1);
    // The right number with another result, or a frame of the service's own, does not finish it.
    feed(handler, FakeService::frame(QStringLiteral("{\"data\":{\"memoQueryList\":[]}}"),
                                     QStringLiteral("i_2")));
    feed(handler, FakeService::frame(QStringLiteral("{\"data\":{\"highlightQueryList\":[]}}"),
                                     QStringLiteral("i_0")));
    QTest::qWait(20);
    QCOMPARE(finished.count(), 2);
}

// Without a parser and without any frame received, asking for the formatted reply has to give an
// empty list and not fail.
void PushDispatchTest::noParserGivesAnEmptyList()
{
    WebSocketHandler handler;
    Reply<QList<Highlight>> reply(&handler, 1);
    reply.setResultName(QStringLiteral("highlightQueryList"));
    QVERIFY(reply.getFormattedReply().isEmpty());
}

void PushDispatchTest::replyDeletedInItsHandler()
{
    WebSocketHandler handler;
    QSharedPointer<Reply<QList<Highlight>>> reply(new Reply<QList<Highlight>>(&handler, 1));
    // Watches the reply without keeping it alive, so that its deletion can be seen from outside.
    QWeakPointer<Reply<QList<Highlight>>> watch = reply;
    bool handled = false;
    // The lambda needs the connection, which exists only once connect() has returned. A shared
    // holder lets it be filled afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(reply.data(), &ReplyBase::finished, this,
                          [reply, connection, &handled]() mutable {
                              // The connection owns the lambda and the lambda owns the reply, a
                              // circle that would keep the reply alive for good. Disconnecting and
                              // resetting here breaks it, and deletes the reply while its own
                              // signal is still being handled.
                              QObject::disconnect(*connection);
                              handled = true;
                              reply.reset();
                          });
    // Drops the test's own reference before the frame is fed, so that the one inside the lambda is
    // the last.
    reply.reset();
    feed(handler, FakeService::frame(QStringLiteral("{\"data\":{}}"), QStringLiteral("i_1")));
    QTRY_VERIFY(handled);
    QTRY_VERIFY(watch.isNull());
}

void PushDispatchTest::unansweredReplyIgnoresTheNextConnection()
{
    FakeService fake(FakeService::script(
        QJsonArray{FakeService::reply(QStringLiteral("slowAnswer"),
                                      QStringLiteral("{\"data\":{\"slowAnswer\":1}}"), 400)}));
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    // Held to the end of the test: the reply must still exist when the number comes up again, or
    // its silence would prove nothing.
    const auto first = connection.send<QList<Highlight>>(QStringLiteral("{slowAnswer}"));
    QVERIFY(first);
    QSignalSpy firstFinished(first.data(), &ReplyBase::finished);
    // The first service ends before it answers; the new connection numbers from 1 again.
    QVERIFY(connection.connectToServer(false));
    const auto second = connection.send<QList<Highlight>>(QStringLiteral("{slowAnswer}"));
    // The whole test rests on this equality. With different numbers the first reply would be
    // silent anyway.
    QCOMPARE(second->msgId(), first->msgId());
    QSignalSpy secondFinished(second.data(), &ReplyBase::finished);
    QVERIFY(secondFinished.wait(3000));
    QTest::qWait(50);
    QCOMPARE(firstFinished.count(), 0);
}

void PushDispatchTest::codingArrivesAsPushAfterItsReply()
{
    // The project file lives in this folder, so the session is closed at the end of the test,
    // before the folder is removed.
    QTemporaryDir dir;
    TPJFile *session = TPJFile::instance();
    DataHelper &helper = session->dataHelper();
    QVERIFY(helper.connectToServer(false));
    QVERIFY(helper.openProject(
        QJsonObject{{QStringLiteral("name"), dir.filePath(QStringLiteral("push.tpj"))}}));

    QSignalSpy saved(session, &TPJFile::highlightSaved);
    // The checks below read id, length, author and timestamp from the pushed coding, so the
    // mutation has to ask for these fields.
    const QString fields = QStringLiteral("{id motifId sourceId questionId color start length "
                                          "author timestamp}");
    QVERIFY(helper.connection()->sendMut(
        QStringLiteral("mutation{highlightCreateOrUpdate(id:1 motifId:1 sourceId:1 questionId:1 "
                       "start:0 length:5 author:\"ann\")")
        + fields + QStringLiteral("}")));
    QVERIFY(saved.wait(5000));
    const Highlight highlight = saved.first().first().value<Highlight>();
    QCOMPARE(highlight.highlightId(), 1);
    QCOMPARE(highlight.length(), 5);
    QCOMPARE(highlight.author(), QStringLiteral("ann"));
    QVERIFY(highlight.timestamp().isValid());

    // A reply to a mutation finishes before the push of the same frame reaches the session.
    QStringList order;
    connect(session, &TPJFile::highlightSaved, this,
            [&order] { order.append(QStringLiteral("push")); });
    // The reply is connected after sending, which is early enough because its answer is handled by
    // the event loop, and that runs again only in the wait below.
    const auto reply = helper.connection()->send<QList<Highlight>>(
        QStringLiteral("mutation{highlightCreateOrUpdate(id:2 motifId:1 sourceId:1 questionId:1 "
                       "start:6 length:2 author:\"ann\")")
        + fields + QStringLiteral("}"));
    connect(reply.data(), &ReplyBase::finished, this,
            [&order] { order.append(QStringLiteral("reply")); });
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, QStringList({QStringLiteral("reply"), QStringLiteral("push")}));
    session->closeAndReset();
}

void PushDispatchTest::pushesAndRepliesKeepTheirOrderAcrossThreads()
{
    // The transport on a thread of its own, the receiver and the replies here: the frames are
    // read there in one go while this thread is busy, and reach this thread in their order.
    QThread socketThread;
    socketThread.start();
    // Made without a parent, since moveToThread() refuses an object that has one. It is declared
    // after the thread and so is destroyed before it.
    auto handler = std::make_unique<WebSocketHandler>();
    handler->moveToThread(&socketThread);
    PushLog log;
    QCOMPARE(handler->connectPushes(&log), 6);
    ReplyBase first(handler.get(), 1);
    ReplyBase second(handler.get(), 2);
    // The frame i_2 below is an answer and a push in one, and it holds exactly this field.
    second.setAwaitedField(QStringLiteral("highlightCreateOrUpdate"));
    // With the log as context the lambda runs on the log's thread, so the list is not appended to
    // from the socket thread.
    connect(&first, &ReplyBase::finished, &log,
            [&log] { log.seen.append(QStringLiteral("reply 1")); });
    connect(&second, &ReplyBase::finished, &log,
            [&log] { log.seen.append(QStringLiteral("reply 2")); });

    // Builds a frame with one result, for example {"data":{"memoRemove":{"id":3}}}. The default
    // number i_0 belongs to none of the two replies, which wait for 1 and 2.
    auto push = [](const char *key, int id, const char *msgId = "i_0") {
        return FakeService::frame(QStringLiteral("{\"data\":{\"%1\":{\"id\":%2}}}")
                                      .arg(QLatin1String(key))
                                      .arg(id),
                                  QLatin1String(msgId));
    };
    const QStringList frames{
        push("motifCreateOrUpdate", 1),
        push("highlightCreateOrUpdate", 2),
        FakeService::frame(QStringLiteral("{\"data\":{\"a\":1}}"), QStringLiteral("i_1")),
        push("memoRemove", 3),
        push("motifCreateOrUpdate", 4),
        FakeService::frame(QStringLiteral("{\"connection_count\":2}"), QStringLiteral("i_0")),
        push("chatMessageCreateOrUpdate", 5),
        FakeService::frame(QStringLiteral("{\"errors\":[{\"message\":\"e\"}]}"),
                           QStringLiteral("i_0"), 400),
        push("highlightCreateOrUpdate", 6),
        // The answer to the second reply is a push as well: the reply finishes first.
        push("highlightCreateOrUpdate", 7, "i_2"),
        push("memoRemove", 8),
        push("chatMessageCreateOrUpdate", 9),
        // A push of no interest here, then the pushes go on.
        push("sourceRemove", 10),
        push("motifCreateOrUpdate", 11),
    };
    WebSocketHandler *transport = handler.get();
    // This thread is blocked until all frames have been read, so everything meant for it piles up
    // and is delivered in one go afterwards. The blocking call needs a target on another thread;
    // on the same one it would deadlock.
    QMetaObject::invokeMethod(
        transport,
        [transport, &frames] {
            for (const QString &frame : frames)
                feed(*transport, frame);
        },
        Qt::BlockingQueuedConnection);
    // Fourteen frames give fourteen entries: sourceRemove adds none because the log has no slot
    // for it, and the frame i_2 adds two, "reply 2" and "highlight 7".
    const QStringList expected{
        QStringLiteral("motif 1"),     QStringLiteral("highlight 2"),
        QStringLiteral("reply 1"),     QStringLiteral("memo deleted 3"),
        QStringLiteral("motif 4"),     QStringLiteral("count 2"),
        QStringLiteral("chat 5"),      QStringLiteral("error"),
        QStringLiteral("highlight 6"), QStringLiteral("reply 2"),
        QStringLiteral("highlight 7"), QStringLiteral("memo deleted 8"),
        QStringLiteral("chat 9"),      QStringLiteral("motif 11"),
    };
    QTRY_COMPARE(log.seen.size(), expected.size());
    // Reaching the expected size does not rule out a late extra entry, so the list is compared
    // after a short wait.
    QTest::qWait(20);
    QCOMPARE(log.seen, expected);

    // Pushes raised after dropPendingPushes() reach the receiver; those before do not.
    log.seen.clear();
    // All three pushes are raised in one run while this thread is blocked, so push 12 is surely
    // still undelivered when it is dropped. Only 13 and 14 may arrive.
    QMetaObject::invokeMethod(
        transport,
        [transport, &push] {
            feed(*transport, push("motifCreateOrUpdate", 12));
            transport->dropPendingPushes();
            feed(*transport, push("motifCreateOrUpdate", 13));
            feed(*transport, push("memoRemove", 14));
        },
        Qt::BlockingQueuedConnection);
    QTRY_COMPARE(log.seen.size(), 2);
    QTest::qWait(20);
    QCOMPARE(log.seen, QStringList({QStringLiteral("motif 13"), QStringLiteral("memo deleted 14")}));

    // The thread has to be finished before the handler is deleted from here and before the QThread
    // object goes out of scope, which must not happen while it runs.
    socketThread.quit();
    socketThread.wait();
}

TESSARO_TEST_GUILESS_MAIN(PushDispatchTest)
#include "tst_pushdispatch.moc"
