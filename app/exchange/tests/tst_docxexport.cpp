// The Word export of sources against the real local service: the generated text and comments of
// a fixture project compared with golden parts, every part checked by xmllint, the packages read
// back by python-docx, the per-source file names and GUIDs, and failed writes.

#include "apphelper.h"
#include "commandfixture.h"
#include "docxsourceexporter.h"
#include "undomanager.h"
#include "urlrecorder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QtGui/private/qzipreader_p.h>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

const QStringList packageParts = {"_rels/",
                                  "docProps/",
                                  "word/",
                                  "word/_rels/",
                                  "[Content_Types].xml",
                                  "word/_rels/document.xml.rels",
                                  "word/styles.xml",
                                  "word/settings.xml",
                                  "word/fontTable.xml",
                                  "_rels/.rels",
                                  "docProps/app.xml",
                                  "docProps/core.xml",
                                  "docProps/custom.xml",
                                  "word/comments.xml",
                                  "word/document.xml"};

struct FixtureCoding
{
    int motifId;
    int start;
    int end;
    QString author;
};

struct FixtureSource
{
    int id;
    QString title;
    // The stored markup of the answer to the first question; null for none.
    QString answer;
    QList<FixtureCoding> codings;
};

QString wrapped(const QString &text)
{
    return QStringLiteral("<body style=\"white-space: pre-wrap;\">\n%1\n</body>").arg(text);
}

// The sources of the fixture project, one per case of the export.
QList<FixtureSource> fixtureSources()
{
    const QString ann = QStringLiteral("ann");
    const QString bob = QStringLiteral("bob");
    return {
        {1, "Overlap", "abcdefghijklmnopqrst", {{1, 0, 10, ann}, {2, 5, 15, bob}}},
        {2, "Whole", "whole text", {{1, 0, 10, ann}}},
        {3, "Adjacent", "aaaabbbb", {{1, 0, 4, ann}, {3, 4, 8, bob}}},
        {4, "One", "x", {}},
        {5, "Last", "abcd", {{1, 0, 3, ann}, {3, 1, 2, ann}}},
        {6, "Tab", "a\tb", {}},
        {7, "Lines", "one\ntwo", {{1, 2, 5, bob}}},
        {8, "x <b>y</b>", "<p><b>bold</b> <i>it<u>al</u></i> plain</p>", {}},
        {9, "x <B>y</B>", wrapped("a &lt;b&gt;c"), {}},
        {10, "x <b>", "after", {{2, 0, 5, ann}}},
        {11, "   ", "", {}},
        {12, "../x/y", QString(), {}},
    };
}

// The part with the dates of its comments masked: the service stamps codings as it stores them.
QString withoutDates(const QByteArray &part)
{
    static const QRegularExpression date(QStringLiteral(" w:date=\"[^\"]*\""));
    return QString::fromUtf8(part).replace(date, QStringLiteral(" w:date=\"...\""));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program to its end; its standard output, and its exit code in `code`.
QByteArray run(const QString &program, const QStringList &arguments, int *code,
               const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// The values of an XPath over one part, by xmllint.
QStringList xpath(const QString &part, const QString &expression)
{
    int code = 0;
    const QString out = QString::fromUtf8(
        run(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, part}, &code));
    QStringList values;
    static const QRegularExpression attribute(QStringLiteral("=\"([^\"]*)\""));
    auto matches = attribute.globalMatch(out);
    while (matches.hasNext())
        values.append(matches.next().captured(1));
    return values;
}

QString localName(const QString &name)
{
    return QStringLiteral("//*[local-name()='%1']").arg(name);
}

} // namespace

class TestDocxExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fixtureMatchesGolden();
    void partsAreWellFormedAndAnchorsPair();
    void pythonDocxReadsEveryAnswer();
    void commentDates();
    void tokensAndEscaping_data();
    void tokensAndEscaping();
    void separateFilesByTitle();
    void separateFilesByGuid();
    void failuresKeepWhatIsThere();
    void longTitlesFitTheNameLimit_data();
    void longTitlesFitTheNameLimit();
    void failedSourcesAreNamed();

