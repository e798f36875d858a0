#pragma once

#include "questionanswer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Highlight;
class Source;
class TPJFile;

// The formatting in force for the next run of a Word paragraph, and the runs of one conversion.
struct StyleWriter
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // One of the three changed since the run properties were last built.
    bool changed = false;
    // The run-properties element for the formatting in force; empty when none.
    QByteArray runProperties;
    QByteArray output;

    // Appends one run holding the (already escaped) text, with the formatting in force.
    void writeText(const QByteArray &escapedText);
    // Appends a line-break run with the formatting in force.
    void writeBreak();
    // Sets the formatting; marks the writer changed when it differs from what is in force.
    void setFormat(bool boldOn, bool italicOn, bool underlineOn);
    // No formatting in force, no runs.
    void reset();
};

// The next line feed or formatting tag ("<b>", "<i>", "<u>" and their closing tags, letter
// case counting) at or after `from`: its position (-1 when none) and the token.
struct StyleToken
{
    int position = -1;
    QString token;
};
StyleToken nextStyleToken(const QString &text, int from);

// The text without the characters U+0001 to U+001F, U+007F and U+0080 to U+009F.
QString removeControlCharacters(const QString &text);

// Writes sources of the open project as Word documents: each source's title as a heading, then
// for every question the question as a sub-heading and the source's answer as one paragraph, in
// which each coding is a comment anchored to the coded range, attributed to its motif ("id:
// title") and reading "motif title by author".
//
// A package is built in memory and written in one go through a save file, so a failed export
// leaves an existing file as it was. Formatting starts afresh at each paragraph: the tags of a
// title ("<b>" and the like) format the rest of that title only, and an answer's formatting is
// read from its parsed runs, so markup characters that the answer holds as text stay text. Each
// answer is parsed once, whatever the number of its codings.
class DocxSourceExporter : public QObject
{
    Q_OBJECT

public:
    explicit DocxSourceExporter(TPJFile *file, QObject *parent = nullptr);

    // All sources of the project into one package at the path, with source headings.
    bool doExport(const QString &path);
    // The sources, in the given order, into one package.
    bool doExport(const QString &path, const QList<Source> &sources, bool includeTitle);
    // One package per source into the folder (made with its parents when missing), named by the
    // source's export GUID or by its id and title. False when the folder cannot be made or a
    // package cannot be written; the other sources are still written, and failedSources() names
    // those that were not.
    bool doExportSeparateSources(const QString &folder, bool useGUID, bool includeTitle);
    // The titles of the sources that the last per-source export could not write.
    const QStringList &failedSources() const { return m_failedSources; }

    // The file name of a source in the per-source export without GUIDs: "<id>_<title>.docx",
    // the title trimmed ("Untitled" when blank), its "/", "\" and NUL and its leading dots
    // replaced by "_", so that the name stays inside the folder; a title too long for a file
    // name of maxFileNameBytes bytes (in the file system's encoding) is cut to fit, whole
    // characters only.
    static QString separateFileName(int sourceId, const QString &title);
    static constexpr int maxFileNameBytes = 255;

    // The text made safe for XML character data and attributes, in UTF-8.
    static QByteArray escapeWithStreamWriter(const QString &text);

    // The generated parts of the last package.
    const QByteArray &documentXml() const { return m_document; }
    const QByteArray &commentsXml() const { return m_comments; }

    bool saveZip(const QString &path);
    void writeBegining();
    void writeEnd();
    void writeSourceHeader(const Source &source);
    void writeQuestion(const QVariant &question);
    void writeAnswer(const QuestionAnswer &answer);
    void writeHighlightStart(int id);
    void writeHighlightEnd(int id);
    void writeHighlightComment(const Highlight &highlight);
    // Tagged text to runs: the text between tokens as runs, a line feed as a line-break run, the
    // formatting tags switching the formatting of the runs that follow.
    QByteArray parseAndConvert(const QString &text);
    QByteArray parseAndConvert(const QVariant &text);

private:
    // The runs of the plain text [from, to) of the answer whose runs the cursor walks.
    class RunCursor;

    void reset();
    void writeHeading(const char *style, const QString &text);
    // Runs of a plain text in the formatting in force: its line feeds as line-break runs.
    void writePlain(QStringView text);
    QString motifTitle(int motifId);

    TPJFile *m_file;
    QByteArray m_document;
    QByteArray m_comments;
    StyleWriter m_styleWriter;
    // The titles of the motifs looked up so far, by id.
    QHash<int, QString> m_motifTitles;
    QStringList m_failedSources;
};
