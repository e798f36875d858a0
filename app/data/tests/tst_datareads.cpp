// The entity reads of DataHelper against the real service with a seeded project, and against
// scripted answers.
#include "chatmessage.h"
#include "dataaccess.h"
#include "datatestsupport.h"
#include "fakeservicescript.h"
#include "group.h"
#include "highlight.h"
#include "highlightquery.h"
#include "keyvariantvaluemodel.h"
#include "memo.h"
#include "memoquery.h"
#include "motif.h"
#include "motifgroup.h"
#include "motifshortcutkey.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "testprogram.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The shared helper reads a seeded project, and rows saved by one slot stay for the following
// ones, since the slots run in declaration order. Typed reads are checked against raw reads of the
// same query, which leaves the service's own answer as the measure. asynchronousReads adds an
// empty project of its own to look at encrypted texts. The last three slots use a FakeService for
// refusals and for answers of the wrong shape.
const char openAnswer[] = "{\"data\":{\"dbOpen\":{\"name\":\"/p.tpj\",\"uuid\":\"\","
                          "\"status\":\"open\",\"access\":\"owner\"}}}";

// A fake service that opens /p.tpj and answers requests holding each match with its JSON text.
QJsonObject fakeScript(const QList<QPair<QString, QString>> &answers)
{
    QJsonArray rules{FakeService::reply(QStringLiteral("dbOpen"), QString::fromLatin1(openAnswer))};
    // The rules keep the order of the list, which matters when a request contains more than one
    // match: queryOne needs the earlier rule to win.
    for (const auto &answer : answers)
        rules.append(FakeService::reply(answer.first, answer.second));
    return FakeService::script(rules);
}

} // namespace

class DataReadsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findAllOfEveryType();
    void findById();
    void queryLists();
    void asynchronousReads();
    void asynchronousRefusal();
    void malformedAnswers();
    void queryOne();

private:
    template<typename T>
    void checkFindAll(int expectedCount);

    // Declared before the helper, so the directory is removed only after the helper is gone.
    QTemporaryDir m_dir;
    DataHelper m_helper;
};

void DataReadsTest::initTestCase()
{
    const QString path = m_dir.filePath(QStringLiteral("reads.tpj"));
    // The expected counts in the slots below follow from this seed, so changing its sizes means
    // changing them too.
    seedProject(path);
    QVERIFY(m_helper.openProject(projectInfo(path)));
}

// Reads the same query text once as typed rows and once as raw JSON, then requires the same ids in
// the same order and the expected number of rows. The count alone would miss rows that were
// swapped or built from the wrong object.
template<typename T>
void DataReadsTest::checkFindAll(int expectedCount)
{
    const QList<T> rows = m_helper.findAll<T>();
    const QJsonArray raw
        = m_helper.rawQuery(DataAccessDetail::findAllText<T>(), DataAccessDetail::listName<T>())
              .toArray();
    // The id's key is taken from the model, so the template also serves types whose id field has
    // another name.
    const QString idKey = T::getFieldName(T::getIdField());
    // Ids are compared as text, whatever type getId returns for T.
    QStringList ids;
    QStringList rawIds;
    for (const T &row : rows)
        ids.append(QVariant::fromValue(row.getId()).toString());
    for (const QJsonValue &row : raw)
        rawIds.append(row.toObject().value(idKey).toVariant().toString());
    // A failure is reported at the same place for all types, so the message names the type.
    QVERIFY2(ids == rawIds, qPrintable(T::getTypeIdentifier()));
    QVERIFY2(rows.size() == expectedCount,
             qPrintable(T::getTypeIdentifier() + QLatin1Char(' ') + QString::number(rows.size())));
}

