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

const int kPieceSize = 2000;

// The text as the body of a double-quoted script literal: escaped as in a JSON string, and the
// two line separators that older script engines end a literal at escaped as well.
QString literalBody(const QString &text)
{
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    json = json.mid(2, json.size() - 4);
    return QString::fromUtf8(json)
        .replace(QChar(0x2028), QLatin1String("\\u2028"))
        .replace(QChar(0x2029), QLatin1String("\\u2029"));
}

class DataFileWriter
{
public:
    explicit DataFileWriter(QTextStream &stream)
        : m_stream(stream)
    {
    }

    void writeVariable(const char *name, const QByteArray &json)
    {
        m_stream << "\nvar " << name << " = ";
        writeByteArray(m_stream, json);
        m_stream << "\n";
    }

    void writeList(const char *name, const QVariantList &list)
    {
        m_document.setArray(QJsonArray::fromVariantList(list));
        writeVariable(name, m_document.toJson(QJsonDocument::Indented));
    }

private:
    QTextStream &m_stream;
    QJsonDocument m_document;
};

// The map with a missing time stamp as an empty value, which the JSON writer turns into null.
QVariantMap withNullStamp(QVariantMap map)
{
    const QString stamp = QStringLiteral("timestamp");
    if (map.contains(stamp) && !map.value(stamp).toDateTime().isValid())
        map.insert(stamp, QVariant());
    return map;
}

QVariantList reportMotifs(const ProjectForReport &project)
{
    QVariantList motifs = project.motifs;
    for (QVariant &motif : motifs) {
        QVariantMap map = withNullStamp(motif.toMap());
        map.insert(QStringLiteral("textColor"), reportTextColor(map.value(QStringLiteral("color"))));
        motif = map;
    }
    return motifs;
}

QVariantList reportSources(TPJFile *file, const ProjectForReport &project)
{
    QVariantList sources = file->sources();
    for (QVariant &source : sources) {
        QVariantMap map = withNullStamp(source.toMap());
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

// Writes the whole data file; false when the stream could not write all of it.
bool writeDataFile(QFile &out, TPJFile *file, const QVariantList &criteria,
                   bool generateHierarchyViews, bool generateOverlapViews)
{
    const ProjectForReport project(file, criteria);
    QTextStream stream(&out);
    stream.setCodec("UTF-8");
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

    stream << "\nvar reportTimestamp = " << QDateTime::currentMSecsSinceEpoch() << ";\n";
    stream << "\nvar reportAuthor = \"" << literalBody(FileManipulationCommand::currentAuthor())
           << "\";\n";
    stream << "\nvar reportFile = \"" << literalBody(file->fileName()) << "\";\n";
    stream.flush();
    const bool written = stream.status() == QTextStream::Ok && out.flush();
    out.close();
    return written && out.error() == QFileDevice::NoError;
}

// The page's files from the resource bundle, in copy order, each with its place in the folder.
QList<QPair<QString, QString>> bundleCopies(const QString &reportFolder)
{
    const QString js = reportFolder + QStringLiteral("/data/js/");
    const QString css = reportFolder + QStringLiteral("/data/css/");
    QList<QPair<QString, QString>> copies;
    for (const char *name : {"angular.min.js", "angular-sanitize.min.js", "jquery.js", "app.js",
                             "docx-bundle.js", "bootstrap.min.js"})
        copies.append({QLatin1String(name), js + QLatin1String(name)});
    for (const char *name : {"bootstrap.min.css", "report.css"})
        copies.append({QLatin1String(name), css + QLatin1String(name)});
    const QString logo = QStringLiteral("tessaro_logo.png");
    copies.append({QStringLiteral("report.html"), reportFolder + QStringLiteral("/report.html")});
    copies.append({logo, reportFolder + QStringLiteral("/data/") + logo});
    copies.append({logo, reportFolder + QLatin1Char('/') + logo});
    copies.append({logo, js + logo});
    return copies;
}

// Earlier copies of the page's files, in removal order.
QStringList earlierCopies(const QString &reportFolder)
{
    const QString js = reportFolder + QStringLiteral("/data/js/");
    const QString css = reportFolder + QStringLiteral("/data/css/");
    QStringList paths;
    for (const char *name : {"angular.min.js", "angular-sanitize.min.js", "bootstrap.min.js",
                             "jquery.js", "app.js", "docx-bundle.js"})
        paths.append(js + QLatin1String(name));
    paths << reportFolder + QStringLiteral("/tessaro_logo.png") << js + "tessaro_logo.png"
          << css + "bootstrap.min.css" << css + "report.css"
          << reportFolder + QStringLiteral("/report.html")
          << reportFolder + QStringLiteral("/data/tessaro_logo.png");
    return paths;
}

bool copyBundle(const QString &reportFolder)
{
    for (const QString &path : earlierCopies(reportFolder))
        QFile::remove(path);
    const auto copies = bundleCopies(reportFolder);
    for (const auto &copy : copies) {
        if (!QFile::copy(QStringLiteral(":/report/") + copy.first, copy.second)) {
            qDebug() << "Failed to copy report file:" << copy.first << "to" << copy.second;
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
        int to = qMin(from + kPieceSize, bytes.size());
        // Step back over continuation bytes so that a piece ends on a whole character.
        while (to < bytes.size() && to > from + 1 && (uchar(bytes.at(to)) & 0xC0) == 0x80)
            --to;
        stream << QString::fromUtf8(bytes.constData() + from, to - from);
        from = to;
    }
}

QString reportTextColor(const QVariant &color)
{
    const QColor value = color.value<QColor>();
    const double v = 1 - (0.299 * value.red() + 0.587 * value.green() + 0.114 * value.blue()) / 255;
    return v < 0.5 ? QStringLiteral("#000000") : QStringLiteral("#ffffff");
}

double _percentage(int a, int b)
{
    return b == 0 ? 0.0 : a * 100.0 / b;
}

bool writeReportDataFile(TPJFile *file, const QString &reportFolder, const QVariantList &criteria,
                         bool generateHierarchyViews, bool generateOverlapViews,
                         const ReportWriterHost &host)
{
    qDebug() << "writeReportData" << reportFolder << criteria;
    const QString js = reportFolder + QStringLiteral("/data/js");
    const QString css = reportFolder + QStringLiteral("/data/css");
    const QString dataFile = js + QStringLiteral("/data.js");
    for (const QString &folder : {js, css}) {
        if (!host.createPath(folder)) {
            qDebug() << "Failed to create folder:" << folder;
            return false;
        }
    }
    QFile out(dataFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        qDebug() << "Failed to open file for writing report data:" << dataFile;
        return false;
    }
    if (!writeDataFile(out, file, criteria, generateHierarchyViews, generateOverlapViews)) {
        qDebug() << "Failed to write report data:" << dataFile;
        return false;
    }

    const bool copied = copyBundle(reportFolder);
    const QString page = reportFolder + QStringLiteral("/report.html");
    if (QFileInfo(page).isFile() && host.runViewer)
        host.runViewer(page, reportFolder);
    return copied;
}
