// The session's CSV exports: memos, quotes, motifs, sources and chat, each a file of the chosen
// folder.

#include "tpjfile.h"

#include "chatmessage.h"
#include "dataaccess.h"
#include "group.h"
#include "memo.h"
#include "motif.h"
#include "motifgroup.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSaveFile>
#include <QUrl>

namespace {

// A quoted cell: length characters of the text from start (the rest of it for -1), form feeds
// as line feeds, typographic apostrophes as plain ones, double quotes doubled. A text that a
// spreadsheet would take for a formula gets a leading apostrophe.
QString csvField(const QString &text, int start = 0, int length = -1)
{
    QString cell = text.mid(start, length);
    cell.replace(QChar(0x000C), QChar(0x000A));
    cell.replace(QChar(0x2019), QLatin1Char('\''));
    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!cell.isEmpty() && formulaStarts.contains(cell.front()))
        cell.prepend(QLatin1Char('\''));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

// The quoted passage of the plain text of that source's answer to the question.
QString passageField(const QuestionAnswerMainModel *answers, int sourceId, int questionId,
                     int start, int length)
{
    const QString text = answers
                             ? answers->findBySourceAndQuestion(sourceId, questionId).textAnswer()
                             : QString();
    return csvField(text, start, length);
}

// Joins the texts with ",", as the exports join several values into one cell: a comma goes
// before a text only when the joined text so far is not empty.
QString joined(const QStringList &texts)
{
    QString result;
    for (const QString &text : texts) {
        if (!result.isEmpty())
            result += QLatin1Char(',');
        result += text;
    }
    return result;
}

// Every row of the type, in the service's order; false when the list could not be read (no
// project, refused, or an answer with errors).
template<typename T>
bool readAll(const DataHelper &dataHelper, QList<T> *rows)
{
    const QJsonValue list = dataHelper.rawQuery(DataAccessDetail::findAllText<T>(),
                                                DataAccessDetail::listName<T>());
    if (!list.isArray())
        return false;
    *rows = DataAccessDetail::toRows<T>(list.toArray(), "findAll");
    return true;
}

// One CSV file written through a save file: the old file is replaced only when every line was
// written.
class CsvFile
{
public:
    CsvFile(const QString &folder, const char *baseName)
        : m_file(folder + QDir::separator() + QLatin1String(baseName) + QLatin1String(".csv"))
    {
    }

    // Opens the file; logs and gives false when it cannot.
    bool open()
    {
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return true;
        qDebug() << "Cannot write to" << m_file.fileName();
        return false;
    }
    // Writes the cells, each followed by a comma, and the line end; a header line starts with
    // its fixed text.
    void writeLine(const QStringList &cells, const char *fixedText = "")
    {
        QString line = QLatin1String(fixedText);
        for (const QString &cell : cells)
            line += cell + QLatin1Char(',');
        line += QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        if (m_file.write(bytes) != bytes.size())
            m_failed = true;
    }
    // Opens the file and reads every row of the type into rows; false, with ok cleared and
    // nothing written, when either fails.
    template<typename T>
    bool openAndRead(const DataHelper &dataHelper, QList<T> *rows, bool &ok)
    {
        if (open() && readAll(dataHelper, rows))
            return true;
        abandon(ok);
        return false;
    }
    // Drops what was written, keeping the old file, and clears ok.
    void abandon(bool &ok)
    {
        m_file.cancelWriting();
        ok = false;
    }
    // Keeps the file, setting written, or after a failure clears ok.
    void finish(bool &ok, bool &written)
    {
        if (commit())
            written = true;
        else
            ok = false;
    }
    // Keeps the written file; false (the old file kept) after a write error.
    bool commit()
    {
        if (m_failed) {
            m_file.cancelWriting();
            m_file.commit();
            qDebug() << "Cannot write to" << m_file.fileName();
            return false;
        }
        if (m_file.commit())
            return true;
        qDebug() << "Cannot write to" << m_file.fileName();
        return false;
    }

private:
    QSaveFile m_file;
    bool m_failed = false;
};

} // namespace

