// The five CSV exports, written from a project stored through the local service and read back
// by a strict RFC 4180 reader, cell by cell.

#include "chatmodel.h"
#include "projectfixture.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Table = QList<QStringList>;

// Reads CSV text under RFC 4180 (records ended by a line feed, as the exports write them):
// fields separated by commas, quoted fields with doubled quotes and any other character inside;
// a quote inside an unquoted field or text after a closing quote is an error.
bool readCsv(const QString &text, Table *table, QString *error)
{
    // Rows of an earlier read must not remain. Empty text leaves the table empty and counts as
    // success.
    table->clear();
    QStringList record;
    QString field;
    int i = 0;
    const int n = text.size();
    // Each pass reads one field. The record is kept across passes and goes into the table only at
    // a line feed or at the end of the text.
    while (i < n) {
        field.clear();
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (true) {
                if (i >= n) {
                    *error = QStringLiteral("unterminated quoted field");
                    return false;
                }
                // A doubled quote stands for one quote and the field goes on; a single one closes
                // it. So "a ""b""" is read as a "b".
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
            // After the closing quote only a comma, a line feed or the end of the text may follow.
            if (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\n')) {
                *error = QStringLiteral("text after a closing quote at %1").arg(i);
                return false;
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\n')) {
                if (text.at(i) == QLatin1Char('"')) {
                    *error = QStringLiteral("quote in an unquoted field at %1").arg(i);
                    return false;
                }
                field += text.at(i++);
            }
        }
        record.append(field);
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            // For a,b, and a line feed, the comma after b is the last character of its record, so
            // an empty third field is added and the record ends. Without this step, a comma at the
            // very end of the text would stop the loop with the record not yet stored.
            if (i == n || text.at(i) == QLatin1Char('\n')) {
                record.append(QString()); // the empty field after a final comma
            } else {
                continue;
            }
        }
        if (i < n && text.at(i) == QLatin1Char('\n'))
            ++i;
        table->append(record);
        record.clear();
    }
    return true;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds quotes, a comma, a line feed and a typographic apostrophe, 25 characters in all. The
// codings and the memo below cut their quotes out of it by position. In the exported cells the
// apostrophe is a plain one.
const QString answer1 = QStringLiteral("He said \"hi\", then\nleft\u2019s");

} // namespace

// Catches the folder that the export opens.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Called by its name, which initTestCase() passes as text, so it must stay a slot with this
    // name and one QUrl parameter.
    void open(const QUrl &url) { opened.append(url); }
};

// initTestCase() stores a project full of awkward texts, opens it and exports it once into
// m_folder. files() reads those files cell by cell, and the next two tests use them as the
// reference for further exports. A handler for file URLs records the folder that an export opens
// instead of showing it on the desktop. The slots run in declared order and depend on it, since
// the project stays open until refusals() closes it.
class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void files_data();
    void files();
    void secondExportReplacesTheFiles();
    void unwritableFile();
    // Closes the shared project, so tests that need it must stand above. noMetadataKeys() below
    // opens a project of its own.
    void refusals();
    void noMetadataKeys();

private:
    // Exports into a new folder; the folder path.
    QString exportInto(const QString &name, bool *result);

    QTemporaryDir m_dir;
    UrlCatcher m_catcher;
    // Folder of the first export. Its files must be unchanged at the end of each test that uses
    // them, because later ones compare with them.
    QString m_folder;
};

// The folder is created first, because an export into a missing one is refused. The path is
// returned even when the export fails; only *result tells the outcome.
QString TestCsvExport::exportInto(const QString &name, bool *result)
{
    const QString folder = m_dir.filePath(name);
    QDir().mkpath(folder);
    *result = TPJFile::instance()->exportAsCSV(folder);
    return folder;
}

void TestCsvExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to be in place before the first export, which already opens its folder.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");

    ProjectFixture project;
    project.question(1, QStringLiteral("Text"), 1);
    // The titles try the hard cases: a comma with quotes, a leading "=" that the export defuses
    // with an apostrophe in front, and two equal titles that must remain separate columns.
    project.source(1, QStringLiteral("Alpha, \"the\" first"));
    project.source(2, QStringLiteral("=SUM(A1)"), QStringLiteral("b\u2019c"));
    project.source(3, QStringLiteral("Twin"));
    project.source(4, QStringLiteral("Twin"));
    project.answer(1, 1, 1, answer1);
    project.answer(2, 2, 1, QStringLiteral("second text"));
    project.answer(3, 3, 1, QStringLiteral("twin one"));
    project.answer(4, 4, 1, QStringLiteral("twin two"));
    // The colour is given in upper case and expected in lower case; the form feed in the
    // description is expected as a line feed.
    project.motif(1, QStringLiteral("Quote \"m\""), -1, QStringLiteral("#A0B1C2"),
                  QStringLiteral("desc\fwith ff"), 12, 34);
    project.motif(2, QStringLiteral("Child\u2019s"), 1, QStringLiteral("#010203"),
                  QStringLiteral("line\nbreak"), 5, 6);
    project.motif(3, QStringLiteral("-minus"), -1, QStringLiteral("#ffffff"), QString(), 0, 0);
    // Motif 1 is in both groups, and the second name contains a comma itself. The cell joins the
    // names with a comma, giving "G1,G, 2".
    project.add("groups", {{"id", 1}, {"description", "G1"}});
    project.add("groups", {{"id", 2}, {"description", "G, 2"}});
    project.add("group_motifs", {{"id", 1}, {"groupId", 1}, {"motifId", 1}});
    project.add("group_motifs", {{"id", 2}, {"groupId", 2}, {"motifId", 1}});
    // The arguments are id, motif, source, question, start and length. Source 1 has codings 1 and
    // 2, of which only the first belongs to motif 1, so the Motifs file shows "1 of 2" there.
    // Source 2 has none and shows "0 of 0".
    project.coding(1, 1, 1, 1, 0, 7);
    // Starts at 8 and runs 17 characters to the end of answer1, so the end column reads 25. The
    // author begins with "@" and gets an apostrophe in the export, like the texts that begin with
    // "=", "+" or "-".
    project.coding(2, 2, 1, 1, 8, 17, QStringLiteral("@me"));
    project.coding(3, 1, 3, 1, 0, 4);
    project.coding(4, 2, 4, 1, 0, 4);
    // Start 3 and length 4 cut "said" out of answer1 for the quote column.
    project.add("memos", {{"id", 1},
                          {"sourceId", 1},
                          {"questionId", 1},
                          {"start", 3},
                          {"length", 4},
                          {"content", "memo, with \"quote\"\fand ff"},
                          {"author", "ann"},
                          {"timestamp", "2024-01-02T03:04:05Z"}});
    project.key(1, QStringLiteral("Colour"));
    project.key(2, QStringLiteral("+Region"));
    project.value(11, 1, QStringLiteral("red"));
    project.value(12, 1, QStringLiteral("blue"));
    project.value(21, 2, QStringLiteral("north"));
    // Source 1 has two values for the first key, which share one cell as "red,blue". Source 4 has
    // no link at all, so its cells stay empty.
    project.link(1, 1, 1, 11);
    project.link(2, 1, 1, 12);
    project.link(3, 3, 1, 11);
    project.link(4, 2, 2, 21);
    project.add("chat_messages", {{"id", 1},
                                  {"author", "ann"},
                                  {"message", "hello, \"you\"\nthere"},
                                  {"timestamp", "2024-03-04T05:06:07Z"}});
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("csv.tpj"))));
    // The chat may load after the project has opened. The export and files_data() both need the
    // message, and the latter takes the first item without a check.
    QTRY_COMPARE(TPJFile::instance()->getChatModel()->rowCount(), 1);

    bool ok = false;
    m_folder = exportInto(QStringLiteral("out"), &ok);
    QVERIFY(ok);
    // Exactly one URL: the folder is opened once, not once per file.
    QCOMPARE(m_catcher.opened, QList<QUrl>{QUrl::fromLocalFile(m_folder)});
}

void TestCsvExport::cleanupTestCase()
{
    // The catcher is a member of this object, so the handler must not outlive it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    TPJFile::instance()->closeAndReset();
}

