// The word cloud's counter and data file against the real local service: the counts of a fixture
// project against a golden file, the splitting rules, the data file read back by node, and the
// writer's failures. The viewer is replaced by a hook that records its page.

#include "commandfixture.h"
#include "datafilefixture.h"
#include "wordclouddatafile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QtTest>

namespace {

// Opens a new project at the path holding four sources: the first with two questions' answers,
// the second with characters outside the basic plane, the third without answers and the fourth
// with one long answer.
bool openFixture(const QString &path)
{
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.questions = 0;
    if (!openGeneratedProject(path, size))
        return false;
    TPJFile *session = TPJFile::instance();
    if (session->saveQuestion(Question(1, QStringLiteral("Why?"), 1), false) <= 0
        || session->saveQuestion(Question(2, QStringLiteral("How?"), 2), false) <= 0)
        return false;
    for (int id = 1; id <= 4; ++id)
        session->saveSource(
            Source(id, QStringLiteral("Source %1").arg(id), QString(), "ann", kStamp));
    session->saveAnswer(QuestionAnswer(11, 1, 1, "ann", "Cat cat. cat; \"dog\"\r\n", kStamp));
    session->saveAnswer(
        QuestionAnswer(12, 2, 1, "ann", "cat\tdog it's (x) [y];z cat cat\u201cq\u201d", kStamp));
    session->saveAnswer(
        QuestionAnswer(21, 1, 2, "ann",
                       QStringLiteral(
                           "\U0001D11E note \U0001D11E, Zebra apple \u00C9clair \uFF46\uFF55\uFF4C"),
                       kStamp));
    session->saveAnswer(QuestionAnswer(41, 1, 4, "ann", "a!b?c,d:e.f g\nh\ri\"j", kStamp));
    settle();
    return QTest::qWaitFor([session] { return session->getSourceModel()->rowCount() == 4; });
}

// The counts of one source of the counter's JSON as word -> count, with the words in their order.
QList<QPair<QString, int>> wordsOf(const QJsonArray &counts, int index)
{
    QList<QPair<QString, int>> words;
    for (const QJsonValue &entry :
         counts.at(index).toObject().value(QStringLiteral("wordCount")).toArray())
        words.append({entry.toObject().value(QStringLiteral("word")).toString(),
                      entry.toObject().value(QStringLiteral("count")).toInt()});
    return words;
}

} // namespace

class TestWordCloudData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countsMatchGolden();
    void splitting_data();
    void splitting();
    void dataFileReadsBack();
    void failures();
    void protectedProject();

private:
    QString newFolder() { return m_dir.filePath(QStringLiteral("cloud%1").arg(++m_folders)); }

    QTemporaryDir m_dir;
    AppHelper *m_helper = nullptr;
    QStringList m_viewed;
    int m_folders = 0;
};

void TestWordCloudData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_helper = startController(this);
    AppHelper::setWordCloudViewer(
        [this](const QString &page, const QString &) { m_viewed.append(page); });
    QVERIFY(openFixture(m_dir.filePath(QStringLiteral("wc \"q\" \\ b\nc.tpj"))));
}

