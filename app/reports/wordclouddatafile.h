#pragma once

#include "reportdatafile.h"

#include <QByteArray>
#include <QString>

class TPJFile;

// The word counts of the open project as indented JSON: one object per source id, in the
// project's source order, {"sourceId", "wordCount": [{"count", "word"}]}, the words split at
// full stops, exclamation and question marks, commas, blanks, colons, double quotes and line
// breaks, counted as written and listed in the order of their UTF-16 code units.
QByteArray _getWordCountBySourceJSON(TPJFile *file);

// Splits one plain text into words and adds them to `counts`.
template<typename Counts>
void countWords(const QString &text, Counts &counts)
{
    const QChar *data = text.constData();
    const int size = text.size();
    int start = 0;
    for (int i = 0; i <= size; ++i) {
        bool split = i == size;
        if (!split) {
            switch (data[i].unicode()) {
            case '.':
            case '!':
            case '?':
            case ',':
            case ' ':
            case ':':
            case '"':
            case '\n':
            case '\r':
                split = true;
                break;
            default:
                break;
            }
        }
        if (split) {
            if (i > start)
                ++counts[QString(data + start, i - start)];
            start = i + 1;
        }
    }
}

// Writes "data/js/data.js" of the open project into the word-cloud folder, copies the page's ten
// files from the resource bundle next to it and shows the viewer on "wordcloud.html" when it is
// there. True when the data file was written and every copy succeeded.
bool writeWordCloudDataFile(TPJFile *file, const QString &folder, const ReportWriterHost &host);
