#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QTextStream;
class TPJFile;

// Appends UTF-8 JSON text to the stream in pieces of at most 2000 bytes, never splitting a
// character.
void writeByteArray(QTextStream &stream, const QByteArray &bytes);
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

// Writes "data/js/data.js" of the open project into the report folder, copies the page's files
// from the resource bundle next to it and shows the viewer on "report.html" when it is there.
// True when the data file was written and every copy succeeded.
bool writeReportDataFile(TPJFile *file, const QString &reportFolder, const QVariantList &criteria,
                         bool generateHierarchyViews, bool generateOverlapViews,
                         const ReportWriterHost &host);