void DataReadsTest::findAllOfEveryType()
{
    // Counted before and after a key is saved: 9 at first, 10 at the end of the list below, which
    // shows that "B" became a new row.
    checkFindAll<MotifShortcutKey>(9);
    QVERIFY(m_helper.save(MotifShortcutKey(QStringLiteral("B"), 3, QString())));
    // This third question has the highest id but order 0, and the check at the end of the slot
    // expects it first.
    QVERIFY(m_helper.save(Question(9, QStringLiteral("First"), 0)));

    checkFindAll<Source>(4);
    checkFindAll<Highlight>(40);
    checkFindAll<Motif>(12);
    checkFindAll<Question>(3);
    // 8 answers: 4 sources with 2 questions each.
    checkFindAll<QuestionAnswer>(8);
    checkFindAll<Memo>(8);
    // 8 links: 4 sources with 2 metadata keys each.
    checkFindAll<SourceMetadata>(8);
    checkFindAll<SourceMetadataKey>(2);
    checkFindAll<SourceMetadataValue>(8);
    checkFindAll<Group>(2);
    checkFindAll<ChatMessage>(3);
    checkFindAll<MotifShortcutKey>(10);
    // The seed does not set the number of group links directly, so it is taken from a raw read.
    const int links = m_helper
                          .rawQuery(QStringLiteral("{groupMotifQueryList{id}}"),
                                    QStringLiteral("groupMotifQueryList"))
                          .toArray()
                          .size();
    checkFindAll<MotifGroup>(links);

    // Questions come in their order, not by id.
    const QList<Question> questions = m_helper.findAll<Question>();
    QCOMPARE(questions.first().getId(), 9);
    QCOMPARE(m_helper.findAll<Highlight>().first().getId(), 1);
}

void DataReadsTest::findById()
{
    const Highlight coding = m_helper.findById<Highlight>(1);
    QVERIFY(coding.isValid());
    QCOMPARE(coding.getId(), 1);
    QCOMPARE(m_helper.findById<Memo>(2).getId(), 2);
    // An id that does not exist gives an invalid entity with id 0 rather than an error, so callers
    // have to test isValid.
    const Highlight missing = m_helper.findById<Highlight>(99999);
    QVERIFY(!missing.isValid());
    QCOMPARE(missing.getId(), 0);
    QVERIFY(!m_helper.findById<Memo>(-1).isValid());

    // A preference is looked up by its text key, so here findById takes a string instead of a
    // number.
    QCOMPARE(m_helper.findById<Preference>(QStringLiteral("___db_version")).value().toString(),
             QStringLiteral("5"));
    QVERIFY(m_helper.findById<Preference>(QStringLiteral("none")).key().isEmpty());
    // The quotes and the backslash must be escaped both when saving and in the query text;
    // otherwise the row would not be found under the same key.
    const QString odd = QStringLiteral("a \"quoted\" \\ key");
    QVERIFY(m_helper.save(Preference(odd, QVariant(3))));
    const Preference found = m_helper.findById<Preference>(odd);
    QCOMPARE(found.key(), odd);
    // The value was saved as the number 3 and is compared as text after the round trip.
    QCOMPARE(found.value().toString(), QStringLiteral("3"));
}

void DataReadsTest::queryLists()
{
    const Highlight coding = m_helper.findAll<Highlight>().first();
    // The window starts one character into the first coding: for a start of 10 it covers 11 to 13.
    // That coding begins before the window, so its position has to be clipped.
    const QString window = HighlightQuery::findBySourceAndQuestionWithOffset(coding.sourceId(),
                                                                             coding.questionId(),
                                                                             coding.start() + 1, 3);
    const QJsonArray raw
        = m_helper.rawQuery(window, QStringLiteral("highlightQueryListWithOffset")).toArray();
    QVERIFY(!raw.isEmpty());
    // The answer's list is called highlightQueryListWithOffset. The typed read must find its rows
    // both without a result name and with the plain list name.
    for (const QString &resultName : {QString(), QStringLiteral("highlightQueryList")}) {
        const QList<Highlight> rows = m_helper.queryList<Highlight>(window, resultName);
        QCOMPARE(rows.size(), raw.size());
        for (const Highlight &row : rows) {
            QVERIFY(row.start() >= 0);
            QVERIFY(row.start() + row.length() <= 3);
        }
    }

    // The same window test for memos, 2 characters long and without a result name.
    const Memo memo = m_helper.findAll<Memo>().first();
    const QList<Memo> memos = m_helper.queryList<Memo>(
        MemoQuery::findBySourceAndQuestionWithOffset(memo.sourceId(), memo.questionId(),
                                                     memo.start() + 1, 2));
    // Without this the loop below would pass on an empty list.
    QVERIFY(!memos.isEmpty());
    for (const Memo &row : memos)
        QVERIFY(row.start() >= 0 && row.start() + row.length() <= 2);

    // Rows of key, value and subvalue are no entity, yet queryList builds them the same way; one
    // row per motif is expected.
    const QList<KeyVariantValueModel<int>> counts = m_helper.queryList<KeyVariantValueModel<int>>(
        QStringLiteral("{quoteCountsInMotifsQueryList{key value subvalue}}"));
    QCOMPARE(counts.size(), 12);
    int total = 0;
    for (const auto &row : counts) {
        QVERIFY(row.key() > 0);
        QVERIFY(row.subvalue().toInt() >= row.value().toInt());
        total += row.value().toInt();
    }
    // The values add up to the 40 seeded codings, so each coding is counted once across the
    // motifs.
    QCOMPARE(total, 40);
}