private:
    // Unpacks the package into a folder of its own; the folder.
    QString unpack(const QString &package);

    QTemporaryDir m_dir;
    UndoManager *m_undo = nullptr;
    AppHelper *m_helper = nullptr;
    UrlRecorder m_opened;
    QString m_fixture;
    QString m_unpacked;
};

void TestDocxExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    m_undo = new UndoManager(session, this);
    m_helper = new AppHelper(m_undo, session, this);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "openUrl");
    QVERIFY(openFreshProject(m_dir, QStringLiteral("fixture.tpj"), 0, 1));

    QVERIFY(session->saveQuestion(Question(1, QStringLiteral("What & why?"), 1), false) > 0);
    QVERIFY(session->saveQuestion(Question(2, QString(), 2), false) > 0);
    const QDateTime stamp = QDateTime::currentDateTime();
    session->saveMotif(Motif(1, -1, Qt::red, "Alpha", QString(), stamp, "ann", 10, 10));
    session->saveMotif(Motif(2, -1, Qt::blue, "&<>\"", QString(), stamp, "ann", 90, 10));
    session->saveMotif(Motif(3, -1, Qt::green, "x <b>", QString(), stamp, "ann", 170, 10));
    QList<Highlight> codings;
    for (const FixtureSource &source : fixtureSources()) {
        session->saveSource(Source(source.id, source.title, QString(), "ann", stamp));
        if (!source.answer.isNull())
            session->saveAnswer(
                QuestionAnswer(100 + source.id, 1, source.id, "ann", source.answer, stamp));
        for (const FixtureCoding &coding : source.codings) {
            codings.append(
                ::coding(coding.motifId, source.id, 1, coding.start, coding.end, coding.author));
        }
    }
    // A second answer of the first source: the other sources have none to the second question.
    session->saveAnswer(QuestionAnswer(200, 2, 1, "ann", "second", stamp));
    storeCodings(codings);
    settle();
    QTRY_COMPARE(session->getSourceModel()->rowCount(), fixtureSources().size());
    int answers = 1;
    for (const FixtureSource &source : fixtureSources())
        answers += source.answer.isNull() ? 0 : 1;
    QTRY_COMPARE(session->getQuestionAnswerModel()->rowCount(), answers);
    QTRY_COMPARE(session->getMotifModel()->rowCount(), 3);
    QTRY_COMPARE(session->getQuestionModel()->rowCount(), 2);

    QDir().mkpath(QStringLiteral(FIXTURE_DIR));
    m_fixture = QStringLiteral(FIXTURE_DIR "/fixture.docx");
    QFile::remove(m_fixture);
    QVERIFY(m_helper->exportDocx(QUrl::fromLocalFile(QStringLiteral(FIXTURE_DIR "/fixture"))));
    QCOMPARE(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(m_fixture)});
    m_unpacked = unpack(m_fixture);
    QVERIFY(!m_unpacked.isEmpty());
}

void TestDocxExport::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    TPJFile::instance()->closeAndReset();
}

QString TestDocxExport::unpack(const QString &package)
{
    static int count = 0;
    const QString folder = m_dir.filePath(QStringLiteral("unpacked%1").arg(++count));
    QZipReader reader(package);
    if (!reader.isReadable() || !reader.extractAll(folder))
        return QString();
    return folder;
}

