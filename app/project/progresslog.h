#pragma once

#include <QString>

class QIODevice;

// The short progress lines that editing a project document and merging projects write: standard
// output by default, UTF-8, each line ended by a line feed and flushed. Nothing in the
// application reads them.
class ProgressLog
{
public:
    // Writes the text and a line feed.
    static void line(const QString &text);
    static void line(int number);
    // Writes the text without a line end.
    static void text(const QString &text);
    // Where the lines go from now on; null gives standard output again.
    static void setDevice(QIODevice *device);
};