void TestCsvExport::files_data()
{
    TPJFile *session = TPJFile::instance();
    // Times are formatted from the loaded objects rather than written out, so the expected cells
    // do not depend on the machine's time zone.
    const QString motif1Time = session->motif(1).timestamp().toString(Qt::TextDate);
    const QString motif2Time = session->motif(2).timestamp().toString(Qt::TextDate);
    const QString motif3Time = session->motif(3).timestamp().toString(Qt::TextDate);
    // Used for all four sources, so the rows hold only while the fixture gives each source the
    // same time.
    const QString sourceTime = session->source(1).timestamp().toString(Qt::TextDate);
    const QString chatTime = session->getChatModel()->items().first().timestamp().toString(
        Qt::ISODate);
    // An invalid time would format as empty text and could match an empty cell; these two checks
    // rule that out.
    QVERIFY(motif1Time.contains(QLatin1String("2024")));
    QVERIFY(chatTime.startsWith(QLatin1String("2024-03-04T")));

    QTest::addColumn<QString>("name");
    // The header is compared as raw bytes, because the reader would hide the quoting: the fixed
    // names stand bare, while names from the project are quoted.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<Table>("rows");

    // Each expected row ends with an empty cell, the one after the line's final comma. The cell
    // before it is the second key, for which source 1 has no value.
    QTest::addRow("Memos") << "Memos"
                           << QByteArray(
                                  "memoID, author, sourceID, sourceTitle, questionID, memo, quote,"
                                  "\"Colour\",\"'+Region\",\n")
                           << Table{{"1", "ann", "1", "Alpha, \"the\" first", "1",
                                     "memo, with \"quote\"\nand ff", "said", "red,blue", "", ""}};
    // Title and colour come from the coding's motif, the key columns from its source. The last
    // column but one stays empty, since only source 2 has a region and it has no coding.
    QTest::addRow("Quotes")
        << "Quotes"
        << QByteArray("highlightID, color, start, length, end, author, motifID, motifTitle, "
                      "sourceID, sourceTitle, questionID, quote,\"Colour\",\"'+Region\",\n")
        << Table{{"1", "#a0b1c2", "0", "7", "7", "ann", "1", "Quote \"m\"", "1",
                  "Alpha, \"the\" first", "1", "He said", "red,blue", "", ""},
                 {"2", "#010203", "8", "17", "25", "'@me", "2", "Child's", "1",
                  "Alpha, \"the\" first", "1", "\"hi\", then\nleft's", "red,blue", "", ""},
                 {"3", "#a0b1c2", "0", "4", "4", "ann", "1", "Quote \"m\"", "3", "Twin", "1",
                  "twin", "red", "", ""},
                 {"4", "#010203", "0", "4", "4", "ann", "2", "Child's", "4", "Twin", "1", "twin",
                  "", "", ""}};
    // Counted per source, so the two sources titled "Twin" differ.
    QTest::addRow("Motifs")
        << "Motifs"
        << QByteArray("motifID, parentMotifID, color, title, description, timestamp, author, "
                      "groups, x, y, quotes,\"Alpha, \"\"the\"\" first\",\"'=SUM(A1)\",\"Twin\","
                      "\"Twin\",\n")
        << Table{{"1", "-1", "#a0b1c2", "Quote \"m\"", "desc\nwith ff", motif1Time, "bob",
                  "G1,G, 2", "12", "34", "2", "1 of 2", "0 of 0", "1 of 1", "0 of 1", ""},
                 {"2", "1", "#010203", "Child's", "line\nbreak", motif2Time, "bob", "", "5", "6",
                  "2", "1 of 2", "0 of 0", "0 of 1", "1 of 1", ""},
                 {"3", "-1", "#ffffff", "'-minus", "", motif3Time, "bob", "", "0", "0", "0",
                  "0 of 2", "0 of 0", "0 of 1", "0 of 1", ""}};
    QTest::addRow("Sources")
        << "Sources"
        << QByteArray("sourceID, title, author, timestamp, answer,\"Colour\",\"'+Region\",\n")
        << Table{{"1", "Alpha, \"the\" first", "ann", sourceTime, "He said \"hi\", then\nleft's",
                  "red,blue", "", ""},
                 {"2", "'=SUM(A1)", "b'c", sourceTime, "second text", "", "north", ""},
                 {"3", "Twin", "ann", sourceTime, "twin one", "red", "", ""},
                 {"4", "Twin", "ann", sourceTime, "twin two", "", "", ""}};
    QTest::addRow("Chat") << "Chat" << QByteArray("author, message, timestamp,\n")
                          << Table{{"ann", "hello, \"you\"\nthere", chatTime, ""}};
}