// The generated parts of the fixture, byte for byte, and the package's entries in their order.
// With TESSARO_UPDATE_GOLDEN set the golden parts are written instead.
void TestDocxExport::fixtureMatchesGolden()
{
    QZipReader reader(m_fixture);
    QStringList names;
    for (const QZipReader::FileInfo &entry : reader.fileInfoList())
        names.append(entry.filePath + (entry.isDir ? QStringLiteral("/") : QString()));
    QCOMPARE(names, packageParts);
    for (const QString &part : {QStringLiteral("document.xml"), QStringLiteral("comments.xml")}) {
        const QString generated = withoutDates(reader.fileData(QStringLiteral("word/") + part));
        const QString golden = QStringLiteral(GOLDEN_DIR "/fixture-") + part;
        if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN"))
            QVERIFY(writeFile(golden, generated.toUtf8()));
        QCOMPARE(generated, QString::fromUtf8(readFile(golden)));
    }
    // Each comment's date is its coding's time stamp in UTC.
    const QString comments = QString::fromUtf8(reader.fileData(QStringLiteral("word/comments.xml")));
    for (const Highlight &coding : TPJFile::instance()->dataHelper().findAll<Highlight>()) {
        QVERIFY(coding.timestamp().isValid());
        QVERIFY2(comments.contains(QStringLiteral("<w:comment w:id=\"%1\" w:author=\"%2: ")
                                       .arg(coding.getId())
                                       .arg(coding.motifId())),
                 qPrintable(QString::number(coding.getId())));
        const QString date = coding.timestamp().toUTC().toString(Qt::ISODate);
        QVERIFY2(comments.contains(QStringLiteral("\" w:date=\"%1\"").arg(date)), qPrintable(date));
    }
    // The template parts are the resources as they stand.
    QCOMPARE(reader.fileData(QStringLiteral("word/styles.xml")),
             readFile(QStringLiteral(":/docx/BASE/word/styles.xml")));
}

void TestDocxExport::partsAreWellFormedAndAnchorsPair()
{
    for (const QString &part : packageParts) {
        if (part.endsWith(QLatin1Char('/')))
            continue;
        int code = 0;
        run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), m_unpacked + '/' + part}, &code);
        QVERIFY2(code == 0, qPrintable(part));
    }
    const QString document = m_unpacked + QStringLiteral("/word/document.xml");
    const QString comments = m_unpacked + QStringLiteral("/word/comments.xml");

    // One comment per coding, with the coding's id, reading "title by author".
    QList<int> codingIds;
    QStringList texts;
    for (const Highlight &coding : TPJFile::instance()->dataHelper().findAll<Highlight>()) {
        codingIds.append(coding.getId());
        texts.append(TPJFile::instance()->motif(coding.motifId()).title() + " by "
                     + coding.author());
    }
    std::sort(codingIds.begin(), codingIds.end());
    texts.sort();
    auto ids = [](const QStringList &values) {
        QList<int> numbers;
        for (const QString &value : values)
            numbers.append(value.toInt());
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    QCOMPARE(ids(xpath(comments, localName("comment") + "/@*[local-name()='id']")), codingIds);
    QCOMPARE(ids(xpath(document, localName("commentRangeStart") + "/@*[local-name()='id']")),
             codingIds);
    QCOMPARE(ids(xpath(document, localName("commentRangeEnd") + "/@*[local-name()='id']")),
             codingIds);
    QCOMPARE(ids(xpath(document, localName("commentReference") + "/@*[local-name()='id']")),
             codingIds);
    int code = 0;
    QStringList commentTexts;
    for (int index = 1; index <= codingIds.size(); ++index) {
        const QByteArray text = run(QStringLiteral("xmllint"),
                                    {QStringLiteral("--xpath"),
                                     QStringLiteral("string((%1)[%2]//*[local-name()='t'])")
                                         .arg(localName("comment"))
                                         .arg(index),
                                     comments},
                                    &code);
        commentTexts.append(QString::fromUtf8(text).trimmed());
    }
    commentTexts.sort();
    QCOMPARE(commentTexts, texts);

    // Every start lies before its end in the paragraph.
    const QString text = QString::fromUtf8(readFile(document));
    for (int id : codingIds) {
        const int start = text.indexOf(QStringLiteral("<w:commentRangeStart w:id=\"%1\"/>").arg(id));
        const int end = text.indexOf(QStringLiteral("<w:commentRangeEnd w:id=\"%1\"/>").arg(id));
        QVERIFY(start >= 0 && start < end);
    }
}

