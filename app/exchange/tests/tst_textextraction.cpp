// Reading sources' text from files: DOCX packages zipped here, RTF read into a text document,
// PDF files written by Qt and converted by pdftotext, and plain text files in their encodings.

#include "docxtextextractor.h"
#include "filetextextractor.h"
#include "pdftextextractor.h"
#include "questionanswer.h"
#include "rtfdocumentreader.h"
#include "rtftextextractor.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtGui/private/qzipwriter_p.h>
#include <QtTest>

namespace {

// The content type that marks a package's main part. overrideFor() puts it in an Override element,
// and the row that declares it through a Default element uses it directly.
const QString MainType = QStringLiteral(
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");

// The wrapper expected around extracted DOCX and RTF text. An empty body is still a non-empty
// string, so body(QString()) means a package that was read but held no text, while a plain
// QString() means that extraction gave nothing at all.
QString body(const QString &text)
{
    return QStringLiteral("<body style=\"white-space: pre-wrap;\">\n%1\n</body>").arg(text);
}

// The XML declaration is a parameter so that a row can put a DTD ahead of the root element. Only
// the second literal goes through arg(), so the prolog may hold any characters.
QByteArray contentTypes(const QString &mainDeclaration,
                        const QString &prolog = QStringLiteral(
                            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"))
{
    return (prolog
            + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                             "content-types\"><Default Extension=\"rels\" "
                             "ContentType=\"application/vnd.openxmlformats-package.relationships+"
                             "xml\"/>%1</Types>")
                  .arg(mainDeclaration))
        .toUtf8();
}

// Both values are filled in by one arg() call, so a percent sign in the part name could not be
// taken for the second placeholder.
QByteArray overrideFor(const QString &partName)
{
    return contentTypes(
        QStringLiteral("<Override PartName=\"%1\" ContentType=\"%2\"/>").arg(partName, MainType));
}

// A main part whose body holds `paragraphs` (WordprocessingML, prefix w).
QByteArray documentXml(const QString &paragraphs)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                          "wordprocessingml/2006/main\"><w:body>%1</w:body></w:document>")
        .arg(paragraphs)
        .toUtf8();
}

using Entries = QVector<QPair<QString, QByteArray>>;

// Writes the entries in the order given, under exactly the names given. Nothing is added, so a row
// can leave out a part or declare one that does not exist.
void writeZip(const QString &path, const Entries &entries)
{
    QZipWriter writer(path);
    // Even the very short parts used here are deflated, so reading them back goes through
    // decompression.
    writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
    for (const auto &entry : entries)
        writer.addFile(entry.first, entry.second);
    // Closing writes the central directory, without which the file is no complete zip. The
    // extractor opens the path right after this function returns.
    writer.close();
}

// QVERIFY returns from this helper only. If the file cannot be opened, the test is marked as
// failed, but the caller still goes on to its next statement.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The document's blocks joined by "|", each fragment written as its text, or as
// "[<flags>:<text>]" with b, i and u for bold, italic and underline.
QString describe(const QTextDocument &document)
{
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString text;
        // A fragment is a run of characters sharing one format, so each change of format starts a
        // new one. "a\b b\b0 c" gives three fragments and comes out as "a[b:b]c".
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QString flags;
            if (format.fontWeight() > QFont::Normal)
                flags += QLatin1Char('b');
            if (format.fontItalic())
                flags += QLatin1Char('i');
            if (format.fontUnderline())
                flags += QLatin1Char('u');
            QString fragment = it.fragment().text();
            // A line break inside a block is stored as U+2028. Turning it into a newline keeps it
            // distinct from the "|" that separates blocks.
            fragment.replace(QChar::LineSeparator, QLatin1Char('\n'));
            text += flags.isEmpty() ? fragment : QStringLiteral("[%1:%2]").arg(flags, fragment);
        }
        blocks << text;
    }
    return blocks.join(QLatin1Char('|'));
}