// The project's metadata as columns: the quoted key texts, and per source its value texts.
class MetadataColumns
{
public:
    explicit MetadataColumns(const TPJFile &session)
        : m_session(session)
    {
        if (SourceMetadataKeyModel *keys = session.getSourceMetadataKeyModel())
            m_keys = keys->items();
    }

    QStringList header() const
    {
        QStringList cells;
        for (const SourceMetadataKey &key : m_keys)
            cells.append(csvField(key.key()));
        return cells;
    }

    // The quoted cells of the source, one per key.
    QStringList cells(int sourceId)
    {
        const auto cached = m_cells.constFind(sourceId);
        if (cached != m_cells.cend())
            return cached.value();
        QStringList cells;
        SourceMetadataModel *links = m_session.getSourceMetadataModel();
        SourceMetadataValueModel *values = m_session.getSourceMetadataValueModel();
        for (const SourceMetadataKey &key : m_keys) {
            QStringList texts;
            if (links) {
                for (const SourceMetadata &link : links->findWithKeyAndSource(key.keyId(), sourceId))
                    texts.append(values ? values->findItemWithId(link.valueId()).value().toString()
                                        : QString());
            }
            cells.append(csvField(joined(texts)));
        }
        m_cells.insert(sourceId, cells);
        return cells;
    }

private:
    const TPJFile &m_session;
    QList<SourceMetadataKey> m_keys;
    QHash<int, QStringList> m_cells;
};

bool TPJFile::exportAsCSV(const QString &outputFolder)
{
    const QFileInfo folder(outputFolder);
    if (!folder.exists() || !folder.isDir()) {
        qDebug() << "Output folder does not exist!";
        return false;
    }
    if (!folder.isWritable()) {
        qDebug() << "Output folder is not writable!";
        return false;
    }
    if (!isOpened())
        return false;
    bool ok = true;
    bool written = false;
    exportMemos(outputFolder, ok, written);
    exportQuotes(outputFolder, ok, written);
    exportMotifs(outputFolder, ok, written);
    exportSources(outputFolder, ok, written);
    exportChat(outputFolder, ok, written);
    if (written)
        QDesktopServices::openUrl(QUrl::fromLocalFile(outputFolder));
    return ok;
}

void TPJFile::exportMemos(const QString &folder, bool &ok, bool &written)
{
    CsvFile file(folder, "Memos");
    QList<Memo> memos;
    if (!file.openAndRead(m_dataHelper, &memos, ok))
        return;
    MetadataColumns metadata(*this);
    file.writeLine(metadata.header(),
                   "memoID, author, sourceID, sourceTitle, questionID, memo, quote,");
    for (const Memo &memo : qAsConst(memos)) {
        file.writeLine(QStringList{QString::number(memo.memoId()), csvField(memo.author()),
                                   QString::number(memo.sourceId()),
                                   csvField(sourceTitle(memo.sourceId())),
                                   QString::number(memo.questionId()), csvField(memo.content()),
                                   passageField(m_questionAnswerModel, memo.sourceId(),
                                                memo.questionId(), memo.start(), memo.length())}
                       + metadata.cells(memo.sourceId()));
    }
    file.finish(ok, written);
}

void TPJFile::exportQuotes(const QString &folder, bool &ok, bool &written)
{
    CsvFile file(folder, "Quotes");
    QList<Highlight> codings;
    if (!file.openAndRead(m_dataHelper, &codings, ok))
        return;
    QHash<int, QString> motifTitles;
    for (const Motif &motif : allMotifsOfModel())
        motifTitles.insert(motif.motifId(), motif.title());
    MetadataColumns metadata(*this);
    file.writeLine(metadata.header(), "highlightID, color, start, length, end, author, motifID, "
                                      "motifTitle, sourceID, sourceTitle, questionID, quote,");
    for (const Highlight &coding : qAsConst(codings)) {
        file.writeLine(
            QStringList{QString::number(coding.highlightId()), coding.color().name(),
                        QString::number(coding.start()), QString::number(coding.length()),
                        QString::number(coding.start() + coding.length()),
                        csvField(coding.author()), QString::number(coding.motifId()),
                        csvField(motifTitles.value(coding.motifId())),
                        QString::number(coding.sourceId()), csvField(sourceTitle(coding.sourceId())),
                        QString::number(coding.questionId()),
                        passageField(m_questionAnswerModel, coding.sourceId(), coding.questionId(),
                                     coding.start(), coding.length())}
            + metadata.cells(coding.sourceId()));
    }
    file.finish(ok, written);
}

