// The report's snapshot, text sections and data file against the real local service: the five
// arrays of a fixture project against golden files, their sums, the criteria, the data file read
// back by node, and the writer's failures. The viewer is replaced by a hook that records its page.

#include "commandfixture.h"
#include "datafilefixture.h"
#include "projectforreport.h"
#include "reportdatafile.h"
#include "reporttextsections.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QtTest>

namespace {

// The tags and line breaks added here do not count towards an answer's length: the wrapped
// "<b>bold</b> text" enters the project's total as the 9 characters of "bold text".
QString wrapped(const QString &text)
{
    return QStringLiteral("<body style=\"white-space: pre-wrap;\">\n%1\n</body>").arg(text);
}

// The JSON text with the answers' time stamps masked: the service stamps answers as it stores
// them.
QString withoutStamps(const QByteArray &json)
{
    // The pattern stops at the next quote, so each stamp is masked on its own. A null stamp, as
    // the invalid answer has, contains no quotes and stays visible to the comparison.
    static const QRegularExpression stamp(QStringLiteral("\"timestamp\": \"[^\"]*\""));
    return QString::fromUtf8(json).replace(stamp, QStringLiteral("\"timestamp\": \"...\""));
}

// Text that doesn't parse gives an empty array, so callers notice broken JSON through the sizes
// and values they check.
QJsonArray array(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).array();
}

// The five arrays of the snapshot, by their names in the data file.
QList<QPair<QString, QByteArray>> sections(const ProjectForReport &project)
{
    // The names serve twice: as base names of the golden files and as the variables looked up in
    // the evaluated data file. Renaming one means changing both.
    return {{QStringLiteral("textSortedByCode"), _getTextSortedByCodeJSON(project)},
            {QStringLiteral("textSortedBySource"), _getTextSortedBySourceJSON(project)},
            {QStringLiteral("textSortedByQuestion"), _getTextSortedByQuestionJSON(project)},
            {QStringLiteral("textSortedByCodeSummary"), _getTextSortedByCodeSummaryJSON(project)},
            {QStringLiteral("memosSortedBySource"), _getMemosSortedBySourceJSON(project)}};
}

// Opens a new project at the path and stores the fixture in it, its answers encrypted with the
// password's digest when one is given: three sources (the last without anything), two
// questions, motifs on three levels, overlapping codings of two motifs and two authors, an HTML
// answer coded whole, a coding past its answer's end and a memo at 0 of length 0.
bool openFixture(const QString &path, const QByteArray &passwordHash = QByteArray())
{
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.questions = 0;
    if (!openGeneratedProject(path, size))
        return false;
    TPJFile *session = TPJFile::instance();
    // Has to come before the answers are saved, since it decides whether they are stored
    // encrypted. The empty default also clears a digest left by an earlier project.
    session->setPasswordHash(passwordHash);
    // The second question's text has quotes and a tag, which the sections must carry through their
    // JSON unharmed.
    if (session->saveQuestion(Question(1, QStringLiteral("Why?"), 1), false) <= 0
        || session->saveQuestion(Question(2, QStringLiteral("How \"so\" <b>?"), 2), false) <= 0)
        return false;
    // Three levels of motifs: white, black and the grey whose text colour is on the edge.
    session->saveMotif(Motif(1, -1, Qt::white, "Alpha", QString(), kStamp, "ann", 10, 10));
    session->saveMotif(Motif(2, 1, Qt::black, "Beta", QString(), kStamp, "ann", 90, 10));
    session->saveMotif(Motif(3, 2, QColor(0, 204, 68), "Gamma", QString(), kStamp, "ann", 170, 10));
    session->saveSource(Source(1, QStringLiteral("One"), QString(), "ann", kStamp));
    session->saveSource(Source(2, QStringLiteral("Two"), QString(), "ann", kStamp));
    session->saveSource(Source(3, QStringLiteral("Three"), QString(), "ann", kStamp));
    // The lengths the tests rely on: source 1 has 10 + 3 = 13 characters from answers 11 and 12,
    // source 2 has the 9 of the HTML answer, and source 3 has none, 22 in all.
    session->saveAnswer(QuestionAnswer(11, 1, 1, "ann", "abcdefghij", kStamp));
    session->saveAnswer(QuestionAnswer(12, 2, 1, "cy", "xyz", kStamp));
    session->saveAnswer(QuestionAnswer(22, 2, 2, "dee", wrapped("<b>bold</b> text"), kStamp));
    // In answer 11 the codings 0 to 6 and 3 to 9 share 3 to 6. Gamma's 1 to 5 runs past the three
    // characters of "xyz", and Beta's 0 to 9 covers "bold text" exactly.
    storeCodings({coding(1, 1, 1, 0, 6, "ann"), coding(2, 1, 1, 3, 9, "bob"),
                  coding(3, 1, 2, 1, 5, "ann"), coding(2, 2, 2, 0, 9, "bob")});
    storeMemo(memo(1, 1, 2, 5, QStringLiteral("note \"quoted\"")));
    storeMemo(memo(1, 2, 0, 0, QStringLiteral("at zero")));
    settle();
    // The source model is filled through the event loop. If the third source does not arrive in
    // time the result is false, and the calling test fails at once.
    return QTest::qWaitFor([session] { return session->getSourceModel()->rowCount() == 3; });
}

} // namespace

