#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QTextStream;
class TPJFile;

// Appends UTF-8 JSON text to the stream in pieces of at most 2000 bytes, never splitting a
// character.
void writeByteArray(QTextStream &stream, const QByteArray &bytes);
// Appends "var <name> = <json>" to the stream, on a line of its own after an empty one.
void writeScriptVariable(QTextStream &stream, const char *name, const QByteArray &json);
// The map with a missing or unreadable time stamp as an empty value, which the JSON writer turns
// into null.
QVariantMap withNullTimestamp(QVariantMap map);
// "#000000" for a light motif colour, "#ffffff" for a dark one; an unreadable colour counts as
// black.
QString reportTextColor(const QVariant &color);
// a × 100 / b, 0 when b is 0.
double _percentage(int a, int b);

// What the report writer needs of the application around it: the folder maker and the viewer
// that shows the finished page (run modally; it returns when the viewer has closed).
struct ReportWriterHost
{
    std::function<bool(const QString &folder)> createPath;
    std::function<void(const QString &page, const QString &folder)> runViewer;
};

// A page of the viewer as its writer puts it into a folder: the files it copies from its resource
// folder, in copy order, and the names in its data file.
struct DataPage
{
    // The resource folder (":/<kind>/") and the word of the page's messages.
    const char *kind;
    // The prefix of the footer's variables: "<prefix>Timestamp", "<prefix>Author" and
    // "<prefix>File".
    const char *footerPrefix;
    // Into "data/js" and "data/css".
    QStringList scripts;
    QStringList styles;
    // Into the folder itself.
    QString page;
    // The folders below the page's folder that take a copy of the logo, in copy order; empty for
    // the page's folder itself.
    QStringList logoPlaces;
};

// Writes "data/js/data.js" into the folder: what writeData writes, then the footer with the time,
// the current author and the project file. Then copies the page's files next to it, replacing
// earlier copies, and shows the viewer on the page when it is there. True when the data file was
// written and every copy succeeded.
bool writeDataPage(const QString &folder, const DataPage &page, const QString &projectFile,
                   const std::function<void(QTextStream &)> &writeData,
                   const ReportWriterHost &host);

// Writes "data/js/data.js" of the open project into the report folder, copies the page's files
// from the resource bundle next to it and shows the viewer on "report.html" when it is there.
// True when the data file was written and every copy succeeded.
bool writeReportDataFile(TPJFile *file, const QString &reportFolder, const QVariantList &criteria,
                         bool generateHierarchyViews, bool generateOverlapViews,
                         const ReportWriterHost &host);
