/*
 * Writes a self-contained web page folder: a script file of data variables, then the page's
 * scripts, styles, page file and logos copied from the resources, and last the page is handed to
 * the host's viewer. The general part knows nothing of reports; it takes a page description and a
 * callback that writes the page's own variables. The report supplies that callback, which reads
 * the project once into a ProjectForReport and turns lists and text sections into JSON variables.
 * The data file has to be complete before anything is copied, so a failed write leaves earlier
 * page copies in place and opens no viewer.
 */
#include "reportdatafile.h"

#include "filemanipulationcommand.h"
#include "projectforreport.h"
#include "reporttextsections.h"
#include "tpjfile.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

namespace {

// Counted in UTF-8 bytes, not characters.
const int kPieceSize = 2000;

// The text as the body of a double-quoted script literal: escaped as in a JSON string, and the
// two line separators that older script engines end a literal at escaped as well.
QString literalBody(const QString &text)
{
    // The text travels in a one-element array, and the cut drops the leading [" and the trailing
    // "]. For a"b the JSON is ["a\"b"], 8 bytes, of which the 4 bytes a\"b remain; an empty text
    // gives [""] and so an empty body.
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    json = json.mid(2, json.size() - 4);
    return QString::fromUtf8(json)
        .replace(QChar(0x2028), QLatin1String("\\u2028"))
        .replace(QChar(0x2029), QLatin1String("\\u2029"));
}

// Holds the stream by reference, so the stream must outlive the writer.
class DataFileWriter
{
public:
    explicit DataFileWriter(QTextStream &stream)
        : m_stream(stream)
    {
    }

    // Takes JSON that is already serialised, as the text sections deliver it.
    void writeVariable(const char *name, const QByteArray &json)
    {
        writeScriptVariable(m_stream, name, json);
    }

