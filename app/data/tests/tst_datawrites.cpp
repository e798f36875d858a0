// The entity writes of DataHelper against the real service and a scripted fake.
#include "chatmessage.h"
#include "dataaccess.h"
#include "datatestsupport.h"
#include "fakeservicescript.h"
#include "group.h"
#include "highlight.h"
#include "memo.h"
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
#include "tpjfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

QString dbOpenAnswer(const QString &name, const QString &access)
{
    return QStringLiteral("{\"data\":{\"dbOpen\":{\"name\":\"%1\",\"uuid\":\"\",\"status\":\"open\","
                          "\"access\":\"%2\"}}}")
        .arg(name, access);
}

// Messages written while a call runs.
QStringList s_logged;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_logged.append(message);
}

Highlight coding(int id, int sourceId)
{
    Highlight value = fromJson<Highlight>(R"({"id":1,"motifId":1,"sourceId":1,"questionId":1,)"
                                          R"("start":0,"length":3,"author":"ann"})");
    value.setHighlightId(id);
    value.setSourceId(sourceId);
    return value;
}

// Fields of a pushed row against the value that was written.
template<typename T>
bool sameRow(const T &value, const QJsonObject &row)
{
    return T(row, "test").toJsonStringList() == value.toJsonStringList();
}

using SaveCall = std::function<bool(DataHelper &)>;

} // namespace

Q_DECLARE_METATYPE(SaveCall)

class DataWritesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void asynchronousWritesPushTheirRows();
    void synchronousSaves();
    void saveRefusesValuesWithoutId_data();
    void saveRefusesValuesWithoutId();
    void batchOfCodings();
    void awkwardTextsRoundTrip();
    void refusals_data();
    void refusals();
    void handlerOfRefusalMayCallAgain();
    void saveReplies();

private:
    template<typename T>
    void checkAsyncSave(const T &value, bool hasTimestamp);
    template<typename T>
    void checkAsyncRemove(const T &value);

    QTemporaryDir m_dir;
    DataHelper m_helper;
    FrameRecorder *m_frames = nullptr;
};

void DataWritesTest::initTestCase()
{
    QVERIFY(m_helper.openProject(projectInfo(m_dir.filePath(QStringLiteral("writes.tpj")))));
    m_frames = new FrameRecorder(m_helper);
    m_frames->setParent(this);
}

template<typename T>
void DataWritesTest::checkAsyncSave(const T &value, bool hasTimestamp)
{
    const QString operation = T::getTypeIdentifier() + QLatin1String("CreateOrUpdate");
    const int before = m_frames->results(operation).size();
    QVERIFY2(m_helper.saveAsync(value), qPrintable(operation));
    const QJsonObject row = m_frames->waitFor(operation, before + 1).toObject();
    QVERIFY2(sameRow(value, row), qPrintable(operation + QJsonDocument(row).toJson()));
    if (hasTimestamp)
        QVERIFY2(!row.value(QLatin1String("timestamp")).toString().isEmpty(), qPrintable(operation));
}

template<typename T>
void DataWritesTest::checkAsyncRemove(const T &value)
{
    const QString operation = T::getTypeIdentifier() + QLatin1String("Remove");
    QVERIFY2(m_helper.removeAsync(value), qPrintable(operation));
    const QJsonObject row = m_frames->waitFor(operation).toObject();
    QVERIFY2(sameRow(value, row), qPrintable(operation + QJsonDocument(row).toJson()));
}

void DataWritesTest::asynchronousWritesPushTheirRows()
{
    const auto motif = fromJson<Motif>(R"({"id":1,"parentMotifId":0,"color":"#12ab34",)"
                                       R"("title":"Joy","description":"d","author":"ann",)"
                                       R"("x":10,"y":-20})");
    QVERIFY(m_helper.save(motif));
    const auto source = fromJson<Source>(
        R"({"id":1,"title":"Interview","icon":"doc","author":"ann"})");
    const auto question = Question(2, QStringLiteral("Why?"), 2);
    const auto answer = fromJson<QuestionAnswer>(
        R"({"id":1,"questionId":1,"sourceId":1,"author":"ann","answer":"Yes, indeed"})");
    const Highlight highlight = coding(1, 1);
    const auto memo = fromJson<Memo>(R"({"id":1,"sourceId":1,"questionId":1,"content":"note",)"
                                     R"("start":0,"length":2,"author":"bob"})");
    const auto chat = fromJson<ChatMessage>(R"({"id":1,"message":"hi","author":"ann"})");
    const Group group(1, QStringLiteral("Team"));
    const MotifGroup motifGroup(1, 1, 1);
    const auto key = fromJson<SourceMetadataKey>(
        R"({"id":1,"multipleChoice":true,"sortValuesAlphabetically":false,"key":"Age"})");
    const SourceMetadataValue value(1, 1, QVariant(QStringLiteral("42")));
    const auto metadata = fromJson<SourceMetadata>(
        R"({"id":1,"sourceId":1,"keyId":1,"valueId":1,"author":"ann"})");

    checkAsyncSave(source, true);
    checkAsyncSave(question, false);
    checkAsyncSave(answer, true);
    checkAsyncSave(highlight, true);
    checkAsyncSave(memo, true);
    checkAsyncSave(chat, true);
    checkAsyncSave(group, false);
    checkAsyncSave(motifGroup, false);
    checkAsyncSave(key, false);
    checkAsyncSave(value, false);
    checkAsyncSave(metadata, true);
    if (QTest::currentTestFailed())
        return;

    checkAsyncRemove(metadata);
    checkAsyncRemove(value);
    checkAsyncRemove(key);
    checkAsyncRemove(motifGroup);
    checkAsyncRemove(group);
    checkAsyncRemove(chat);
    checkAsyncRemove(memo);
    checkAsyncRemove(highlight);
    checkAsyncRemove(answer);
    checkAsyncRemove(question);
    checkAsyncRemove(source);
    checkAsyncRemove(motif);
}