void TestCsvExport::files()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, header);
    QFETCH(Table, rows);
    const QByteArray bytes = fileBytes(m_folder + QLatin1Char('/') + name + ".csv");
    // The files are UTF-8 without a byte order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.left(header.size()), header);
    Table table;
    QString error;
    // Only the part after the header is parsed, so the table holds data rows alone.
    QVERIFY2(readCsv(QString::fromUtf8(bytes.mid(header.size())), &table, &error),
             qPrintable(error));
    // Checked first, because the loop reads both tables at the same index.
    QCOMPARE(table.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(table.at(i), rows.at(i));
    // Numbers, colours and times stand unquoted; every line ends with a comma.
    QVERIFY(bytes.endsWith(",\n"));
}

void TestCsvExport::secondExportReplacesTheFiles()
{
    const QStringList names{"Memos", "Quotes", "Motifs", "Sources", "Chat"};
    QHash<QString, QByteArray> first;
    for (const QString &name : names) {
        const QString path = m_folder + QLatin1Char('/') + name + ".csv";
        first.insert(name, fileBytes(path));
        // Appending makes each file longer than its new content. An export that overwrote without
        // truncating would leave the tail behind. The QFile closes at the end of each pass, before
        // the export runs.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("left over from before, much longer than anything else\n");
    }
    QVERIFY(TPJFile::instance()->exportAsCSV(m_folder));
    for (const QString &name : names)
        QCOMPARE(fileBytes(m_folder + QLatin1Char('/') + name + ".csv"), first.value(name));
}

void TestCsvExport::unwritableFile()
{
    const QString folder = m_dir.filePath(QStringLiteral("blocked"));
    // A folder with the name of the file keeps that file from being opened for writing. mkpath()
    // creates the parent folder in the same call.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Quotes.csv")));
    m_catcher.opened.clear();
    QVERIFY(!TPJFile::instance()->exportAsCSV(folder));
    // One failed file makes the result false but does not stop the export: the other four are
    // complete, and the folder is still opened.
    for (const char *name : {"Memos", "Motifs", "Sources", "Chat"})
        QCOMPARE(fileBytes(folder + QLatin1Char('/') + name + ".csv"),
                 fileBytes(m_folder + QLatin1Char('/') + name + ".csv"));
    QVERIFY(QFileInfo(folder + QStringLiteral("/Quotes.csv")).isDir());
    QCOMPARE(m_catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

void TestCsvExport::refusals()
{
    TPJFile *session = TPJFile::instance();
    // Cleared once for both refusals; the check at the end covers them together.
    m_catcher.opened.clear();
    QVERIFY(!session->exportAsCSV(m_dir.filePath(QStringLiteral("missing"))));
    // The export does not create a missing folder.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing"))));

    session->close();
    // Starts as true, so the false checked below can only come from the export. The folder exists
    // this time, which leaves the closed project as the reason for the refusal.
    bool ok = true;
    const QString folder = exportInto(QStringLiteral("closed"), &ok);
    QVERIFY(!ok);
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    QVERIFY(m_catcher.opened.isEmpty());
}

void TestCsvExport::noMetadataKeys()
{
    ProjectFixture project;
    project.question(1, QStringLiteral("Text"), 1);
    project.source(1, QStringLiteral("Only"));
    project.answer(1, 1, 1, QStringLiteral("text"));
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("bare.tpj"))));
    bool ok = false;
    const QString folder = exportInto(QStringLiteral("bare"), &ok);
    QVERIFY(ok);
    // Without keys the header ends after the fixed columns, and without memos the file is the
    // header alone. Comparing the whole file checks both at once.
    QCOMPARE(fileBytes(folder + QStringLiteral("/Memos.csv")),
             QByteArray("memoID, author, sourceID, sourceTitle, questionID, memo, quote,\n"));
    QCOMPARE(fileBytes(folder + QStringLiteral("/Quotes.csv")),
             QByteArray("highlightID, color, start, length, end, author, motifID, motifTitle, "
                        "sourceID, sourceTitle, questionID, quote,\n"));
    // The column per source does not depend on metadata, so it remains although there is no motif
    // to count.
    QCOMPARE(fileBytes(folder + QStringLiteral("/Motifs.csv")),
             QByteArray("motifID, parentMotifID, color, title, description, timestamp, author, "
                        "groups, x, y, quotes,\"Only\",\n"));
    // Only the beginning is compared, because the rest of the row holds the source's time. It also
    // shows that ids stand bare while titles are quoted.
    QVERIFY(fileBytes(folder + QStringLiteral("/Sources.csv"))
                .startsWith("sourceID, title, author, timestamp, answer,\n1,\"Only\","));
}

// Two classes above have Q_OBJECT, so the moc code included below serves both the catcher and the
// test.
TESSARO_TEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