// Writes an executable shell script that stands in for the PDF converter and returns its path. A
// script of the same name is overwritten, so each data row can reuse the name.
QString writeScript(const QString &folder, const QString &name, const QByteArray &script)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + script);
    // The file is closed before it is run, because buffered bytes must reach the disk and Linux
    // can refuse to execute a file that is still open for writing.
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot named with the
// suffix _data first, to fill the table for the test of that name. The test then runs once for
// each row.
class TestTextExtraction : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. A failure here keeps the test body from
    // running without a folder to write to.
    void init() { QVERIFY(m_folder.isValid()); }

    void docx_data();
    void docx();
    void docxReadsBackAsTyped();
    void docxPartDeclaredTooLarge();
    void docxWrittenByPythonDocx();
    void rtfDocument_data();
    void rtfDocument();
    void rtfDeepNestingKeepsTheText();
    void rtfExtractor();
    void pdfWrittenByQt();
    void pdfConverterFailures_data();
    void pdfConverterFailures();
    void fileText_data();
    void fileText();
    void unreadableTextFile();

private:
    // One folder serves the whole run and is removed with the object. Files therefore outlive the
    // test that wrote them, and the names beginning with "missing" must not be created by any
    // test.
    QTemporaryDir m_folder;
};

// Two kinds of result are expected: body(...) where the main part was located, even if it is
// empty, absent or broken, and a null string where the package is rejected as a whole.
void TestTextExtraction::docx_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("expected");

    // The part name is declared with a leading slash, while the zip entry below has none, so the
    // extractor has to match the two forms.
    const QByteArray types = overrideFor(QStringLiteral("/word/document.xml"));
    // Captures the content types by reference, which is sound because the lambda is used only
    // while this function runs.
    const auto package = [&types](const QString &paragraphs) {
        return Entries{{QStringLiteral("[Content_Types].xml"), types},
                       {QStringLiteral("word/document.xml"), documentXml(paragraphs)}};
    };
    const auto run = [](const QString &properties, const QString &text) {
        return QStringLiteral("<w:r><w:rPr>%1</w:rPr><w:t>%2</w:t></w:r>").arg(properties, text);
    };

    // Each paragraph contributes its text and two newlines, the last one included, hence the
    // trailing "\n\n" in the expected texts.
    QTest::addRow("two paragraphs")
        << package("<w:p><w:r><w:t>One</w:t></w:r></w:p><w:p><w:r><w:t>Two</w:t></w:r></w:p>")
        << body("One\n\nTwo\n\n");
    QTest::addRow("bold") << package("<w:p>" + run("<w:b/>", "bold") + "</w:p>")
                          << body("<b>bold</b>\n\n");
    // Tags opened as b, i must close as i, b to stay properly nested. The next run shares neither
    // property, so both close before the u tag opens.
    QTest::addRow("bold and italic close in reverse order")
        << package("<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r>"
                   + run("<w:b/><w:i/>", "both") + run("<w:u w:val=\"single\"/>", "u") + "</w:p>")
        << body("a <b><i>both</i></b><u>u</u>\n\n");
    // The presence of a formatting element is not enough, since its value can turn it off: "0",
    // "false" and "off" for bold and italic, "none" for underline. Only the last run, with "1", is
    // bold.
    QTest::addRow("values that switch formatting off")
        << package("<w:p>" + run("<w:b w:val=\"0\"/>", "a") + run("<w:i w:val=\"false\"/>", "b")
                   + run("<w:b w:val=\"off\"/>", "c") + run("<w:u w:val=\"none\"/>", "d")
                   + run("<w:b w:val=\"1\"/>", "e") + "</w:p>")
        << body("abcd<b>e</b>\n\n");
    // Run properties inside w:pPr format the paragraph mark, not the text, so they must not leak
    // into the runs that follow.
    QTest::addRow("bold paragraph mark")
        << package("<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:t>plain</w:t></w:r></w:p>")
        << body("plain\n\n");
    // The element w:tab has two meanings. Inside w:tabs it defines a tab stop and yields no text;
    // inside a run it is a tab character.
    QTest::addRow("tab beside tab stops")
        << package("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
                   "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>")
        << body("a\tb\n\n");
    QTest::addRow("page break and carriage return")
        << package("<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t><w:cr/>"
                   "<w:t>c</w:t></w:r></w:p>")
        << body("a\nb\nc\n\n");
    QTest::addRow("deleted text and field instructions")
        << package("<w:p><w:r><w:delText>gone</w:delText></w:r><w:r><w:instrText> PAGE "
                   "</w:instrText></w:r><w:r><w:t>kept</w:t></w:r></w:p>")
        << body("kept\n\n");
    // The bold run holds only a break, so its formatting is opened for the newline and must be
    // closed again before the next run's text.
    QTest::addRow("formatting of a run without text ends with the run")
        << package("<w:p><w:r><w:rPr><w:b/></w:rPr><w:br/></w:r><w:r><w:t>plain</w:t></w:r></w:p>")
        << body("<b>\n</b>plain\n\n");
    QTest::addRow("markup characters escaped")
        << package("<w:p><w:r><w:t>a &lt; b &amp; c &gt; d</w:t></w:r></w:p>")
        << body("a &lt; b &amp; c &gt; d\n\n");
    // The stray end tag makes the XML ill-formed in the second paragraph. The first was already
    // complete, so its text and closing tag are kept, and the opened second paragraph adds no
    // newlines.
    QTest::addRow("malformed markup keeps the text before it")
        << package("<w:p>" + run("<w:b/>", "read") + "</w:p><w:p></w:r>")
        << body("<b>read</b>\n\n");
    QTest::addRow("empty main part")
        << Entries{{"[Content_Types].xml", types}, {"word/document.xml", QByteArray()}}
        << body(QString());
    // A declared but absent part gives the same empty body as a part of zero bytes.
    QTest::addRow("main part missing from the zip")
        << Entries{{"[Content_Types].xml", types}} << body(QString());
    // The part is also called main.xml here, which shows that the name comes from the content
    // types and is not fixed as document.xml.
    QTest::addRow("part name without a slash")
        << Entries{{"[Content_Types].xml", overrideFor("word/main.xml")},
                   {"word/main.xml", documentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>")}}
        << body("x\n\n");
    // Only an Override names a part. A Default covers an extension, so nothing identifies the main
    // part, although word/document.xml is present.
    QTest::addRow("main part declared by a Default only")
        << Entries{{"[Content_Types].xml",
                    contentTypes("<Default Extension=\"xml\" ContentType=\"" + MainType + "\"/>")},
                   {"word/document.xml", documentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>")}}
        << QString();
    QTest::addRow("no content types")
        << Entries{{"word/document.xml", documentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>")}}
        << QString();
    // The expected result is a null string rather than an empty body: the document is given up,
    // and neither the entity's target nor any other text is returned.
    QTest::addRow("external entity naming a local file")
        << Entries{{"[Content_Types].xml", types},
                   {"word/document.xml",
                    "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY secret SYSTEM "
                    "\"file:///etc/hostname\">]><w:document xmlns:w=\"http://schemas."
                    "openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>"
                    "&secret;</w:t></w:r></w:p></w:body></w:document>"}}
        << QString();
    // The entity is internal and unused, and the main part is well formed, so the DTD alone is
    // what causes the empty result.
    QTest::addRow("DTD in the content types")
        << Entries{{"[Content_Types].xml",
                    contentTypes(QStringLiteral("<Override PartName=\"/word/document.xml\" "
                                                "ContentType=\"%1\"/>")
                                     .arg(MainType),
                                 "<?xml version=\"1.0\"?><!DOCTYPE Types [<!ENTITY e \"x\">]>")},
                   {"word/document.xml", documentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>")}}
        << QString();
}

void TestTextExtraction::docx()
{
    QFETCH(Entries, entries);
    QFETCH(QString, expected);
    // The row's name becomes the file name, so names of DOCX rows must be unique and contain no
    // slash.
    const QString path = m_folder.filePath(QStringLiteral("%1.docx").arg(QTest::currentDataTag()));
    writeZip(path, entries);
    QCOMPARE(DOCXTextExtractor(path).extractText(), expected);
}

void TestTextExtraction::docxReadsBackAsTyped()
{
    // Not a package at all, and no file at all.
    const QString text = m_folder.filePath(QStringLiteral("text.docx"));
    writeFile(text, "PK but no zip");
    QCOMPARE(DOCXTextExtractor(text).extractText(), QString());
    QCOMPARE(DOCXTextExtractor(m_folder.filePath("missing.docx")).extractText(), QString());
    QCOMPARE(DOCXTextExtractor(QString()).extractText(), QString());

    // Markup characters and a character outside the BMP come back as typed in the answer's text.
    const QString typed = QStringLiteral("a < b & c ") + QString::fromUcs4(U"\U0001F600");
    const QString path = m_folder.filePath(QStringLiteral("typed.docx"));
    writeZip(path, {{"[Content_Types].xml", overrideFor("/word/document.xml")},
                    {"word/document.xml", documentXml("<w:p><w:r><w:t>" + typed.toHtmlEscaped()
                                                      + "</w:t></w:r></w:p>")}});
    QuestionAnswer answer;
    // The extractor returns markup, so the text goes through QuestionAnswer to be turned back into
    // plain text. The paragraph's trailing newlines are trimmed before comparing.
    answer.setAnswer(DOCXTextExtractor(path).extractText());
    QCOMPARE(answer.textAnswer().trimmed(), typed);
}

void TestTextExtraction::docxPartDeclaredTooLarge()
{
    const QString path = m_folder.filePath(QStringLiteral("large.docx"));
    writeZip(path, {{"[Content_Types].xml", overrideFor("/word/document.xml")},
                    {"word/document.xml", documentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>")}});
    // The unpatched package must read correctly first. Otherwise the empty result at the end could
    // come from a faulty package instead of the declared size.
    QCOMPARE(DOCXTextExtractor(path).extractText(), body("x\n\n"));

    // The central directory declares the main part one byte above the limit.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray zip = file.readAll();
    const QByteArray name("word/document.xml");
    bool patched = false;
    // Walks the central directory headers by their signature. Each has a fixed part of 46 bytes
    // followed by the entry's name, with the uncompressed size at offset 24 and the name length at
    // offset 28.
    for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        // The casts to uchar prevent sign extension of bytes above 127. The length is little
        // endian, so the bytes 11 00 (hex) give 17, the length of "word/document.xml".
        const int nameLength = uchar(zip.at(at + 28)) | uchar(zip.at(at + 29)) << 8;
        if (zip.mid(at + 46, nameLength) != name)
            continue;
        const quint32 size = quint32(DOCXTextExtractor::MaxPartSize + 1);
        // Stores the size lowest byte first: 0x01020304 would become 04 03 02 01. The compressed
        // data stays as it was, so only the declared size is large.
        for (int byte = 0; byte < 4; ++byte)
            zip[at + 24 + byte] = char(size >> (8 * byte));
        patched = true;
    }
    // Guards against a pass for the wrong reason, should the entry not be found and the file stay
    // unchanged.
    QVERIFY(patched);
    // Patching keeps the length, so writing from the start replaces the whole content and no
    // truncation is needed.
    file.seek(0);
    file.write(zip);
    file.close();
    QCOMPARE(DOCXTextExtractor(path).extractText(), QString());
}

void TestTextExtraction::docxWrittenByPythonDocx()
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // QProcess::execute() returns a negative value if the interpreter cannot be started, so a
    // system without Python skips the test as well.
    if (QProcess::execute(python, {"-c", "import docx"}) != 0)
        QSKIP("python3-docx is not installed");
    const QString path = m_folder.filePath(QStringLiteral("python.docx"));
    const QString script = QStringLiteral("import docx, sys\n"
                                          "d = docx.Document()\n"
                                          "d.add_paragraph('First paragraph')\n"
                                          "p = d.add_paragraph('Second ')\n"
                                          "p.add_run('bold').bold = True\n"
                                          "p.add_run(' and ')\n"
                                          "p.add_run('italic').italic = True\n"
                                          "d.add_paragraph('a < b & c')\n"
                                          "d.save(sys.argv[1])\n");
    // With -c, the argument after the script arrives as sys.argv[1], which is where the script
    // saves the document.
    QCOMPARE(QProcess::execute(python, {"-c", script, path}), 0);
    QCOMPARE(DOCXTextExtractor(path).extractText(),
             body("First paragraph\n\nSecond <b>bold</b> and <i>italic</i>\n\n"
                  "a &lt; b &amp; c\n\n"));
}

// Expected texts use the notation of describe(): "|" between blocks and "[flags:text]" around
// formatted fragments.
void TestTextExtraction::rtfDocument_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::addRow("bold and \\b0") << QByteArray("{\\rtf1 a\\b b\\b0 c}") << "a[b:b]c";
    QTest::addRow("italic and \\i0") << QByteArray("{\\rtf1 \\i x\\i0 y}") << "[i:x]y";
    QTest::addRow("underline and \\ul0") << QByteArray("{\\rtf1 \\ul x\\ul0 y}") << "[u:x]y";
    QTest::addRow("\\ulnone") << QByteArray("{\\rtf1 \\ul x\\ulnone y}") << "[u:x]y";
    QTest::addRow("\\plain") << QByteArray("{\\rtf1 \\b\\i\\ul x\\plain y}") << "[biu:x]y";
    QTest::addRow("a group ends its formatting") << QByteArray("{\\rtf1 a{\\b b}c}") << "a[b:b]c";
    QTest::addRow("\\par, \\line and \\tab")
        << QByteArray("{\\rtf1 one\\par two\\line three\\tab four}") << "one|two\nthree\tfour";
    // A bare line end in the file is ignored, so "one" and "two" join. A backslash directly before
    // a line end acts as \par and starts a new block.
    QTest::addRow("line ends in the file are no text")
        << QByteArray("{\\rtf1 one\r\ntwo\\\ntwo}") << "onetwo|two";
    // The byte E9 depends on the code page: é in 1252 here, й in 1251 in the next row.
    QTest::addRow("\\'e9 under \\ansicpg1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}") << QString::fromUtf8("café");
    QTest::addRow("\\'e9 under \\ansicpg1251")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'e9}") << QString::fromUtf8("й");
    // The two escapes are the bytes of a single character, so they must be decoded together and
    // not one by one.
    QTest::addRow("double-byte code page \\ansicpg932")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}") << QString::fromUtf8("あ");
    // 8364 is U+20AC, the euro sign. One fallback character follows by default, so the "?" is
    // dropped and the 5 stays.
    QTest::addRow("\\u8364?") << QByteArray("{\\rtf1 \\u8364?5}") << QString::fromUtf8("€5");
    // The space after the number only ends the control word and does not count as fallback. "EU"
    // makes up the two dropped characters.
    QTest::addRow("\\uc2 drops two fallback characters")
        << QByteArray("{\\rtf1\\uc2 \\u8364 EU5}") << QString::fromUtf8("€5");
    QTest::addRow("\\uc0 drops none")
        << QByteArray("{\\rtf1\\uc0 \\u8364 5}") << QString::fromUtf8("€5");
    QTest::addRow("\\'hh as a fallback character")
        << QByteArray("{\\rtf1 \\u8364\\'80x}") << QString::fromUtf8("€x");
    // The parameter is a signed 16-bit number, so 65536 is added to negative values: -10179
    // becomes 0xD83D and -8704 becomes 0xDE00, the surrogates of U+1F600.
    QTest::addRow("surrogate pair as two negative \\u")
        << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUcs4(U"\U0001F600");
    QTest::addRow("skipped destinations")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0"
                      "\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                      "{\\*\\generator G;}{\\*\\unknown{\\b nested}}{\\pict\\pngblip 89504e}text}")
        << "text";
    // The three bytes after the delimiting space are raw data. Their braces must not open or close
    // groups, otherwise the "b" would fall outside the document.
    QTest::addRow("\\bin data") << QByteArray("{\\rtf1 a\\bin3 {}}b}") << "ab";
    QTest::addRow("escaped symbols") << QByteArray("{\\rtf1 \\{x\\}\\\\}") << "{x}\\";
    QTest::addRow("text after the outermost group") << QByteArray("{\\rtf1 a}b") << "a";
    // Input that ends inside groups still counts as read, and the text so far is kept with its
    // formatting.
    QTest::addRow("unclosed groups") << QByteArray("{\\rtf1 a{\\b b") << "a[b:b]";
}

void TestTextExtraction::rtfDocument()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    QVERIFY(RtfDocumentReader::read(rtf, &document));
    QCOMPARE(describe(document), expected);
}

void TestTextExtraction::rtfDeepNestingKeepsTheText()
{
    // Far beyond the 1000 levels named in the note. Past that depth \b has no effect, yet the \*
    // group is still skipped and the closing braces are still matched, so "after" lands in the
    // outermost group.
    const int depth = 100000;
    const QByteArray rtf = "{\\rtf1 before" + QByteArray(depth, '{') + "\\b inside{\\*\\x hidden}"
                           + QByteArray(depth, '}') + "after}";
    QTextDocument document;
    QStringList notes;
    QVERIFY(RtfDocumentReader::read(rtf, &document, &notes));
    QCOMPARE(describe(document), QStringLiteral("beforeinsideafter"));
    QCOMPARE(notes, QStringList{"groups nested deeper than 1000 levels read without their "
                                "formatting"});
}

void TestTextExtraction::rtfExtractor()
{
    const QString path = m_folder.filePath(QStringLiteral("sample.rtf"));
    writeFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain \\b bold\\b0\\par end}");
    // An RTF paragraph break gives one newline and the last paragraph adds none, unlike the two
    // newlines after every DOCX paragraph.
    QCOMPARE(RTFTextExtractor(path).extractText(), body("plain <b>bold</b>\nend"));

    const QString notRtf = m_folder.filePath(QStringLiteral("plain.rtf"));
    writeFile(notRtf, "just text");
    QCOMPARE(RTFTextExtractor(notRtf).extractText(), QString());
    QCOMPARE(RTFTextExtractor(m_folder.filePath("missing.rtf")).extractText(), QString());
}

void TestTextExtraction::pdfWrittenByQt()
{
    const QString path = m_folder.filePath(QStringLiteral("written.pdf"));
    {
        // The inner scope ends painter and writer, in that order, so the PDF is finished on disk
        // before it is converted.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Lato"), 14));
        painter.drawText(QPointF(200, 400), QStringLiteral("Interview with a gardener"));
    }
    PDFTextExtractor extractor(path);
    QCOMPARE(extractor.extractText(), QStringLiteral("Interview with a gardener"));
}

void TestTextExtraction::pdfConverterFailures_data()
{
    QTest::addColumn<QByteArray>("script");

    // exec replaces the shell with sleep, so ending the started process ends the sleep too and
    // leaves no child behind.
    QTest::addRow("sleeps past the time limit") << QByteArray("exec sleep 30\n");
    // Text is written to the fourth argument, the output file, before the script fails. The exit
    // status must outweigh the usable-looking output.
    QTest::addRow("fails") << QByteArray("printf 'text' > \"$4\"; exit 1\n");
    QTest::addRow("writes nothing but white space") << QByteArray("printf '\\n \\n' > \"$4\"\n");
    QTest::addRow("writes no output file") << QByteArray("exit 0\n");
    // An empty script stands for a converter path that does not exist.
    QTest::addRow("cannot be started") << QByteArray();
}

void TestTextExtraction::pdfConverterFailures()
{
    QFETCH(QByteArray, script);
    // The PDF is never created. The scripts do not read it, so each result depends on the
    // converter's behaviour alone.
    PDFTextExtractor extractor(m_folder.filePath(QStringLiteral("any.pdf")));
    extractor.setConverterPath(
        script.isEmpty() ? m_folder.filePath(QStringLiteral("no-such-converter"))
                         : writeScript(m_folder.path(), QStringLiteral("converter.sh"), script));
    extractor.setTimeLimit(500);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(extractor.extractText(), QString());
    // The bound lies well above the limit set and well below the 30 seconds of the sleeping
    // script, so waiting for that script to finish would fail here.
    QVERIFY(timer.elapsed() < 10000);
}

void TestTextExtraction::fileText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("notes");

    const QString text = QString::fromUtf8("Größe: 5 €");
    QByteArray utf16le;
    QByteArray utf16be;
    // Splits each code unit into two bytes in both orders. The euro sign, U+20AC, becomes AC 20 in
    // little endian and 20 AC in big endian.
    for (const QChar c : text) {
        utf16le += char(c.unicode() & 0xff);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xff);
    }
    const QStringList none;
    QTest::addRow("text file in capitals") << "notes.TXT" << text.toUtf8() << text << none;
    QTest::addRow("no suffix") << "README" << text.toUtf8() << text << none;
    QTest::addRow("UTF-8 with a byte-order mark") << "bom.txt"
                                                  << "\xef\xbb\xbf" + text.toUtf8() << text << none;
    QTest::addRow("UTF-16 little endian") << "le.txt"
                                          << "\xff\xfe" + utf16le << text << none;
    QTest::addRow("UTF-16 big endian") << "be.txt"
                                       << "\xfe\xff" + utf16be << text << none;
    // Without a mark the encoding has to be inferred from the bytes, and the guess is reported in
    // a note. With a mark no note is expected.
    QTest::addRow("UTF-16 little endian without a byte-order mark")
        << "le-nobom.txt" << utf16le << text << QStringList{"read as UTF-16 (little endian)"};
    QTest::addRow("UTF-16 big endian without a byte-order mark")
        << "be-nobom.txt" << utf16be << text << QStringList{"read as UTF-16 (big endian)"};
    // The literal is split after \xdf because a hex escape takes every hex digit that follows, and
    // the "e" would become part of it.
    QTest::addRow("Latin-1") << "latin1.txt"
                             << QByteArray("Gr\xfc\xdf"
                                           "e, caf\xe9")
                             << QString::fromUtf8("Grüße, café")
                             << QStringList{"not UTF-8: read as Windows-1252"};
    // The bytes 93, 94 and 80 are control codes in Latin-1 but curly quotes and the euro sign in
    // Windows-1252, so this row tells the two apart.
    QTest::addRow("Windows-1252 quotes and euro")
        << "cp1252.txt" << QByteArray("\x93quoted\x94 \x80 5") << QString::fromUtf8("“quoted” € 5")
        << QStringList{"not UTF-8: read as Windows-1252"};
    // The mark settles the encoding, so the stray byte FF is replaced by U+FFFD and does not
    // switch the whole file to Windows-1252.
    QTest::addRow("not UTF-8 after a UTF-8 byte-order mark")
        << "badbom.txt"
        << QByteArray("\xef\xbb\xbf"
                      "a\xff"
                      "b")
        << QString::fromUtf8("a\uFFFDb")
        << QStringList{"1 character(s) that could not be read replaced by \"\uFFFD\""};
    // The length is given because construction from a plain C string would stop at the first zero.
    // 13 is 6 + 1 + 5 + 1, which includes both zeros but not the literal's own terminator.
    QTest::addRow("zero bytes are left out, the text after them kept")
        << "zero.txt" << QByteArray("before\0after\0", 13) << "beforeafter"
        << QStringList{"2 control character(s) left out (zero, bell, backspace, DC1, DC3)"};
    QTest::addRow("Windows line ends") << "crlf.txt" << QByteArray("one\r\ntwo\r\n") << "one\ntwo\n"
                                       << none;
    QTest::addRow("RTF in capitals")
        << "story.RTF" << QByteArray("{\\rtf1 a \\b b}") << body("a <b>b</b>") << none;
    QTest::addRow("RTF with a zero character")
        << "zero.rtf" << QByteArray("{\\rtf1 before\\u0?after}") << body("beforeafter")
        << QStringList{"1 zero character(s) left out"};
    // The bytes stay empty because fileText() builds a package for this name.
    QTest::addRow("DOCX in mixed case") << "story.Docx" << QByteArray() << body("x\n\n") << none;
}

void TestTextExtraction::fileText()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(QStringList, notes);
    const QString path = m_folder.filePath(name);
    // The comparison is case-sensitive and matches only the row named "story.Docx"; all other rows
    // write their bytes as they are.
    if (name.endsWith(QLatin1String("Docx")))
        writeZip(path, {{"[Content_Types].xml", overrideFor("/word/document.xml")},
                        {"word/document.xml", documentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>")}});
    else
        writeFile(path, bytes);
    FileTextExtractor extractor(path);
    QCOMPARE(extractor.extractText(), expected);
    // Both the open state and the notes are checked after extractText() has run, since they
    // describe that read.
    QVERIFY(extractor.couldOpen());
    QCOMPARE(extractor.notes(), notes);
}

// An empty result alone could also come from an empty file, so couldOpen() has to report the
// difference.
void TestTextExtraction::unreadableTextFile()
{
    FileTextExtractor missing(m_folder.filePath(QStringLiteral("missing.txt")));
    QCOMPARE(missing.extractText(), QString());
    QVERIFY(!missing.couldOpen());
}

// Creates the application object before running the tests, which the fonts and painting used here
// depend on.
QTEST_MAIN(TestTextExtraction)
#include "tst_textextraction.moc"