// python-docx opens the package and reads, paragraph by paragraph, the title and question
// headings and each answer's text (a line feed read back from its line-break run, a tab gone).
void TestDocxExport::pythonDocxReadsEveryAnswer()
{
    const QByteArray script
        = "import docx, json, sys\n"
          "document = docx.Document(sys.argv[1])\n"
          "print(json.dumps([[p.style.style_id, p.text] for p in document.paragraphs]))\n";
    int code = 0;
    const QByteArray out = run(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"), script, m_fixture}, &code);
    QCOMPARE(code, 0);
    QJsonArray expected;
    const QString noAnswer = QStringLiteral("-- NO ANSWER --");
    for (const FixtureSource &source : fixtureSources()) {
        expected.append(
            QJsonArray{"Heading1", QString(source.title)
                                       .remove(QRegularExpression(QStringLiteral("</?[biu]>")))});
        if (source.answer.isNull()) {
            expected.append(QJsonArray{"Normal", noAnswer});
        } else {
            expected.append(QJsonArray{"Heading2", "What & why?"});
            const QString text
                = QuestionAnswer(1, 1, 1, "ann", source.answer, QDateTime()).textAnswer();
            expected.append(
                QJsonArray{"Normal", text.isEmpty() ? noAnswer : QString(text).remove('\t')});
        }
        expected.append(QJsonArray{"Normal", source.id == 1 ? QStringLiteral("second") : noAnswer});
    }
    QCOMPARE(QJsonDocument::fromJson(out).array(), expected);
}

// A time stamp with an offset is written in UTC; a coding without one gets no date.
void TestDocxExport::commentDates()
{
    DocxSourceExporter exporter(nullptr);
    Highlight stamped = coding(4, 1, 1, 0, 2, QStringLiteral("ann"));
    stamped.setHighlightId(21);
    stamped.setTimestamp(QDateTime(QDate(2024, 3, 1), QTime(1, 30, 5), Qt::OffsetFromUTC, 7200));
    exporter.writeHighlightComment(stamped);
    Highlight unstamped = stamped;
    unstamped.detach();
    unstamped.setHighlightId(22);
    unstamped.setTimestamp(QDateTime());
    exporter.writeHighlightComment(unstamped);
    const QByteArray rest
        = " w:initials=\"\"><w:p><w:pPr><w:pStyle w:val=\"CommentText\"/></w:pPr>"
          "<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr>"
          "<w:annotationRef/></w:r><w:r><w:t> by ann</w:t></w:r></w:p></w:comment>";
    QCOMPARE(exporter.commentsXml(),
             "<w:comment w:id=\"21\" w:author=\"4: \" w:date=\"2024-02-29T23:30:05Z\"" + rest
                 + "<w:comment w:id=\"22\" w:author=\"4: \"" + rest);
}

void TestDocxExport::tokensAndEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("runs");

    const QByteArray bold = "<w:rPr><w:b/></w:rPr>";
    const QByteArray italic = "<w:rPr><w:i/></w:rPr>";
    const QByteArray underline = "<w:u w:val=\"single\"/>";
    auto textRun = [](const QByteArray &properties, const QByteArray &text) {
        return "<w:r>" + properties + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
    };
    QTest::addRow("bold word") << "one <b>two</b>"
                               << textRun("", "one ") + textRun(bold, "two") + textRun("", "");
    QTest::addRow("capital tag is text") << "a <B>b" << textRun("", "a &lt;B&gt;b");
    QTest::addRow("all three in order")
        << "<u><i><b>x"
        << textRun("", "") + textRun("<w:rPr>" + underline + "</w:rPr>", "")
               + textRun("<w:rPr><w:i/>" + underline + "</w:rPr>", "")
               + textRun("<w:rPr><w:b/><w:i/>" + underline + "</w:rPr>", "x");
    QTest::addRow("line feed keeps the formatting")
        << "<i>a\nb"
        << textRun("", "") + textRun(italic, "a") + "<w:r>" + italic + "<w:br/></w:r>"
               + textRun(italic, "b");
    QTest::addRow("escapes and control characters")
        << QStringLiteral("&<>\"\t\r\x7f\u0085'") << textRun("", "&amp;&lt;&gt;&quot;'");
    QTest::addRow("closing tag without opening") << "</b>x" << textRun("", "") + textRun("", "x");
    QTest::addRow("characters XML forbids")
        << QStringLiteral("a\uFFFEb\uFFFF") + QChar(0xD800) + QStringLiteral("c") + QChar(0xDC00)
               + QString::fromUcs4(U"\U0001F600")
        << textRun("", "abc\xF0\x9F\x98\x80");
}