void DataWritesTest::synchronousSaves()
{
    QVERIFY(m_helper.save(fromJson<Motif>(R"({"id":5,"parentMotifId":0,"color":"#000000",)"
                                          R"("title":"m","description":"","author":"a",)"
                                          R"("x":0,"y":0})")));
    QVERIFY(m_helper.save(Question(6, QStringLiteral("Q"), 6)));
    QVERIFY(m_helper.save(Preference(QStringLiteral("Source.FontSize"), QVariant(14))));
    QVERIFY(m_helper.save(MotifShortcutKey(QStringLiteral("K"), 5, QStringLiteral("ann"))));

    const QJsonObject preference
        = m_helper
              .rawQuery(QStringLiteral("{preferenceQueryById(key:\"Source.FontSize\"){key value}}"),
                        QStringLiteral("preferenceQueryById"))
              .toObject();
    QCOMPARE(preference.value(QLatin1String("value")).toString(), QStringLiteral("14"));
    const QJsonArray keys
        = m_helper
              .rawQuery(QStringLiteral("{motifShortcutKeyQueryList{shortcutKey motifId}}"),
                        QStringLiteral("motifShortcutKeyQueryList"))
              .toArray();
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.at(0).toObject().value(QLatin1String("shortcutKey")).toString(),
             QStringLiteral("K"));
    QCOMPARE(keys.at(0).toObject().value(QLatin1String("motifId")).toInt(), 5);
}

void DataWritesTest::saveRefusesValuesWithoutId_data()
{
    QTest::addColumn<SaveCall>("save");
    const auto motif = [](int id) {
        Motif value = fromJson<Motif>(R"({"id":1,"parentMotifId":0,"color":"#000000",)"
                                      R"("title":"m","description":"","author":"a","x":0,"y":0})");
        value.setMotifId(id);
        return value;
    };
    QTest::addRow("motif with id 0") << SaveCall([=](DataHelper &h) { return h.save(motif(0)); });
    QTest::addRow("motif with id -1") << SaveCall([=](DataHelper &h) { return h.save(motif(-1)); });
    QTest::addRow("question with id 0")
        << SaveCall([](DataHelper &h) { return h.save(Question(0, QStringLiteral("Q"), 1)); });
    QTest::addRow("question with id -1")
        << SaveCall([](DataHelper &h) { return h.save(Question(-1, QStringLiteral("Q"), 1)); });
    QTest::addRow("preference without key")
        << SaveCall([](DataHelper &h) { return h.save(Preference(QString(), QVariant(1))); });
    QTest::addRow("shortcut key without key") << SaveCall([](DataHelper &h) {
        return h.save(MotifShortcutKey(QString(), 5, QStringLiteral("ann")));
    });
}

void DataWritesTest::saveRefusesValuesWithoutId()
{
    QFETCH(SaveCall, save);
    const auto rows = [this](const char *query, const char *list) {
        return m_helper.rawQuery(QString::fromLatin1(query), QString::fromLatin1(list)).toArray();
    };
    const QJsonArray motifs = rows("{motifQueryList{id}}", "motifQueryList");
    const QJsonArray questions = rows("{questionQueryList{id}}", "questionQueryList");
    const QJsonArray keys = rows("{motifShortcutKeyQueryList{shortcutKey}}",
                                 "motifShortcutKeyQueryList");
    QTest::qWait(20);
    m_frames->clear();
    QVERIFY(!save(m_helper));
    QTest::qWait(50);
    QCOMPARE(m_frames->frames().size(), 0);
    QCOMPARE(rows("{motifQueryList{id}}", "motifQueryList"), motifs);
    QCOMPARE(rows("{questionQueryList{id}}", "questionQueryList"), questions);
    QCOMPARE(rows("{motifShortcutKeyQueryList{shortcutKey}}", "motifShortcutKeyQueryList"), keys);
}