void TestWordCloudData::countsMatchGolden()
{
    const QByteArray json = _getWordCountBySourceJSON(TPJFile::instance());
    const QString golden = QStringLiteral(GOLDEN_DIR "/wordCountBySource.json");
    if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN")) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(json);
    }
    QCOMPARE(QString::fromUtf8(json), QString::fromUtf8(readFile(golden)));

    // The sources in the project's order, the one without answers with an empty list.
    const QJsonArray counts = QJsonDocument::fromJson(json).array();
    QJsonArray ids;
    for (const QJsonValue &entry : counts)
        ids.append(entry.toObject().value(QStringLiteral("sourceId")));
    QCOMPARE(ids, QJsonArray::fromVariantList(TPJFile::instance()->sourceIds()));
    QCOMPARE(ids, QJsonArray({1, 2, 3, 4}));
    QCOMPARE(counts.at(2).toObject().value(QStringLiteral("wordCount")).toArray(), QJsonArray());
    // Both questions of the first source are summed; capitals count apart; the semicolon and
    // the tab stay in their words.
    const QList<QPair<QString, int>> first = {{"(x)", 1},
                                              {"Cat", 1},
                                              {"[y];z", 1},
                                              {"cat", 2},
                                              {"cat\tdog", 1},
                                              {"cat;", 1},
                                              {"cat\u201cq\u201d", 1},
                                              {"dog", 1},
                                              {"it's", 1}};
    QCOMPARE(wordsOf(counts, 0), first);
    // Code-unit order: the surrogate pair before the full-width letters.
    const QList<QPair<QString, int>> second = {{"Zebra", 1},      {"apple", 1},
                                               {"note", 1},       {"\u00C9clair", 1},
                                               {"\U0001D11E", 2}, {"\uFF46\uFF55\uFF4C", 1}};
    QCOMPARE(wordsOf(counts, 1), second);
    QCOMPARE(wordsOf(counts, 3).size(), 10);
    // Members in key order.
    QVERIFY(json.startsWith("[\n    {\n        \"sourceId\": 1,\n        \"wordCount\": [\n"
                            "            {\n                \"count\": 1,\n"
                            "                \"word\": \"(x)\"\n"));
}

void TestWordCloudData::splitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("the separators")
        << QStringLiteral("a.b!c?d,e f:g\"h\ni\rj")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    QTest::newRow("runs and ends")
        << QStringLiteral("  ..Cat,, cat.\r\n") << QStringList{"Cat", "cat"};
    QTest::newRow("kept inside") << QStringLiteral(
        "tab\there it's (b) [c] {d} ;e; 'f' \u00ABg\u00BB")
                                 << QStringList{"'f'",  "(b)",       ";e;", "[c]",
                                                "it's", "tab\there", "{d}", "\u00ABg\u00BB"};
    QTest::newRow("nothing") << QStringLiteral(" .,\n") << QStringList();
}

void TestWordCloudData::splitting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QMap<QString, int> counts;
    countWords(text, counts);
    QCOMPARE(counts.keys(), words);
}

void TestWordCloudData::dataFileReadsBack()
{
    const QString author = QStringLiteral("A \"q\" \\ b\nc");
    FileManipulationCommand::setCurrentAuthor(author);
    const QString folder = newFolder();
    m_viewed.clear();
    QVERIFY(m_helper->writeWordCloudData(folder));
    QCOMPARE(m_viewed, QStringList{folder + "/wordcloud.html"});
    for (const char *copy :
         {"wordcloud.html", "data/tessaro_logo.png", "data/js/angular.min.js", "data/js/jquery.js",
          "data/js/app.js", "data/js/bootstrap.min.js", "data/js/wordcloud2.js",
          "data/js/stopwords.js", "data/css/bootstrap.min.css", "data/css/wordcloud.css"})
        QVERIFY2(QFileInfo(folder + "/" + copy).isFile(), copy);

    const QString path = folder + "/data/js/data.js";
    const QJsonObject result = runDataFile(path);
    QCOMPARE(result.value("names").toVariant().toStringList(),
             QStringList({"sources", "wordCountBySource", "wordCloudTimestamp", "wordCloudAuthor",
                          "wordCloudFile"}));
    const QJsonObject values = result.value("values").toObject();
    QCOMPARE(values.value("wordCloudAuthor").toString(), author);
    QVERIFY(TPJFile::instance()->fileName().contains("\"q\" \\ b\nc"));
    QCOMPARE(values.value("wordCloudFile").toString(), TPJFile::instance()->fileName());
    QCOMPARE(values.value("wordCountBySource").toArray(),
             QJsonDocument::fromJson(_getWordCountBySourceJSON(TPJFile::instance())).array());
    const QJsonArray sources = values.value("sources").toArray();
    QCOMPARE(sources.size(), 4);
    QCOMPARE(sources.at(0).toObject().value("title").toString(), QStringLiteral("Source 1"));
    // Time stamps as ISO text with milliseconds.
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                .match(sources.at(0).toObject().value("timestamp").toString())
                .hasMatch());
    const qint64 stamp = qint64(values.value("wordCloudTimestamp").toDouble());
    QVERIFY(qAbs(stamp - QDateTime::currentMSecsSinceEpoch()) < 60000);

    const QString text = QString::fromUtf8(readFile(path));
    QVERIFY(text.startsWith("\nvar sources = [\n    {\n"));
    QVERIFY(text.contains("\n]\n\n\nvar wordCountBySource = [\n    {\n"));
    const QRegularExpression tail("\n]\n\n\nvar wordCloudTimestamp = \\d+;\n\n"
                                  "var wordCloudAuthor = \"A \\\\\"q\\\\\" \\\\\\\\ b\\\\nc\";\n\n"
                                  "var wordCloudFile = \"[^\n]*\";\n$");
    QVERIFY2(tail.match(text).hasMatch(), qPrintable(text.right(200)));
    FileManipulationCommand::setCurrentAuthor(QString());
}