// A title's tokens as runs; formatting left open by one paragraph does not reach the next.
void TestDocxExport::tokensAndEscaping()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, runs);
    DocxSourceExporter exporter(nullptr);
    exporter.writeSourceHeader(Source(1, text, QString(), QString(), QDateTime()));
    exporter.writeSourceHeader(
        Source(2, QStringLiteral("plain"), QString(), QString(), QDateTime()));
    const QByteArray heading = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";
    QCOMPARE(exporter.documentXml(),
             heading + runs + "</w:p>" + heading
                 + "<w:r><w:t xml:space=\"preserve\">plain</w:t></w:r></w:p>");
}

// One file per source named by id and title: a blank title gives "Untitled", a title with
// separators and leading dots stays inside the folder; the folder is made when missing.
void TestDocxExport::separateFilesByTitle()
{
    const QString folder = m_dir.filePath(QStringLiteral("by title/new"));
    m_opened.urls.clear();
    QVERIFY(m_helper->exportDocxWithSeparateSources(QUrl::fromLocalFile(folder)));
    QCOMPARE(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList expected;
    for (const FixtureSource &source : fixtureSources())
        expected.append(DocxSourceExporter::separateFileName(source.id, source.title));
    expected.sort();
    QCOMPARE(files, expected);
    QVERIFY(files.contains(QStringLiteral("7_Lines.docx")));
    QVERIFY(files.contains(QStringLiteral("11_Untitled.docx")));
    QVERIFY(files.contains(QStringLiteral("12____x_y.docx")));

    // Each package holds its one source, with its heading.
    const QString unpacked = unpack(QDir(folder).filePath(QStringLiteral("7_Lines.docx")));
    const QString document = QString::fromUtf8(readFile(unpacked + "/word/document.xml"));
    QCOMPARE(document.count(QStringLiteral("w:val=\"Heading1\"")), 1);
    QVERIFY(document.contains(QStringLiteral(">Lines<")));
}

// Named by GUIDs without headings, as the exchange export asks: the GUIDs are those stored in
// the session's source rows, kept for the next export; the shared invalid source gets none.
void TestDocxExport::separateFilesByGuid()
{
    TPJFile *session = TPJFile::instance();
    // A GUID given before the export, while a copy of the list is held, is kept when the export
    // stores the others.
    const QUuid first = session->ensureSourceExportGuid(1);
    QVERIFY(!first.isNull());
    QCOMPARE(session->sourceRef(1).exportGuid(), first);
    const QList<Source> held = session->getSourceModel()->items();
    const QString folder = m_dir.filePath(QStringLiteral("by guid"));
    m_opened.urls.clear();
    QVERIFY(
        m_helper->exportDocxWithSeparateSources(QUrl::fromLocalFile(folder), false, true, false));
    QVERIFY(m_opened.urls.isEmpty());
    QStringList expected;
    for (const FixtureSource &source : fixtureSources()) {
        const QUuid guid = session->sourceRef(source.id).exportGuid();
        QVERIFY(!guid.isNull());
        expected.append(guid.toString(QUuid::WithoutBraces) + QStringLiteral(".docx"));
    }
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files), expected);
    QCOMPARE(session->sourceRef(1).exportGuid(), first);
    QVERIFY(session->sourceRef(99).exportGuid().isNull());
    QVERIFY(session->sourceRef(-1).exportGuid().isNull());
    QVERIFY(session->ensureSourceExportGuid(99).isNull());
    // The next export finds the same GUIDs.
    const QString again = m_dir.filePath(QStringLiteral("by guid again"));
    QVERIFY(m_helper->exportDocxWithSeparateSources(QUrl::fromLocalFile(again), false, true, false));
    QCOMPARE(QDir(again).entryList(QDir::Files), expected);
    const QString unpacked = unpack(QDir(folder).filePath(expected.first()));
    QVERIFY(!readFile(unpacked + "/word/document.xml").contains("Heading1"));
    QCOMPARE(held.size(), fixtureSources().size());
}