void DataReadsTest::asynchronousReads()
{
    QTemporaryDir dir;
    // Nothing is seeded at this path, so the project opens without motifs and the answer saved
    // below is its only one.
    const QString path = dir.filePath(QStringLiteral("protected.tpj"));
    DataHelper helper;
    QVERIFY(helper.openProject(projectInfo(path)));
    QVERIFY(helper.findAll<Motif>().isEmpty());
    FrameRecorder frames(helper);
    {
        // Installed by its constructor and removed by its destructor, so the block limits the
        // cipher to these reads and the shared helper works without it afterwards.
        PrefixCipherContext cipher;
        QVERIFY(helper.saveAsync(
            QuestionAnswer(1, 1, 1, QStringLiteral("a"), QStringLiteral("secret"), QDateTime())));
        QVERIFY(!frames.waitFor(QStringLiteral("questionAnswerCreateOrUpdate")).isNull());
        // A raw read does not decrypt, so it shows the text as stored, with the prefix that
        // encrypt put before it.
        const QString stored = helper
                                   .rawQuery(QStringLiteral("{questionAnswerQueryList{answer}}"),
                                             QStringLiteral("questionAnswerQueryList"))
                                   .toArray()
                                   .at(0)["answer"]
                                   .toString();
        QVERIFY(stored.startsWith(QLatin1String("enc:")));

        // The typed read has to take the prefix off again, so the answer contains "secret" but no
        // "enc:".
        QSharedPointer<Reply<QList<QuestionAnswer>>> reply = helper.findAllAsync<QuestionAnswer>();
        QVERIFY(reply);
        QSignalSpy finished(reply.data(), &ReplyBase::finished);
        QCOMPARE(finished.count(), 0); // never inside the call
        QVERIFY(finished.wait(5000));
        // Handles events a little longer, so that a second finished signal would be counted.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        const QList<QuestionAnswer> answers = reply->getFormattedReply();
        QCOMPARE(answers.size(), 1);
        QVERIFY(answers.first().answer().contains(QLatin1String("secret")));
        QVERIFY(!answers.first().answer().contains(QLatin1String("enc:")));
    }

    const Highlight coding = m_helper.findAll<Highlight>().first();
    // The window starts at the coding's own start, so that at least this coding falls inside it.
    QSharedPointer<Reply<QList<Highlight>>> codings = m_helper.queryListAsync<Highlight>(
        HighlightQuery::findBySourceAndQuestionWithOffset(coding.sourceId(), coding.questionId(),
                                                          coding.start(), 1000));
    QVERIFY(codings);
    QSignalSpy finished(codings.data(), &ReplyBase::finished);
    QVERIFY(finished.wait(5000));
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!codings->getFormattedReply().isEmpty());
}

void DataReadsTest::asynchronousRefusal()
{
    FakeService fake(fakeScript({}));
    DataHelper helper;
    QVERIFY(helper.connectToServer(false));
    // Taken after connecting, so that only frames caused by the refused reads could change the
    // number.
    const int before = fake.frames().size();
    QTest::ignoreMessage(QtDebugMsg, "DB is closed");
    // With no project open the caller gets a null reply and no signal to wait for, so the pointer
    // must be tested before use.
    QVERIFY(!helper.findAllAsync<QuestionAnswer>());
    QTest::ignoreMessage(QtDebugMsg, "DB is closed");
    QVERIFY(!helper.queryListAsync<Memo>(MemoQuery::findBySource(1)));
    // Gives a request sent by mistake time to reach the fake service before the frames are counted
    // again.
    QTest::qWait(50);
    QCOMPARE(fake.frames().size(), before);
}

