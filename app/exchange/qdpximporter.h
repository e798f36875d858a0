#pragma once

#include "message.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVector>
#include <QXmlStreamReader>

#include <memory>
#include <random>

class Project;

// Reads a REFI-QDA exchange archive (".qdpx") of this or another tool into a new single-question
// project and stores it through the project service.
//
// The archive is unpacked into a private temporary folder, removed on every path. Entries whose
// names lead outside it ("..", absolute names) and links are skipped. Entries are inflated
// without trusting their headers; an archive of more than 100,000 entries, one that inflates to
// more than 4 GiB, or to more than 256 MiB and more than 100 times its own size, and one with a
// damaged entry are refused, each with a message that says what was found. DOCX documents of
// the sources count against the same budget. The document is read in one pass; a document type
// declaration is refused, so no entity is ever read or expanded.
//
// Text files are named by "internal://" or "relative://" paths inside the sources folder;
// "absolute://" paths are not read. Selections count code points of the source's text file.
// They are converted to the stored text: a byte-order mark is not counted, carriage returns
// count but are dropped, ranges are clipped to the text, and empty ranges are dropped. A
// selection whose positions are not non-negative integers, or that ends before it starts, is
// skipped; a coding directly inside a text source codes its whole text. A note becomes a memo of
// the first source that refers to it, by itself or by one of its selections: on the note's own
// selection, else on the referring selection's range, else on the whole text. References to
// GUIDs that the document never defines are dropped with what carries them.
//
// What the import had to leave out (notes without a source, skipped selections, sources whose
// text file could not be read) is told by notice() after a successful import.
class QDPXImporter : public QObject
{
    Q_OBJECT

public:
    // The author is given to every motif (and to property links when the document names no
    // user); motifs are placed at random on a canvas of the given size.
    QDPXImporter(const QString &author, int canvasWidth, int canvasHeight,
                 QObject *parent = nullptr);
    ~QDPXImporter() override;

    // Makes the placement of motifs repeatable.
    void setSeed(quint32 seed) { m_random.seed(seed); }

    // The whole import: the result of writing the new project, or why nothing was written.
    Message importQDPX(const QString &archivePath, const QJsonObject &projectInfo,
                       const QString &password = QString());
    // After a successful import, what it left out, one line per kind; empty when nothing.
    QString notice() const { return m_notice; }

    // The id of the GUID among those of one kind: its position plus one, appended when new.
    // Braces and letter case do not matter; text that is no UUID counts as the null UUID.
    static int getIdForGuid(const QString &guid, QList<QUuid> &guids, QHash<QUuid, int> &index);

    // The limits of an archive: the ratio applies once the inflated total passes the floor.
    static constexpr int maxEntries = 100000;
    static constexpr int inflationFactor = 100;
    static constexpr qint64 ratioFloor = qint64(256) << 20;
    static constexpr qint64 maxInflated = qint64(4) << 30;
    static constexpr int maxCodeDepth = 64;

private:
    enum class Failure { None, Invalid, Parsing, Refused };

    // A source's text as stored, with the stored (UTF-16) position of each code point of the
    // text it was read from (one more than that text's code points).
    struct SourceText
    {
        QString text;
        QVector<int> storedAt;
    };
    struct Selection
    {
        int motifGuid = 0; // code GUID id
        int start = 0;
        int end = 0;
        QString author;
        QDateTime timestamp;
        // Codes the whole text: the range is set once the text is known.
        bool wholeText = false;
    };
    struct PendingSource
    {
        int id = 0;
        QString title;
        QString author;
        QDateTime timestamp;
        SourceText text;
        QVector<Selection> codings;
    };
    struct PendingNote
    {
        int id = 0;
        QString guidText;
        QString author;
        QString content;
        bool hasSelection = false;
        int start = -1;
        int end = -1;
    };
    struct PendingMotif
    {
        int id = 0;
        int parentId = -1;
        QString color;
        QString title;
        QString description;
        int x = 0;
        int y = 50;
    };
    struct PendingLink
    {
        int sourceId = 0;
        int valuePosition = 0;
    };

    // Why the archive is refused; empty when it was unpacked.
    QString unpack(const QString &archivePath, const QString &folder);
    QString inflationRefusal(quint64 inflated, qint64 archiveSize) const;
    Failure readDocument(const QString &path);
    void processUsers();
    void processCodes();
    int processCode(int parentId, int level, int levelTwoId);
    void processVariables();
    void processCases();
    void processSources();
    void processTextSource();
    // Reads a selection of a text source with its codings and note references.
    void processSelection(PendingSource &source);
    // Reads a coding of the selection (or of the whole text) with its code references, unless
    // the selection is not valid, and its note references.
    void processCoding(PendingSource &source, Selection &selection, bool valid = true);
    // A note that the source refers to, through a selection of that range when given.
    void referNote(const QString &note, int sourceId, const Selection *range);
    void processNotes();
    void processSets();
    // Gives each note that a source refers to its range; counts the others.
    void attachNotes();
    // Builds the project from what was read, leaving out what refers to undefined GUIDs.
    void assemble();
    QString composeNotice() const;

    // The text of a source or note file named by a plainTextPath, if it names a regular file
    // inside the sources folder that could be read.
    bool readTextFile(const QString &plainTextPath, SourceText &text);
    static SourceText storedText(const QString &read);
    // The stored range of a selection in code points, clipped; false when it is empty.
    static bool storedRange(const SourceText &text, int start, int end, int &from, int &length);
    QString userName(const QString &guid) const;
    QString readText();
    void fail(Failure failure);

    QString m_author;
    int m_width;
    int m_height;
    int m_x = 0;
    int m_y = 50;
    std::mt19937 m_random;

    QDir m_sources;
    std::unique_ptr<Project> m_project;
    QXmlStreamReader m_xml;
    Failure m_failure = Failure::None;
    QString m_refusal;
    QString m_notice;
    int m_codeDepth = 0;
    // What the archive may inflate to, its documents' parts included, and what is left of it.
    qint64 m_inflationBudget = 0;
    qint64 m_budgetLeft = 0;

    QMap<QString, QString> m_users;
    QList<QUuid> m_variableGuids, m_sourceGuids, m_codeGuids, m_noteGuids;
    QHash<QUuid, int> m_variableIndex, m_sourceIndex, m_codeIndex, m_noteIndex;
    QSet<int> m_definedVariables, m_definedSources, m_definedCodes, m_definedNotes;
    QList<QPair<int, QString>> m_values;
    QHash<QPair<int, QString>, int> m_valueIndex;
    QVector<PendingLink> m_links;
    QVector<PendingMotif> m_motifs;
    QVector<QPair<int, QString>> m_variables;
    QVector<PendingSource> m_pendingSources;
    QHash<int, int> m_sourceAt;
    QVector<PendingNote> m_notes;
    QMap<QString, int> m_noteSources;
    // The range (code points) of the selection through which a note's source refers to it.
    QMap<QString, QPair<int, int>> m_noteRanges;
    int m_invalidSelections = 0;
    int m_notesWithoutSource = 0;
    // Sources left without text because their file was not read, with the reason.
    QStringList m_emptySources;
    QVector<QPair<int, QString>> m_groups;
    QVector<QPair<int, int>> m_members;
};