// All tests work on the project open in the one TPJFile instance, so they depend on their order,
// which in Qt Test is the order of declaration. Most only read the fixture that initTestCase
// opens, take a ProjectForReport snapshot of it and check the sections built from that.
class TestReportData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sectionsMatchGolden();
    void occurrencesAddUp();
    void excerptsAndCoverage();
    void criteriaKeepQuestionsSourcesAndMemos();
    void partialAnswerOfNonNumbers();
    void textColor_data();
    void textColor();
    void byteArrayPieces_data();
    void byteArrayPieces();
    void dataFileReadsBack();
    void dataFileStatements();
    void failures();
    // This test and the next open other projects in the shared session. They stay last because the
    // tests above need the first fixture.
    void protectedProject();
    void emptyProject();

private:
    QString newFolder();
    bool write(const QString &folder, const QVariantList &criteria = {});

    QTemporaryDir m_dir;
    AppHelper *m_helper = nullptr;
    QStringList m_viewed;
    int m_folders = 0;
};

void TestReportData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_helper = startController(this);
    AppHelper::setReportViewer(
        [this](const QString &page, const QString &) { m_viewed.append(page); });

    QVERIFY(openFixture(m_dir.filePath("fixture.tpj")));
}

// Only makes up a new path and creates nothing. The writer has to make the folder, or a test first
// puts an obstacle there.
QString TestReportData::newFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("report%1").arg(++m_folders));
    return folder;
}

// Hierarchy views are on and overlap views off, which the data file shows as
// generateHierarchyViews = 1 and generateOverlapViews = 0.
bool TestReportData::write(const QString &folder, const QVariantList &criteria)
{
    return m_helper->writeReportData(folder, criteria, true, false);
}

void TestReportData::sectionsMatchGolden()
{
    const ProjectForReport project(TPJFile::instance(), {});
    QCOMPARE(project.totalLength, 3 + 10 + 9);
    // The default of -1 tells a missing source from one of length 0: source 3 has no answers but
    // must still have its entry. The same holds for its memos below.
    QCOMPARE(project.lengthBySource.value(3, -1), 0);
    QVERIFY(project.memosBySource.contains(3));
    for (const auto &section : sections(project)) {
        const QString golden = QStringLiteral(GOLDEN_DIR "/%1.json").arg(section.first);
        // With this variable set the golden files are rewritten from the current output, so the
        // comparison below then holds by construction. The file is closed at the end of the block,
        // before it is read back.
        if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN")) {
            QFile out(golden);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(section.second);
        }
        QCOMPARE(withoutStamps(section.second), withoutStamps(readFile(golden)));
    }
}