void DataWritesTest::batchOfCodings()
{
    QVERIFY(m_helper.save(fromJson<Motif>(R"({"id":1,"parentMotifId":0,"color":"#000000",)"
                                          R"("title":"m","description":"","author":"a",)"
                                          R"("x":0,"y":0})")));
    QList<Highlight> codings;
    for (int id = 1000; id < 1500; ++id)
        codings.append(coding(id, id % 2 == 0 ? 3 : 7));
    m_frames->clear();
    QVERIFY(m_helper.batchSaveAsync(codings));
    const QJsonObject reload
        = m_frames->waitFor(QStringLiteral("highlightBatchCreateOrUpdate")).toObject();
    QVariantList sourceIds = reload.value(QLatin1String("sourceIds")).toArray().toVariantList();
    std::sort(sourceIds.begin(), sourceIds.end(),
              [](const QVariant &a, const QVariant &b) { return a.toInt() < b.toInt(); });
    QCOMPARE(sourceIds, (QVariantList{3, 7}));
    QCOMPARE(reload.value(QLatin1String("questionIds")).toArray().toVariantList(), QVariantList{1});
    QTest::qWait(100);
    QCOMPARE(m_frames->results(QStringLiteral("highlightBatchCreateOrUpdate")).size(), 1);

    QVERIFY(m_helper.batchRemoveAsync(codings));
    QVERIFY(!m_frames->waitFor(QStringLiteral("highlightBatchRemove")).isNull());
    // An empty batch is still one request.
    QVERIFY(m_helper.batchSaveAsync(QList<Highlight>()));
    QVERIFY(!m_frames->waitFor(QStringLiteral("highlightBatchCreateOrUpdate"), 2).isNull());
}

void DataWritesTest::awkwardTextsRoundTrip()
{
    const QString text = QStringLiteral("a\rb\r\nc\td") + QChar(0x0001) + QChar(0x000B)
                         + QStringLiteral("\"q\" \\ %1 } ){ ") + QString::fromUcs4(U"\U0001F600");
    Motif motif = fromJson<Motif>(R"({"id":20,"parentMotifId":0,"color":"#000000","title":"",)"
                                  R"("description":"","author":"a","x":0,"y":0})");
    motif.setTitle(text);
    QVERIFY(m_helper.save(motif));
    Memo memo = fromJson<Memo>(R"({"id":20,"sourceId":1,"questionId":1,"content":"",)"
                               R"("start":0,"length":1,"author":"a"})");
    memo.setContent(text);
    QVERIFY(m_helper.saveAsync(memo));
    QVERIFY(!m_frames->waitFor(QStringLiteral("memoCreateOrUpdate")).isNull());
    QuestionAnswer answer(20, 1, 20, QStringLiteral("a"), text, QDateTime());
    QVERIFY(m_helper.saveAsync(answer));
    QVERIFY(!m_frames->waitFor(QStringLiteral("questionAnswerCreateOrUpdate")).isNull());

    const auto stored = [this](const char *query, const char *list, const char *field, int id) {
        const QJsonArray rows
            = m_helper.rawQuery(QString::fromLatin1(query), QString::fromLatin1(list)).toArray();
        for (const QJsonValue &row : rows) {
            if (row.toObject().value(QLatin1String("id")).toInt() == id)
                return row.toObject().value(QLatin1String(field)).toString();
        }
        return QString();
    };
    QCOMPARE(stored("{motifQueryList{id title}}", "motifQueryList", "title", 20), text);
    QCOMPARE(stored("{memoQueryList{id content}}", "memoQueryList", "content", 20), text);
    // The entity model sends a plain answer inside a pre-wrapped body.
    const QString storedAnswer = QStringLiteral("<body style=\"white-space: pre-wrap;\">") + text
                                 + QStringLiteral("</body>");
    QCOMPARE(stored("{questionAnswerQueryList{id answer}}", "questionAnswerQueryList", "answer", 20),
             storedAnswer);
}

void DataWritesTest::refusals_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("notices");
    QTest::addRow("not connected") << QString() << false << QString() << 0;
    QTest::addRow("no project") << QString() << true << QStringLiteral("DB is closed") << 0;
    QTest::addRow("read access") << QStringLiteral("read") << true << QString() << 1;
    QTest::addRow("unknown access") << QStringLiteral("Owner") << true << QString() << 1;
}

