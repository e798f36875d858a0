// Extracts the text of a DOCX package whose main part is 10 MB and compares it with the floor of
// the same work: unzipping the part and one stream parse over it.

#include "benchsupport.h"
#include "docxtextextractor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

#include <cstdio>
#include <vector>

namespace {

const QString MainPart = QStringLiteral("word/document.xml");

// A main part of about `size` bytes in the shape a word processor writes: paragraphs of plain,
// bold and italic runs, a tab now and then, escaped markup characters in the text.
QByteArray makeMainPart(int size)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                     "2006/main\"><w:body>";
    xml.reserve(size + 4096);
    int paragraph = 0;
    while (xml.size() < size) {
        ++paragraph;
        xml += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:rPr><w:b/></w:rPr></w:pPr>"
               "<w:r><w:t xml:space=\"preserve\">The participant said that the community garden "
               "gave them a sense of place and </w:t></w:r>"
               "<w:r><w:rPr><w:b/><w:i/></w:rPr><w:t>belonging</w:t></w:r>"
               "<w:r><w:t xml:space=\"preserve\"> &amp; that neighbours &lt;met&gt; there</w:t>"
               "<w:tab/><w:t>";
        xml += QByteArray::number(paragraph);
        xml += "</w:t></w:r><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>every week"
               "</w:t></w:r></w:p>";
    }
    xml += "</w:body></w:document>";
    return xml;
}

void writePackage(const QString &path, const QByteArray &mainPart)
{
    QZipWriter writer(path);
    writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
    writer.addFile(QStringLiteral("[Content_Types].xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas."
                   "openxmlformats.org/package/2006/content-types\"><Override PartName=\"/word/"
                   "document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                   "wordprocessingml.document.main+xml\"/></Types>");
    writer.addFile(MainPart, mainPart);
    writer.close();
}

// The floor: unzip the main part and walk it once with the stream reader.
qint64 streamParse(const QString &path)
{
    QZipReader reader(path);
    const QByteArray part = reader.fileData(MainPart);
    reader.close();
    QXmlStreamReader xml(part);
    qint64 characters = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::Characters)
            characters += xml.text().size();
    }
    return characters;
}

} // namespace

using tessaro::bench::printComparison;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return tessaro::bench::runInScratchFolder("import", [](const std::filesystem::path &folder) {
        const QString path = QString::fromStdString((folder / "large.docx").string());
        writePackage(path, makeMainPart(10 * 1024 * 1024));

        constexpr int Runs = 7;
        std::vector<double> ours;
        std::vector<double> floor;
        QElapsedTimer timer;
        qint64 checksum = 0;
        for (int run = 0; run < Runs; ++run) {
            timer.start();
            checksum += DOCXTextExtractor(path).extractText().size();
            ours.push_back(timer.nsecsElapsed() / 1e6);
            timer.start();
            checksum += streamParse(path);
            floor.push_back(timer.nsecsElapsed() / 1e6);
        }
        if (checksum == 0) {
            std::fprintf(stderr, "nothing was read\n");
            return 1;
        }
        printComparison("docx extract 10 MB", "stream parse", ours, floor);
        return 0;
    });
}