void TPJFile::exportMotifs(const QString &folder, bool &ok, bool &written)
{
    CsvFile file(folder, "Motifs");
    QList<Motif> motifs;
    QList<Source> sources;
    if (!file.openAndRead(m_dataHelper, &motifs, ok))
        return;
    // The codings' motif and source only: the counts of the file.
    const QJsonValue codings
        = m_dataHelper.rawQuery(QStringLiteral("{highlightQueryList{motifId sourceId}}"),
                                QStringLiteral("highlightQueryList"));
    if (!codings.isArray() || !readAll(m_dataHelper, &sources)) {
        file.abandon(ok);
        return;
    }
    QHash<QPair<int, int>, int> perMotifAndSource;
    QHash<int, int> perMotif;
    QHash<int, int> perSource;
    for (const QJsonValue &value : codings.toArray()) {
        const QJsonObject coding = value.toObject();
        const int motifId = coding.value(QLatin1String("motifId")).toInt();
        const int sourceId = coding.value(QLatin1String("sourceId")).toInt();
        ++perMotifAndSource[qMakePair(motifId, sourceId)];
        ++perMotif[motifId];
        ++perSource[sourceId];
    }

    QStringList header;
    for (const Source &source : qAsConst(sources))
        header.append(csvField(source.title()));
    file.writeLine(header, "motifID, parentMotifID, color, title, description, timestamp, "
                           "author, groups, x, y, quotes,");
    for (const Motif &motif : qAsConst(motifs)) {
        QStringList groups;
        if (m_motifGroupModel) {
            for (const MotifGroup &link : m_motifGroupModel->findWithMotif(motif))
                groups.append(m_groupModel ? m_groupModel->findItemWithId(link.groupId()).title()
                                           : QString());
        }
        QStringList cells{QString::number(motif.motifId()),
                          QString::number(motif.parentMotifId()),
                          motif.color().name(),
                          csvField(motif.title()),
                          csvField(motif.description()),
                          motif.timestamp().toString(Qt::TextDate),
                          csvField(motif.author()),
                          csvField(joined(groups)),
                          QString::number(motif.x()),
                          QString::number(motif.y()),
                          QString::number(perMotif.value(motif.motifId()))};
        for (const Source &source : qAsConst(sources))
            cells.append(
                QStringLiteral("%1 of %2")
                    .arg(perMotifAndSource.value(qMakePair(motif.motifId(), source.sourceId())))
                    .arg(perSource.value(source.sourceId())));
        file.writeLine(cells);
    }
    file.finish(ok, written);
}

void TPJFile::exportSources(const QString &folder, bool &ok, bool &written)
{
    CsvFile file(folder, "Sources");
    QList<Source> sources;
    if (!file.openAndRead(m_dataHelper, &sources, ok))
        return;
    MetadataColumns metadata(*this);
    file.writeLine(metadata.header(), "sourceID, title, author, timestamp, answer,");
    for (const Source &source : qAsConst(sources)) {
        QStringList answers;
        if (m_questionAnswerModel) {
            for (const QuestionAnswer &answer :
                 m_questionAnswerModel->findForSourceId(source.sourceId()))
                answers.append(answer.textAnswer());
        }
        file.writeLine(QStringList{QString::number(source.sourceId()), csvField(source.title()),
                                   csvField(source.author()),
                                   source.timestamp().toString(Qt::TextDate),
                                   csvField(joined(answers))}
                       + metadata.cells(source.sourceId()));
    }
    file.finish(ok, written);
}

void TPJFile::exportChat(const QString &folder, bool &ok, bool &written)
{
    CsvFile file(folder, "Chat");
    QList<ChatMessage> messages;
    if (!file.openAndRead(m_dataHelper, &messages, ok))
        return;
    file.writeLine({}, "author, message, timestamp,");
    for (const ChatMessage &message : qAsConst(messages))
        file.writeLine(QStringList{csvField(message.author()), csvField(message.message()),
                                   message.timestamp().toString(Qt::ISODate)});
    file.finish(ok, written);
}
