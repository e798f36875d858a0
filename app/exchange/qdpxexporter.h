#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>

class ExportController;
class Highlight;
class Memo;
class Motif;
class Project;
class QDir;
class QFile;
class QTextStream;
class Source;

// The user table of one export: author names to their GUIDs, in ordinal order of the names.
class Users
{
public:
    // The name's GUID text, made on first use.
    QString getGuid(const QString &name);
    const QMap<QString, QUuid> &table() const { return m_guids; }
    bool isEmpty() const { return m_guids.isEmpty(); }

private:
    QMap<QString, QUuid> m_guids;
    // The same GUIDs as text.
    QHash<QString, QString> m_texts;
};

// One case of the exchange file while it is built: sources whose property values are equal.
struct Case
{
    // Metadata key id to the value text, by key id.
    QMap<int, QString> values;
    // The GUIDs of the case's sources.
    QStringList sources;
};

// Writes the open project as a REFI-QDA exchange archive (".qdpx"): the project document
// "project.qde" and, in "sources/", per source its plain text and its DOCX document. The document
// is composed in memory from a snapshot of the stored project, section by section, and written in
// one pass; the archive is packed from a private work folder that is removed afterwards, and
// replaces an existing file only once it is complete.
//
// Positions in the document count Unicode code points from the start of the source's text file,
// which holds the source's answers one after the other.
class QDPXExporter : public QObject
{
    Q_OBJECT

public:
    // Takes the snapshot of the controller's open project (not yet loaded).
    explicit QDPXExporter(ExportController *controller, QObject *parent = nullptr);
    ~QDPXExporter() override;

    // The whole export to the archive at path; true when the archive was written.
    bool exportQDPX(const QString &path);

    // Text from project data as it goes into the document: cut at a NUL, without the formatting
    // tags, curly quotation marks made plain, escaped for XML, form feeds as line feeds, and
    // without the characters that XML 1.0 does not allow.
    static QString escapeText(const QString &text);
    // A new random GUID: 36 lower-case characters, no braces.
    static QString getGuid();
    // Two blanks per level.
    static QString indent(int level);

private:
    // A source's text file: its answers' texts one after the other, with where each begins.
    struct AnswerText
    {
        int questionId = -1;
        QString text;
        // Code points before this answer in the source's text.
        int offset = 0;
        // Code point index per UTF-16 index (one more than the text's length); empty when both
        // count alike.
        QVector<int> codePointAt;
        int codePoints = 0;
    };
    struct SourceText
    {
        QVector<AnswerText> answers;
        int codePoints = 0;
    };

    // The document into its file, with the sources' text files in the folder; false when a
    // file cannot be written.
    bool writeDocument(const QDir &sources, const QString &author);
    void prepare();
    // A range of an answer of the source, as code points in the source's text file.
    QPair<int, int> position(int sourceId, int questionId, int start, int end) const;

    void exportCodeBook();
    void exportCode(const Motif &motif, int depth);
    void exportCases();
    void exportCase(const Case &c, int level);
    void exportNotes();
    void exportSets();
    bool exportSources(const QDir &dir);
    bool exportSource(const Source &source, int level, const QDir &dir);
    void exportUsers();
    void exportVariables();
    void write();

    // The export GUIDs of the snapshot's entities, made on first use.
    QString motifGuid(Motif &motif);
    QString sourceGuid(Source &source);
    // Whether the time is set: valid, and not the service's stored form of no time.
    static bool isSet(const QDateTime &time);
    // ` name="value"`, or nothing for an unset time.
    static QString timeAttribute(const char *name, const QDateTime &time);

    ExportController *m_controller;
    QSharedPointer<Project> m_project;
    QFile *m_file = nullptr;
    QTextStream *m_stream = nullptr;
    QHash<int, QString> m_noteGuids;
    Users m_users;
    // The seven section texts.
    QString m_usersSection;
    QString m_codeBookSection;
    QString m_casesSection;
    QString m_notesSection;
    QString m_setsSection;
    QString m_sourcesSection;
    QString m_variablesSection;

    // Lookups over the snapshot, made once per export.
    QHash<int, Motif *> m_motifs;
    // The export GUIDs of the motifs as text, by motif id.
    QHash<int, QString> m_motifGuids;
    QHash<int, QList<Motif *>> m_children;
    QSet<int> m_writtenMotifs;
    QHash<int, QList<Highlight *>> m_highlights;
    QHash<int, QList<Memo *>> m_memos;
    QHash<int, SourceText> m_texts;
    // The session's GUIDs of the sources' Word files, by source id.
    QHash<int, QUuid> m_richTextGuids;
    // The GUID of the document's writer among the users.
    QString m_author;
};