void TestWordCloudData::failures()
{
    // The data folder blocked by a file: nothing is written, no viewer.
    QString folder = newFolder();
    QVERIFY(blockDataFolder(folder));
    m_viewed.clear();
    QVERIFY(!m_helper->writeWordCloudData(folder));
    QVERIFY(!QFile::exists(folder + "/data/css"));
    QVERIFY(m_viewed.isEmpty());

    // The data file on a full disk.
    folder = newFolder();
    QVERIFY(putDataFileOnFullDisk(folder));
    QVERIFY(!m_helper->writeWordCloudData(folder));
    QVERIFY(m_viewed.isEmpty());
    QVERIFY(!QFile::exists(folder + "/wordcloud.html"));

    // A folder in place of a page script: the later files are not copied, so no page, no viewer.
    folder = newFolder();
    QVERIFY(QDir().mkpath(folder + "/data/js/bootstrap.min.js"));
    QVERIFY(!m_helper->writeWordCloudData(folder));
    QVERIFY(m_viewed.isEmpty());
    QVERIFY(QFile::exists(folder + "/data/js/data.js"));
    QVERIFY(QFile::exists(folder + "/data/js/app.js"));
    for (const char *later : {"data/js/wordcloud2.js", "data/js/stopwords.js",
                              "data/css/wordcloud.css", "wordcloud.html", "data/tessaro_logo.png"})
        QVERIFY2(!QFile::exists(folder + "/" + later), later);

    // A folder in place of the logo, the last copy: the page opens, the answer is still false.
    folder = newFolder();
    QVERIFY(QDir().mkpath(folder + "/data/tessaro_logo.png"));
    QVERIFY(!m_helper->writeWordCloudData(folder));
    QCOMPARE(m_viewed, QStringList{folder + "/wordcloud.html"});
}

void TestWordCloudData::protectedProject()
{
    // The service holds the answers' ciphertext; the words counted are those of the clear text.
    const QByteArray plain = _getWordCountBySourceJSON(TPJFile::instance());
    TPJFile *session = TPJFile::instance();
    const QByteArray digest = QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex();
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.questions = 0;
    const QJsonObject info = generateTestProject(m_dir.filePath("protected.tpj"), size);
    QVERIFY(session->openProject(info, false, QString(), false, true));
    settle();
    session->setPasswordHash(digest);
    QVERIFY(session->saveQuestion(Question(1, QStringLiteral("Why?"), 1), false) > 0);
    session->saveSource(Source(1, QStringLiteral("One"), QString(), "ann", kStamp));
    session->saveAnswer(QuestionAnswer(11, 1, 1, "ann", "Cat cat. cat; \"dog\"", kStamp));
    settle();
    QTRY_COMPARE(session->getSourceModel()->rowCount(), 1);
    const QJsonArray counts = QJsonDocument::fromJson(_getWordCountBySourceJSON(session)).array();
    const QList<QPair<QString, int>> words = {{"Cat", 1}, {"cat", 1}, {"cat;", 1}, {"dog", 1}};
    QCOMPARE(wordsOf(counts, 0), words);
    session->setPasswordHash(QByteArray());
    QVERIFY(plain != _getWordCountBySourceJSON(session));
}

QTEST_MAIN(TestWordCloudData)
#include "tst_wordclouddata.moc"