// Checks two sections against each other: a motif's total must equal both the sum over its
// interviews and the number of its quotes. Beta, coded once in source 1 and once in source 2, must
// show 1 + 1 = 2 in each place.
void TestReportData::occurrencesAddUp()
{
    const ProjectForReport project(TPJFile::instance(), {});
    const QJsonArray byCode = array(_getTextSortedByCodeJSON(project));
    const QJsonArray summary = array(_getTextSortedByCodeSummaryJSON(project));
    QCOMPARE(summary.size(), 3);
    for (const QJsonValue &value : summary) {
        const QJsonObject motif = value.toObject();
        int sum = 0;
        for (const QJsonValue &interview : motif.value("interviews").toArray())
            sum += interview.toObject().value("occurences").toInt();
        QCOMPARE(sum, motif.value("global_occurences").toInt());
        // Stays 0 when the motif has no group in the other section, so a group that is missing
        // makes the comparison fail.
        int quotes = 0;
        for (const QJsonValue &group : byCode) {
            if (group.toObject().value("motifId") == motif.value("motifId"))
                quotes = group.toObject().value("quotes").toArray().size();
        }
        QCOMPARE(quotes, sum);
    }
}

void TestReportData::excerptsAndCoverage()
{
    const ProjectForReport project(TPJFile::instance(), {});
    const QJsonArray bySource = array(_getTextSortedBySourceJSON(project));
    // The HTML answer coded from end to end covers all of its source.
    const QJsonObject whole = bySource.at(1).toObject().value("quotes").toArray().at(0).toObject();
    // The coding is 9 long and source 2 has 9 characters: 9 * 100 / 9 = 100. Markup counted on one
    // side only would change the result.
    QCOMPARE(whole.value("source_percentage").toDouble(), 100.0);
    QVERIFY(whole.value("answer").toString().contains("bold"));
    // The coding past its answer's end keeps its own length for the percentages.
    QJsonObject past;
    for (const QJsonValue &quote : bySource.at(0).toObject().value("quotes").toArray()) {
        if (quote.toObject().value("motifId").toInt() == 3)
            past = quote.toObject();
    }
    // Gamma's coding from 1 to 5 counts as 4 although only "yz" is left of the answer. That is 4
    // of the source's 13 characters, about 30.8 percent, and 4 of the project's 22, about 18.2
    // percent.
    QCOMPARE(past.value("source_percentage").toDouble(), 4 * 100.0 / 13);
    QCOMPARE(past.value("global_percentage").toDouble(), 4 * 100.0 / 22);
    QVERIFY(QString(past.value("answer").toString()).contains("yz"));
    // The memo at 0 of length 0 carries the invalid answer's fields.
    const QJsonArray memos = array(_getMemosSortedBySourceJSON(project));
    const QJsonObject zero = memos.at(0).toObject().value("memos").toArray().at(1).toObject();
    // The memo's id is given out on storing, so it is copied from the result. The comparison
    // covers the whole object and would also fail on an additional field.
    const QJsonObject expected{{"answerId", -1},  {"questionId", -1},  {"sourceId", -1},
                               {"author", ""},    {"answer", ""},      {"timestamp", QJsonValue()},
                               {"isHtml", false}, {"memo", "at zero"}, {"memoId", zero["memoId"]}};
    QCOMPARE(zero, expected);
    // Source 3 has an entry of its own with an empty list, and is not left out.
    QCOMPARE(memos.at(2).toObject().value("memos").toArray().size(), 0);
}

void TestReportData::criteriaKeepQuestionsSourcesAndMemos()
{
    const QVariantMap byBob{{"level", 0},
                            {"value", "bob"},
                            {"operator", "="},
                            {"junctionOperator", " AND"},
                            {"property", "HA"}};
    const ProjectForReport all(TPJFile::instance(), {});
    const ProjectForReport bob(TPJFile::instance(), {byBob});
    const QJsonArray byCode = array(_getTextSortedByCodeJSON(bob));
    // Bob's two codings are both of Beta, one in each of the first two sources, so one group with
    // two quotes remains and the motifs coded by ann alone drop out.
    QCOMPARE(byCode.size(), 1);
    QCOMPARE(byCode.at(0).toObject().value("motifId").toInt(), 2);
    QCOMPARE(byCode.at(0).toObject().value("quotes").toArray().size(), 2);
    // The criteria filter codings, not the groups they stand in: both questions and all three
    // sources stay, even source 3 with nothing in it. The memos are unaffected, byte for byte.
    QCOMPARE(array(_getTextSortedByQuestionJSON(bob)).size(), 2);
    QCOMPARE(array(_getTextSortedBySourceJSON(bob)).size(), 3);
    QCOMPARE(_getMemosSortedBySourceJSON(bob), _getMemosSortedBySourceJSON(all));
}