// A folder, a path under a regular file and a write that fails: false, and an existing file
// keeps its bytes. A suffix in capital letters is kept.
void TestDocxExport::failuresKeepWhatIsThere()
{
    m_opened.urls.clear();
    QVERIFY(!m_helper->exportDocx(QUrl::fromLocalFile(m_dir.path())));
    const QString regular = m_dir.filePath(QStringLiteral("regular"));
    QVERIFY(writeFile(regular, "a file"));
    QVERIFY(!m_helper->exportDocx(QUrl::fromLocalFile(regular + QStringLiteral("/inside"))));
    QVERIFY(!m_helper->exportDocxWithSeparateSources(QUrl::fromLocalFile(regular + "/folder")));
    QVERIFY(m_opened.urls.isEmpty());

    const QString upper = m_dir.filePath(QStringLiteral("report.DOCX"));
    QVERIFY(m_helper->exportDocx(QUrl::fromLocalFile(upper)));
    QVERIFY(QFileInfo(upper).isFile());
    QVERIFY(!QFileInfo::exists(upper + QStringLiteral(".docx")));

    // Writes beyond one kilobyte fail, as on a full disk.
    const QString existing = m_dir.filePath(QStringLiteral("existing.docx"));
    const QByteArray old = "the document that was there";
    QVERIFY(writeFile(existing, old));
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool exported = m_helper->exportDocx(QUrl::fromLocalFile(existing));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!exported);
    QCOMPARE(readFile(existing), old);
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("existing.docx*")}, QDir::Files),
             QStringList{QStringLiteral("existing.docx")});
}

void TestDocxExport::longTitlesFitTheNameLimit_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("kept");
    QTest::addRow("300 ASCII characters") << QString(300, QLatin1Char('a')) << 248;
    QTest::addRow("100 CJK characters") << QString(100, QChar(0x6F22)) << 82;
    QTest::addRow("100 characters outside the BMP")
        << QString::fromUcs4(U"\U0001F600").repeated(100) << 2 * 62;
    QTest::addRow("short title") << QStringLiteral("short") << 5;
}

// A title too long for a file name is cut, whole characters only, so that the name with its id
// prefix fits the file system's limit in bytes; the file can be made.
void TestDocxExport::longTitlesFitTheNameLimit()
{
    QFETCH(QString, title);
    QFETCH(int, kept);
    const QString name = DocxSourceExporter::separateFileName(7, title);
    QCOMPARE(name, QStringLiteral("7_") + title.left(kept) + QStringLiteral(".docx"));
    QVERIFY(QFile::encodeName(name).size() <= 255);
    QVERIFY(writeFile(m_dir.filePath(name), "x"));
}

// A source whose package cannot be written is named; the others are written.
void TestDocxExport::failedSourcesAreNamed()
{
    const QString folder = m_dir.filePath(QStringLiteral("named failures"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/4_One.docx")));
    QVERIFY(!m_helper->exportDocxWithSeparateSources(QUrl::fromLocalFile(folder), false));
    QCOMPARE(m_helper->exportFailures(), QStringList{QStringLiteral("One")});
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), fixtureSources().size() - 1);
    QVERIFY(m_helper->exportDocxWithSeparateSources(QUrl::fromLocalFile(m_dir.filePath(
                                                        QStringLiteral("no failures"))),
                                                    false));
    QVERIFY(m_helper->exportFailures().isEmpty());
}

QTEST_MAIN(TestDocxExport)
#include "tst_docxexport.moc"