void DataWritesTest::refusals()
{
    QFETCH(QString, access);
    QFETCH(bool, open);
    QFETCH(QString, logged);
    QFETCH(int, notices);

    FakeService fake(FakeService::script(
        QJsonArray{FakeService::reply(QStringLiteral("dbOpen"),
                                      dbOpenAnswer(QStringLiteral("/p.tpj"), access)),
                   FakeService::reply(QStringLiteral("QueryList"),
                                      QStringLiteral("{\"data\":{}}"))}));
    DataHelper helper;
    if (open) {
        QVERIFY(helper.connectToServer(false));
        if (!access.isEmpty())
            QVERIFY(helper.openProject(projectInfo(QStringLiteral("/p.tpj"))));
    }
    const int framesBefore = fake.frames().size();
    QSignalSpy refused(&helper, &DataHelper::mutationNotAllowed);
    const Highlight highlight = coding(1, 1);

    s_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const QList<bool> results{
        helper.saveAsync(highlight),
        helper.removeAsync(highlight),
        helper.batchSaveAsync(QList<Highlight>{highlight}),
        helper.save(Preference(QStringLiteral("k"), QVariant(1))),
    };
    qInstallMessageHandler(previous);

    QCOMPARE(results, (QList<bool>{false, false, false, false}));
    QCOMPARE(refused.count(), notices * results.size());
    QStringList expectedLog;
    if (!logged.isEmpty())
        expectedLog << logged << logged << logged << logged;
    QCOMPARE(s_logged, expectedLog);
    QTest::qWait(50);
    QCOMPARE(fake.frames().size(), framesBefore);
    if (access == QLatin1String("Owner")) {
        QSignalSpy readRefused(&helper, &DataHelper::queryNotAllowed);
        QVERIFY(helper.findAll<Motif>().isEmpty());
        QCOMPARE(readRefused.count(), 1);
    }
}

void DataWritesTest::handlerOfRefusalMayCallAgain()
{
    FakeService fake(FakeService::script(
        QJsonArray{FakeService::reply(QStringLiteral("dbOpen"),
                                      dbOpenAnswer(QStringLiteral("/p.tpj"),
                                                   QStringLiteral("read"))),
                   FakeService::reply(QStringLiteral("motifQueryList"),
                                      QStringLiteral(
                                          "{\"data\":{\"motifQueryList\":[{\"id\":4}]}}"))}));
    DataHelper helper;
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/p.tpj"))));
    QList<QVariant> idsInHandler;
    connect(&helper, &DataHelper::mutationNotAllowed, this, [&] {
        idsInHandler = helper.getIds(QStringLiteral("{motifQueryList{id}}"),
                                     QStringLiteral("motif"), QStringLiteral("id"));
    });
    QVERIFY(!helper.saveAsync(coding(1, 1)));
    QCOMPARE(idsInHandler.size(), 1);
    QCOMPARE(idsInHandler.at(0).toInt(), 4);
}

void DataWritesTest::saveReplies()
{
    const QString motifRow = QStringLiteral(
        "{\"data\":{\"motifCreateOrUpdate\":{\"id\":%1,\"parentMotifId\":0,\"color\":\"#000000\","
        "\"title\":\"m\",\"description\":\"\",\"timestamp\":\"\",\"author\":\"a\",\"x\":0,"
        "\"y\":0}}}");
    FakeService fake(FakeService::script(
        QJsonArray{FakeService::reply(QStringLiteral("dbOpen"),
                                      dbOpenAnswer(QStringLiteral("/p.tpj"),
                                                   QStringLiteral("owner"))),
                   FakeService::reply(QStringLiteral("(id:1 "),
                                      QStringLiteral("{\"errors\":[{\"message\":\"Nope\"}]}")),
                   FakeService::reply(QStringLiteral("(id:3 "), motifRow.arg(QStringLiteral("9"))),
                   FakeService::reply(QStringLiteral("(id:4 "),
                                      motifRow.arg(QStringLiteral("4")))}));
    // The session's own helper, whose pushes and errors reach the session.
    DataHelper &helper = TPJFile::instance()->dataHelper();
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/p.tpj"))));
    helper.connection()->setReplyDeadline(500);
    QSignalSpy errors(TPJFile::instance(), &TPJFile::errorOccurred);
    const auto motif = [](int id) {
        Motif value = fromJson<Motif>(R"({"id":1,"parentMotifId":0,"color":"#000000",)"
                                      R"("title":"m","description":"","author":"a","x":0,"y":0})");
        value.setMotifId(id);
        return value;
    };

    QVERIFY(!helper.save(motif(1))); // answered with errors
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Nope\n"));
    QVERIFY(!helper.save(motif(2))); // never answered
    QVERIFY(!helper.save(motif(3))); // answered with another row
    QVERIFY(helper.save(motif(4)));
    helper.closeConnection();
}

TESSARO_TEST_GUILESS_MAIN(DataWritesTest)
#include "tst_datawrites.moc"
