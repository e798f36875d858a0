// Hostile files that once crashed or held the application for minutes: DOCX packages whose parts
// lie about their sizes or repeat a formatting element without end, answers nested hundreds of
// thousands of levels deep, and a REFI-QDA archive carrying such a package. Each case runs in a
// child process of this test under a memory limit and a time limit; the inputs are written by
// the test.

#include "datahelper.h"
#include "docxtextextractor.h"
#include "qdpximporter.h"
#include "questionanswer.h"
#include "rawzip.h"
#include "tpjfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/resource.h>

namespace {

// One GiB of address space, which main() sets for the child alone. The cast comes before the shift
// so that the arithmetic is done in the type that setrlimit() takes.
constexpr rlim_t memoryLimit = rlim_t(1) << 30;
// The parent's wait in boundedWork() enforces this limit, so it covers the child's start-up as
// well as the work on the input.
constexpr int timeLimitMs = 5000;

QByteArray documentXml(const QByteArray &paragraphs)
{
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
           "wordprocessingml/2006/main\"><w:body>"
           + paragraphs + "</w:body></w:document>";
}

// A package whose main part declares 1,000 bytes and inflates to 2.2 GB.
QByteArray docxBomb()
{
    // 2,200 repeats of a 1 MiB block make 2,306,867,200 bytes, more than twice memoryLimit, so the
    // child cannot hold the inflated part whole.
    return rawzip::docxPackage(
        rawzip::repeatedEntry(QString(), QByteArray(1 << 20, '\0'), 2200, 1000));
}

// A short write counts as failure too. The file is closed when the function returns, so the input
// is complete on disk before the child starts.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable file gives the same empty array as an empty one; in the nested cases this shows up
// as an empty answer instead of "deep".
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the input of a case into the folder as "input".
bool writeInput(const QString &kind, const QDir &folder)
{
    // The name is a contract with runCase(), which looks for the same "input" in the folder it is
    // given.
    const QString input = folder.filePath(QStringLiteral("input"));
    if (kind == QLatin1String("docx bomb"))
        return writeFile(input, docxBomb());
    if (kind == QLatin1String("docx short")) {
        const QByteArray document = documentXml("<w:p><w:r><w:t>short</w:t></w:r></w:p>");
        // The package is well formed apart from the declared size, which is 100 bytes above the
        // real one.
        return writeFile(input, rawzip::docxPackage(rawzip::deflatedEntry(QString(), document,
                                                                          document.size() + 100)));
    }
    if (kind == QLatin1String("docx bold")) {
        // All 400,000 elements, 2.4 MB of them, sit in the properties of a single run, so the text
        // must come out with one <b>, not one for each element.
        const QByteArray document = documentXml("<w:p><w:r><w:rPr>"
                                                + QByteArray("<w:b/>").repeated(400000)
                                                + "</w:rPr><w:t>bold</w:t></w:r></w:p>");
        return writeFile(input, rawzip::docxPackage(rawzip::deflatedEntry(QString(), document)));
    }
    if (kind == QLatin1String("nested b"))
        return writeFile(input, "<p>" + QByteArray("<b>").repeated(400000) + "deep");
    if (kind == QLatin1String("nested div"))
        return writeFile(input, QByteArray("<div>").repeated(100000) + "deep");
    if (kind == QLatin1String("qdpx bomb")) {
        // The sound second source shows that one unreadable source does not fail the whole import:
        // the expected result is true, with a notice that names "Bomb" only.
        const QByteArray document
            = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"x\"><Sources>"
              "<TextSource guid=\"bbbbbbbb-0000-4000-8000-000000000001\" name=\"Bomb\""
              " plainTextPath=\"internal://bomb.docx\"/>"
              "<TextSource guid=\"bbbbbbbb-0000-4000-8000-000000000002\" name=\"Fine\">"
              "<PlainTextContent>fine</PlainTextContent></TextSource></Sources></Project>";
        return writeFile(input,
                         rawzip::archive({rawzip::deflatedEntry("project.qde", document),
                                          rawzip::deflatedEntry("sources/bomb.docx", docxBomb())}));
    }
    // An unknown kind fails the QVERIFY in boundedWork() before a child is started.
    return false;
}

// The child's side: reads the input of the case and prints what came of it.
QString runCase(const QString &kind, const QDir &folder)
{
    const QString input = folder.filePath(QStringLiteral("input"));
    if (kind.startsWith(QLatin1String("docx"))) {
        // The package as the import reads it: text, then the answer made of it.
        const QString docx = folder.filePath(QStringLiteral("input.docx"));
        QFile::rename(input, docx);
        const QString markup = DOCXTextExtractor(docx).extractText();
        QuestionAnswer answer;
        answer.setAnswer(markup);
        // The number of <b> tags in the markup goes before the bar and the plain text after it. A
        // package that yields nothing gives "0 | ", with the space at the end.
        return QStringLiteral("%1 | %2")
            .arg(markup.count(QStringLiteral("<b>")))
            .arg(answer.textAnswer().trimmed());
    }
    if (kind.startsWith(QLatin1String("nested"))) {
        const QuestionAnswer answer(1, 1, 1, QString(), QString::fromUtf8(readFile(input)),
                                    QDateTime());
        return answer.textAnswer().trimmed();
    }
    TPJFile *session = TPJFile::instance();
    session->init();
    // This text matches no expected value, so a missing service fails the case and the comparison
    // shows why.
    if (!session->dataHelper().connectToServer(false))
        return QStringLiteral("no service");
    QDPXImporter importer(QStringLiteral("importer"), 700, 525);
    const Message result = importer.importQDPX(input,
                                               QJsonObject{{"name", folder.filePath(QStringLiteral(
                                                                        "imported.tpj"))}});
    session->closeAndReset();
    // A successful import reports its notice and a failed one its error message, so either way the
    // parent's comparison shows the cause.
    return QStringLiteral("%1 | %2").arg(result.status ? QStringLiteral("true")
                                                       : QStringLiteral("false"),
                                         result.status ? importer.notice() : result.message);
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void boundedWork_data();
    void boundedWork();
    void wideMarkupStaysWhole_data();
    void wideMarkupStaysWhole();
};

// Each kind must be one that writeInput() knows, and its prefix picks the branch in runCase(). The
// expected text is compared exactly, including a space at its end.
void TestHostileFiles::boundedWork_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addRow("DOCX part declaring 1,000 bytes, inflating to 2.2 GB") << "docx bomb"
                                                                          << "0 | ";
    QTest::addRow("DOCX part declaring more than it holds") << "docx short"
                                                            << "0 | ";
    QTest::addRow("DOCX run holding 400,000 bold elements") << "docx bold"
                                                            << "1 | bold";
    QTest::addRow("answer nesting 400,000 b elements") << "nested b"
                                                       << "deep";
    QTest::addRow("answer nesting 100,000 div elements") << "nested div"
                                                         << "deep";
    QTest::addRow("REFI-QDA archive with the DOCX bomb as a source")
        << "qdpx bomb"
        << "true | Sources left without text: \"Bomb\" (its file could not be read).";
}