void TestReportData::partialAnswerOfNonNumbers()
{
    const ProjectForReport project(TPJFile::instance(), {});
    // A start that isn't a number is read as 0, so the excerpt runs from 0 to 3 and holds "abc"
    // but not "abcd". An id that isn't a number gives the invalid answer with id -1.
    const QVariantMap excerpt = project.partialAnswer(1, 1, QStringLiteral("x"), 3);
    QCOMPARE(excerpt.value("answerId").toInt(), 11);
    QVERIFY(excerpt.value("answer").toString().contains("abc"));
    QVERIFY(!excerpt.value("answer").toString().contains("abcd"));
    QCOMPARE(project.partialAnswer("one", 1, 0, 3).value("answerId").toInt(), -1);
}

void TestReportData::textColor_data()
{
    QTest::addColumn<QVariant>("color");
    QTest::addColumn<QString>("expected");
    QTest::newRow("white") << QVariant(QColor(Qt::white)) << "#000000";
    QTest::newRow("black") << QVariant(QColor(Qt::black)) << "#ffffff";
    QTest::newRow("text") << QVariant(QStringLiteral("#ffffff")) << "#000000";
    // Text that names no colour gets the same white as black does.
    QTest::newRow("unreadable") << QVariant(QStringLiteral("no colour")) << "#ffffff";
    // Weighting green by 0.587 and blue by 0.114, 204 and 68 add up to 127.5, exactly half of 255,
    // and the text is still white. One more step of blue gives about 127.6 and turns it black, so
    // the two rows pin the comparison at the limit.
    QTest::newRow("v = 0.5") << QVariant(QColor(0, 204, 68)) << "#ffffff";
    QTest::newRow("just light") << QVariant(QColor(0, 204, 69)) << "#000000";
}

void TestReportData::textColor()
{
    QFETCH(QVariant, color);
    QFETCH(QString, expected);
    QCOMPARE(reportTextColor(color), expected);
}

void TestReportData::byteArrayPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1999") << QByteArray(1999, 'a');
    QTest::newRow("2000") << QByteArray(2000, 'b');
    QTest::newRow("2001") << QByteArray(2001, 'c');
    // The euro sign takes three bytes, at offsets 1999 to 2001, so a cut after 2000 bytes would
    // fall inside it.
    QTest::newRow("character across 2000")
        << QByteArray(1999, 'd') + QString(QChar(0x20AC)).toUtf8() + QByteArray(2500, 'e');
    // 3000 characters of three bytes make 9000 bytes, followed by ten of two bytes. Neither 2000
    // nor 4000 is a multiple of three, so cuts at those offsets would split a character.
    QTest::newRow("characters across every piece")
        << QString(3000, QChar(0x20AC)).toUtf8() + QString(10, QChar(0xE9)).toUtf8();
}

void TestReportData::byteArrayPieces()
{
    QFETCH(QByteArray, bytes);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    // Set before anything is written, because in Qt 5 a text stream otherwise encodes with the
    // locale's codec and the bytes could differ.
    stream.setCodec("UTF-8");
    writeByteArray(stream, bytes);
    // The stream keeps text in a buffer of its own; without the flush the comparison could miss
    // the end.
    stream.flush();
    QCOMPARE(buffer.data(), bytes);
}