    // An invalid variant in the list comes out as JSON null, which is what withNullTimestamp
    // counts on.
    void writeList(const char *name, const QVariantList &list)
    {
        m_document.setArray(QJsonArray::fromVariantList(list));
        writeVariable(name, m_document.toJson(QJsonDocument::Indented));
    }

private:
    QTextStream &m_stream;
    QJsonDocument m_document;
};

// Works on a copy of the list, so the project's own motifs stay as they were fetched.
QVariantList reportMotifs(const ProjectForReport &project)
{
    QVariantList motifs = project.motifs;
    for (QVariant &motif : motifs) {
        QVariantMap map = withNullTimestamp(motif.toMap());
        map.insert(QStringLiteral("textColor"), reportTextColor(map.value(QStringLiteral("color"))));
        motif = map;
    }
    return motifs;
}

// The sources are asked of the file again, while their lengths come from the project's count; a
// source missing there gets length 0.
QVariantList reportSources(TPJFile *file, const ProjectForReport &project)
{
    QVariantList sources = file->sources();
    for (QVariant &source : sources) {
        QVariantMap map = withNullTimestamp(source.toMap());
        const QVariant id = map.value(QStringLiteral("sourceId"));
        map.insert(QStringLiteral("metadata"), file->metadataForReport(id));
        map.insert(QStringLiteral("highlightsCount"), file->highlights(id.toInt()).size());
        map.insert(QStringLiteral("length"), project.lengthBySource.value(id.toInt(), 0));
        source = map;
    }
    return sources;
}

QVariantList reportMetadataKeys(TPJFile *file)
{
    QVariantList keys = file->metadataKeys(1, 0);
    for (QVariant &key : keys) {
        QVariantMap map = key.toMap();
        map.insert(QStringLiteral("metadataOverview"),
                   file->metadataOverviewForKeyId(map.value(QStringLiteral("keyId"))));
        key = map;
    }
    return keys;
}

// Writes the report's data: the view switches, the lists and the text sections.
void writeReportData(QTextStream &stream, TPJFile *file, const QVariantList &criteria,
                     bool generateHierarchyViews, bool generateOverlapViews)
{
    // Built before the first variable is written, so the lists, coverages and text sections below
    // share one reading of the criteria and one total length.
    const ProjectForReport project(file, criteria);
    stream << "var generateHierarchyViews = " << (generateHierarchyViews ? 1 : 0) << "\n";
    stream << "var generateOverlapViews = " << (generateOverlapViews ? 1 : 0) << "\n";

    DataFileWriter writer(stream);
    writer.writeList("motifs", reportMotifs(project));
    writer.writeList("sources", reportSources(file, project));
    writer.writeList("criteria", criteria);
    writer.writeList("metadataKeys", reportMetadataKeys(file));
    writer.writeList("highlightsCoverageByAuthor",
                     file->highlightsCoverageByAuthor(project.totalLength));
    writer.writeList("highlightsCoverageByMotif",
                     file->highlightsCoverageByMotif(project.totalLength));
    writer.writeList("highlightsCoverageByMotifAndAuthor",
                     file->highlightsCoverageByMotifAndAuthor(project.totalLength));
    writer.writeList("questions", file->questions());
    writer.writeList("motifsWithOverlaps", file->motifIdsForMotifsWithOverlaps());
    writer.writeList("motifsWithHierarchy", file->motifIdsForMotifsWithChildren());

    writer.writeVariable("textSortedByCode", _getTextSortedByCodeJSON(project));
    writer.writeVariable("textSortedBySource", _getTextSortedBySourceJSON(project));
    writer.writeVariable("textSortedByQuestion", _getTextSortedByQuestionJSON(project));
    writer.writeVariable("textSortedByCodeSummary", _getTextSortedByCodeSummaryJSON(project));
    writer.writeVariable("memosSortedBySource", _getMemosSortedBySourceJSON(project));
}

// Writes the whole data file, the page's footer at its end; false when the stream or the file
// could not write all of it.
bool writeDataFile(QFile &out, const DataPage &page, const QString &projectFile,
                   const std::function<void(QTextStream &)> &writeData)
{
    QTextStream stream(&out);
    // Has to precede the first write, because a Qt 5 text stream otherwise encodes in the locale's
    // codec.
    stream.setCodec("UTF-8");
    writeData(stream);
    // The prefix starts each footer variable's name: "report" gives reportTimestamp, reportAuthor
    // and reportFile.
    const QString prefix = QLatin1String(page.footerPrefix);
    stream << "\nvar " << prefix << "Timestamp = " << QDateTime::currentMSecsSinceEpoch() << ";\n";
    stream << "\nvar " << prefix << "Author = \""
           << literalBody(FileManipulationCommand::currentAuthor()) << "\";\n";
    stream << "\nvar " << prefix << "File = \"" << literalBody(projectFile) << "\";\n";
    // The stream's buffer must reach the file before its status means anything. The result is
    // taken before closing, since closing can reset the file's error; the error read afterwards
    // then covers a failed close.
    stream.flush();
    const bool written = stream.status() == QTextStream::Ok && out.flush();
    out.close();
    return written && out.error() == QFileDevice::NoError;
}

// The page's files from its resource folder, in copy order, each with its place in the folder.
QList<QPair<QString, QString>> pageCopies(const QString &folder, const DataPage &page)
{
    QList<QPair<QString, QString>> copies;
    for (const QString &name : page.scripts)
        copies.append({name, folder + QStringLiteral("/data/js/") + name});
    for (const QString &name : page.styles)
        copies.append({name, folder + QStringLiteral("/data/css/") + name});
    copies.append({page.page, folder + QLatin1Char('/') + page.page});
    // An empty place means the folder itself, so "data" gives folder/data/tessaro_logo.png and ""
    // gives folder/tessaro_logo.png.
    const QString logo = QStringLiteral("tessaro_logo.png");
    for (const QString &place : page.logoPlaces)
        copies.append({logo, (place.isEmpty() ? folder : folder + QLatin1Char('/') + place)
                                 + QLatin1Char('/') + logo});
    return copies;
}

// Replaces earlier copies of the page's files with those of the resource folder.
bool copyPage(const QString &folder, const DataPage &page)
{
    const auto copies = pageCopies(folder, page);
    // QFile::copy refuses to overwrite, so an old file that could not be removed shows up below as
    // a failed copy.
    for (const auto &copy : copies)
        QFile::remove(copy.second);
    const QString resources = QStringLiteral(":/%1/").arg(QLatin1String(page.kind));
    for (const auto &copy : copies) {
        // The first failure ends the copying, and the files after it are then absent, their
        // earlier copies being gone already.
        if (!QFile::copy(resources + copy.first, copy.second)) {
            qDebug() << qPrintable(
                QStringLiteral("Failed to copy %1 file:").arg(QLatin1String(page.kind)))
                     << copy.first << "to" << copy.second;
            return false;
        }
        // Copies out of the resources are read-only; the viewer's saved copies should not be.
        QFile::setPermissions(copy.second, QFile::permissions(copy.second) | QFile::WriteOwner);
    }
    return true;
}

} // namespace