// Each case ends within the time limit, without crashing, inside the memory limit.
void TestHostileFiles::boundedWork()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeInput(kind, QDir(folder.path())));

    QProcess child;
    // Warnings on standard error stay out of the output that is searched for the result below.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // The program starts itself again; with its own name these make the four arguments that main()
    // checks for.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case"), kind, folder.path()});
    QElapsedTimer timer;
    timer.start();
    if (!child.waitForFinished(timeLimitMs)) {
        // The second wait lets the killed process end before QFAIL leaves the function and the
        // QProcess is destroyed.
        child.kill();
        child.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("still working after %1 ms").arg(timeLimitMs)));
    }
    // A child ended by a signal, such as the abort after an uncaught allocation failure, is not a
    // NormalExit. The message keeps the last 2,000 bytes of its standard error.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().right(2000).constData());
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // The last match is taken, so that anything printed to standard output before the result is
    // passed over.
    const int at = out.lastIndexOf(QStringLiteral("result: "));
    QVERIFY2(at >= 0, qPrintable(out));
    // 8 is the length of "result: ", and chopped(1) drops the newline that main() prints: "result:
    // 1 | bold" and its newline become "1 | bold".
    QCOMPARE(out.mid(at + 8).chopped(1), expected);
    qDebug() << kind << "took" << timer.elapsed() << "ms";
}

void TestHostileFiles::wideMarkupStaysWhole_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("text");
    // In HTML a new <p> closes the open one, so these are 2,000 siblings, not 2,000 levels.
    QTest::addRow("2,000 paragraphs without end tags")
        << QStringLiteral("<p>a").repeated(2000) << QStringLiteral("a\n").repeated(2000);
    QTest::addRow("500 lists of items without end tags")
        << QStringLiteral("<div><ul><li>x<li>y</ul></div>").repeated(500)
        << QStringLiteral("x\ny\n\n").repeated(500);
    // Cells and rows add no separator to the text; the one newline comes with the end of the
    // division.
    QTest::addRow("500 tables of cells without end tags")
        << QStringLiteral("<div><table><tr><td>a<td>b<tr><td>c</table>x</div>").repeated(500)
        << QStringLiteral("abcx\n").repeated(500);
    // Real nesting, but shallow enough to be kept whole: each of the 300 divisions adds its own
    // newline.
    QTest::addRow("300 nested divisions")
        << QStringLiteral("<div>").repeated(300) + QStringLiteral("x")
               + QStringLiteral("</div>").repeated(300)
        << QStringLiteral("x") + QStringLiteral("\n").repeated(300);
}

// Markup that is long and wide but not deep keeps every element: the depth that the parser
// reaches, not the number of tags, bounds it.
void TestHostileFiles::wideMarkupStaysWhole()
{
    QFETCH(QString, markup);
    QFETCH(QString, text);
    // The text is not trimmed here, unlike in runCase(), so the newlines at the end are part of
    // the check.
    QCOMPARE(QuestionAnswer(1, 1, 1, QString(), markup, QDateTime()).textAnswer(), text);
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--case") == 0) {
        // The child: within the memory limit, or ended by it.
        const rlimit limit{memoryLimit, memoryLimit};
        // The limit is set before QApplication exists, so Qt's own allocations count towards it.
        // With the soft and hard limits equal, an unprivileged process cannot raise it again.
        setrlimit(RLIMIT_AS, &limit);
        QApplication application(argc, argv);
        const QString result = runCase(QString::fromUtf8(argv[2]), QDir(QString::fromUtf8(argv[3])));
        std::printf("result: %s\n", result.toUtf8().constData());
        std::fflush(stdout);
        return 0;
    }
    QApplication application(argc, argv);
    TestHostileFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilefiles.moc"