void TestReportData::dataFileReadsBack()
{
    // Quotes, a backslash, a line feed and U+2028 each need care in a JavaScript string; older
    // engines take U+2028 for the end of a line there. Reading the author back unchanged proves
    // the escaping.
    const QString author = QStringLiteral("A \"q\" \\ b\nc") + QChar(0x2028) + QStringLiteral("d");
    FileManipulationCommand::setCurrentAuthor(author);
    const QString folder = newFolder();
    m_viewed.clear();
    QVERIFY(write(folder));
    QCOMPARE(m_viewed, QStringList{folder + "/report.html"});
    for (const char *copy : {"report.html", "tessaro_logo.png", "data/tessaro_logo.png",
                             "data/js/tessaro_logo.png", "data/js/app.js", "data/css/report.css"})
        QVERIFY2(QFile::exists(folder + "/" + copy), copy);

    const QJsonObject result = runDataFile(folder + "/data/js/data.js");
    const QStringList names = {"generateHierarchyViews",
                               "generateOverlapViews",
                               "motifs",
                               "sources",
                               "criteria",
                               "metadataKeys",
                               "highlightsCoverageByAuthor",
                               "highlightsCoverageByMotif",
                               "highlightsCoverageByMotifAndAuthor",
                               "questions",
                               "motifsWithOverlaps",
                               "motifsWithHierarchy",
                               "textSortedByCode",
                               "textSortedBySource",
                               "textSortedByQuestion",
                               "textSortedByCodeSummary",
                               "memosSortedBySource",
                               "reportTimestamp",
                               "reportAuthor",
                               "reportFile"};
    // The order counts as well as the names, so a statement that is added, dropped or moved in the
    // data file shows here.
    QCOMPARE(result.value("names").toVariant().toStringList(), names);
    const QJsonObject values = result.value("values").toObject();
    QCOMPARE(values.value("reportAuthor").toString(), author);
    QCOMPARE(values.value("reportFile").toString(), TPJFile::instance()->fileName());
    QCOMPARE(values.value("generateHierarchyViews").toInt(), 1);
    QCOMPARE(values.value("generateOverlapViews").toInt(), 0);
    QCOMPARE(values.value("criteria").toArray(), QJsonArray());

    const QJsonArray motifs = values.value("motifs").toArray();
    QCOMPARE(motifs.size(), 3);
    QCOMPARE(motifs.at(0).toObject().value("textColor").toString(), QStringLiteral("#000000"));
    QCOMPARE(motifs.at(1).toObject().value("textColor").toString(), QStringLiteral("#ffffff"));
    QCOMPARE(motifs.at(0).toObject().value("color").toString(), QStringLiteral("#ffffff"));
    const QJsonArray sources = values.value("sources").toArray();
    QCOMPARE(sources.size(), 3);
    // Pairs of codings and characters: source 1 has three codings over 10 + 3 characters, source 2
    // one over 9, and source 3 none.
    const QList<QPair<int, int>> counts = {{3, 13}, {1, 9}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject source = sources.at(i).toObject();
        QCOMPARE(source.value("highlightsCount").toInt(), counts.at(i).first);
        QCOMPARE(source.value("length").toInt(), counts.at(i).second);
        QVERIFY(source.value("metadata").isArray());
    }
    // The text sections are written as their builders return them.
    const ProjectForReport project(TPJFile::instance(), {});
    for (const auto &section : sections(project))
        QCOMPARE(values.value(section.first).toArray(), array(section.second));
    // The author is shared by the whole process, and the next test expects reportAuthor to be an
    // empty string.
    FileManipulationCommand::setCurrentAuthor(QString());
}

void TestReportData::dataFileStatements()
{
    const QString folder = newFolder();
    QVERIFY(write(folder));
    const QString text = QString::fromUtf8(readFile(folder + "/data/js/data.js"));
    QVERIFY(text.startsWith("var generateHierarchyViews = 1\nvar generateOverlapViews = 0\n"
                            "\nvar motifs = [\n    {\n"));
    QVERIFY(text.contains("\n]\n\n\nvar sources = [\n"));
    // An empty list is still written as a statement, with its brackets on two lines, so the page's
    // scripts find the variable defined.
    QVERIFY(text.contains("\nvar criteria = [\n]\n\n\nvar metadataKeys = [\n]\n\n"));
    QVERIFY(text.contains("\n]\n\n\nvar textSortedByCode = [\n"));
    const QRegularExpression tail(
        "\n]\n\n\nvar reportTimestamp = \\d+;\n\nvar reportAuthor = \"\";\n\nvar reportFile = \"[^\"\n]*\";\n$");
    QVERIFY2(tail.match(text).hasMatch(), qPrintable(text.right(200)));
    // Only the last three statements end with a semicolon.
    QCOMPARE(text.count(";\n"), 3);
}