void writeByteArray(QTextStream &stream, const QByteArray &bytes)
{
    int from = 0;
    while (from < bytes.size()) {
        // The byte at "to" is the first one outside the piece. If a three-byte character starts at
        // 1999, byte 2000 is a continuation, so "to" drops to 1999 and the next piece starts with
        // the whole character. Keeping "to" above from + 1 makes every round advance, even on
        // malformed bytes.
        int to = qMin(from + kPieceSize, bytes.size());
        // Step back over continuation bytes so that a piece ends on a whole character.
        while (to < bytes.size() && to > from + 1 && (uchar(bytes.at(to)) & 0xC0) == 0x80)
            --to;
        stream << QString::fromUtf8(bytes.constData() + from, to - from);
        from = to;
    }
}

// The name and the JSON go out unescaped, so the name must be a valid script identifier. No
// semicolon is written; the line break ends the statement.
void writeScriptVariable(QTextStream &stream, const char *name, const QByteArray &json)
{
    stream << "\nvar " << name << " = ";
    writeByteArray(stream, json);
    stream << "\n";
}

// A map without the key stays without it; only a present value that gives no valid time becomes
// null.
QVariantMap withNullTimestamp(QVariantMap map)
{
    const QString stamp = QStringLiteral("timestamp");
    if (map.contains(stamp) && !map.value(stamp).toDateTime().isValid())
        map.insert(stamp, QVariant());
    return map;
}

QString reportTextColor(const QVariant &color)
{
    const QColor value = color.value<QColor>();
    // Weighted darkness from 0 for white to 1 for black. Yellow gives 0.114 and gets black text,
    // pure red gives 0.701 and gets white; an invalid colour reads as black and so gets white
    // text.
    const double v = 1 - (0.299 * value.red() + 0.587 * value.green() + 0.114 * value.blue()) / 255;
    return v < 0.5 ? QStringLiteral("#000000") : QStringLiteral("#ffffff");
}

double _percentage(int a, int b)
{
    // The factor 100.0 moves the sum into floating point before dividing, so 1 of 8 gives 12.5; a
    // zero total gives 0.
    return b == 0 ? 0.0 : a * 100.0 / b;
}

bool writeDataPage(const QString &folder, const DataPage &page, const QString &projectFile,
                   const std::function<void(QTextStream &)> &writeData,
                   const ReportWriterHost &host)
{
    const QString js = folder + QStringLiteral("/data/js");
    const QString css = folder + QStringLiteral("/data/css");
    for (const QString &path : {js, css}) {
        if (!host.createPath(path)) {
            qDebug() << "Failed to create folder:" << path;
            return false;
        }
    }
    const QString kind = QLatin1String(page.kind);
    const QString dataFile = js + QStringLiteral("/data.js");
    QFile out(dataFile);
    // Truncating keeps the tail of a longer earlier data file from surviving behind the new data.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        qDebug() << qPrintable(QStringLiteral("Failed to open file for writing %1 data:").arg(kind))
                 << dataFile;
        return false;
    }
    if (!writeDataFile(out, page, projectFile, writeData)) {
        qDebug() << qPrintable(QStringLiteral("Failed to write %1 data:").arg(kind)) << dataFile;
        return false;
    }

    // A failed copy is only returned after the viewer step. The page file is copied before the
    // logos, so when just a logo fails the page is still shown, yet the result is false.
    const bool copied = copyPage(folder, page);
    const QString shown = folder + QLatin1Char('/') + page.page;
    // The viewer is optional, whereas createPath is called without a check.
    if (QFileInfo(shown).isFile() && host.runViewer)
        host.runViewer(shown, folder);
    return copied;
}

bool writeReportDataFile(TPJFile *file, const QString &reportFolder, const QVariantList &criteria,
                         bool generateHierarchyViews, bool generateOverlapViews,
                         const ReportWriterHost &host)
{
    qDebug() << "writeReportData" << reportFolder << criteria;
    const DataPage page{"report",
                        "report",
                        {"angular.min.js", "angular-sanitize.min.js", "jquery.js", "app.js",
                         "docx-bundle.js", "bootstrap.min.js"},
                        {"bootstrap.min.css", "report.css"},
                        QStringLiteral("report.html"),
                        {"data", "", "data/js"}};
    // The callback may capture by reference because writeDataPage runs it before returning.
    return writeDataPage(
        reportFolder, page, file->fileName(),
        [&](QTextStream &stream) {
            writeReportData(stream, file, criteria, generateHierarchyViews, generateOverlapViews);
        },
        host);
}