void DataReadsTest::malformedAnswers()
{
    // One wrong shape per list: a number among the rows, an object in place of an array, a null
    // entity, errors without data, and counts that are missing, fractional or quoted.
    FakeService fake(fakeScript({
        {QStringLiteral("highlightQueryList"),
         QStringLiteral("{\"data\":{\"highlightQueryList\":[{\"id\":1},{\"id\":2},7,{\"id\":4},"
                        "{\"id\":5}]}}")},
        {QStringLiteral("memoQueryList"),
         QStringLiteral("{\"data\":{\"memoQueryList\":{\"id\":1}}}")},
        {QStringLiteral("highlightQueryById"),
         QStringLiteral("{\"data\":{\"highlightQueryById\":null}}")},
        {QStringLiteral("questionAnswerQueryList"),
         QStringLiteral("{\"errors\":[{\"message\":\"broken\"}]}")},
        {QStringLiteral("quoteCountsInMotifsQueryList"),
         QStringLiteral("{\"data\":{\"quoteCountsInMotifsQueryList\":[{\"key\":3,\"value\":4,"
                        "\"subvalue\":9},{\"value\":2.5,\"subvalue\":\"7\"}]}}")},
    }));
    DataHelper helper;
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/p.tpj"))));

    const QList<Highlight> five = helper.findAll<Highlight>();
    // The 7 is not dropped but becomes an invalid entity at index 2, so the rows after it keep
    // their positions.
    QCOMPARE(five.size(), 5);
    QCOMPARE(five.at(1).getId(), 2);
    QVERIFY(!five.at(2).isValid());
    QCOMPARE(five.at(2).getId(), Highlight(QJsonObject(), "test").getId());
    QCOMPARE(five.at(3).getId(), 4);
    // A single object where an array belongs gives an empty list, not a list of one.
    QVERIFY(helper.findAll<Memo>().isEmpty());
    QVERIFY(!helper.findById<Highlight>(-1).isValid());
    // Shows that the id -1 was really sent, so the invalid entity comes from the null answer and
    // not from a check in the helper.
    QVERIFY(fake.frames().last().contains(QLatin1String("highlightQueryById(id:-1)")));

    // Counts read as integers, 0 when missing or not a whole number.
    const QList<KeyVariantValueModel<int>> counts = helper.queryList<KeyVariantValueModel<int>>(
        QStringLiteral("{quoteCountsInMotifsQueryList{key value subvalue}}"));
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts.at(0).key(), 3);
    QCOMPARE(counts.at(0).value().toInt(), 4);
    QCOMPARE(counts.at(0).subvalue().toInt(), 9);
    QCOMPARE(counts.at(1).key(), 0);
    QCOMPARE(counts.at(1).value().toInt(), 0);
    QCOMPARE(counts.at(1).subvalue().toInt(), 0);

    // An answer that holds only errors must still finish the reply, with an empty list; a caller
    // waiting for the signal would otherwise hang.
    QSharedPointer<Reply<QList<QuestionAnswer>>> reply = helper.findAllAsync<QuestionAnswer>();
    QVERIFY(reply);
    QSignalSpy finished(reply.data(), &ReplyBase::finished);
    QVERIFY(finished.wait(5000));
    QVERIFY(reply->getFormattedReply().isEmpty());
}

void DataReadsTest::queryOne()
{
    // The first request below contains both matches, so the "(key:" rule has to stand before the
    // general one to be chosen.
    FakeService fake(fakeScript({
        {QStringLiteral("(key:"),
         QStringLiteral("{\"data\":{\"sourceMetadataKeyQueryList\":[{\"id\":3,\"key\":\"Age\","
                        "\"multipleChoice\":false,\"sortValuesAlphabetically\":true},{\"id\":4,"
                        "\"key\":\"Age\"},{\"id\":5,\"key\":\"Age\"}]}}")},
        {QStringLiteral("sourceMetadataKeyQueryList"),
         QStringLiteral("{\"data\":{\"sourceMetadataKeyQueryList\":[]}}")},
    }));
    DataHelper helper;
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/p.tpj"))));
    const SourceMetadataKey first = helper.queryOne<SourceMetadataKey>(
        QStringLiteral("{sourceMetadataKeyQueryList(key:\"Age\"){id key}}"));
    // Three rows match and the first, id 3, is returned; the others are ignored.
    QVERIFY(first.isValid());
    QCOMPARE(first.getId(), 3);
    // Without an argument the second rule answers with an empty list, which gives an invalid
    // entity.
    const SourceMetadataKey none = helper.queryOne<SourceMetadataKey>(
        QStringLiteral("{sourceMetadataKeyQueryList{id key}}"));
    QVERIFY(!none.isValid());
}

TESSARO_TEST_GUILESS_MAIN(DataReadsTest)
#include "tst_datareads.moc"