void TestReportData::failures()
{
    // The data folder blocked by a file: nothing is written.
    QString folder = newFolder();
    QVERIFY(blockDataFolder(folder));
    m_viewed.clear();
    QVERIFY(!write(folder));
    QVERIFY(!QFile::exists(folder + "/data/css"));
    QVERIFY(m_viewed.isEmpty());

    // The data file on a full disk.
    folder = newFolder();
    QVERIFY(putDataFileOnFullDisk(folder));
    QVERIFY(!write(folder));
    QVERIFY(m_viewed.isEmpty());

    // A folder in place of the last logo copy: the page is there, so the viewer opens.
    folder = newFolder();
    QVERIFY(QDir().mkpath(folder + "/data/js/tessaro_logo.png"));
    // The result is false as soon as one copy fails, even though the page and the data file are
    // complete. Callers can't conclude from false that no viewer was opened.
    QVERIFY(!write(folder));
    QCOMPARE(m_viewed, QStringList{folder + "/report.html"});
    QVERIFY(QFile::exists(folder + "/data/js/data.js"));

    // A folder in place of the page: no viewer.
    m_viewed.clear();
    folder = newFolder();
    QVERIFY(QDir().mkpath(folder + "/report.html"));
    QVERIFY(!write(folder));
    QVERIFY(m_viewed.isEmpty());
    // The logo in data is missing because the failed copy of the page ends the writing before that
    // logo's turn.
    QVERIFY(!QFile::exists(folder + "/data/tessaro_logo.png"));
}

void TestReportData::protectedProject()
{
    const QByteArray digest = QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex();
    QVERIFY(openFixture(m_dir.filePath("protected.tpj"), digest));
    // The service holds the answers' ciphertext; the snapshot counts and cuts the clear text.
    TPJFile *session = TPJFile::instance();
    // While the digest is set, the session gives out the answers in clear text, which the snapshot
    // below depends on.
    QVERIFY(session->answers(1).value(0).toMap().value("answer").toString().contains("abcdefghij"));
    const ProjectForReport project(session, {});
    QCOMPARE(project.totalLength, 22);
    for (const auto &section : sections(project)) {
        const QString golden = QStringLiteral(GOLDEN_DIR "/%1.json").arg(section.first);
        // Compared with the same golden files as the unprotected project, so encryption must not
        // change a length, an excerpt or a percentage.
        QCOMPARE(withoutStamps(section.second), withoutStamps(readFile(golden)));
    }
    session->setPasswordHash(QByteArray());
    // Without the digest the text can't be read any more, which proves that it was stored
    // encrypted and that the checks above did not pass on plain answers.
    QVERIFY(!session->answers(1).value(0).toMap().value("answer").toString().contains("abcdefghij"));
}

void TestReportData::emptyProject()
{
    QTemporaryDir dir;
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.questions = 0;
    const QJsonObject info = generateTestProject(dir.filePath("empty.tpj"), size);
    QVERIFY(TPJFile::instance()->openProject(info, false, QString(), false, true));
    settle();
    const ProjectForReport project(TPJFile::instance(), {});
    QCOMPARE(project.totalLength, 0);
    QVERIFY(project.lengthBySource.isEmpty() && project.memosBySource.isEmpty());
    // With no data, each section is still a valid empty array with the brackets on separate lines
    // and a line end, as the data file needs it.
    for (const auto &section : sections(project))
        QCOMPARE(section.second, QByteArray("[\n]\n"));
}

QTEST_MAIN(TestReportData)
#include "tst_reportdata.moc"
