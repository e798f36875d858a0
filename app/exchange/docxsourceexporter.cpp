/*
 * Writes sources, their questions and coded answers as docx packages. An export clears its
 * buffers, then appends to two XML parts side by side: the document body and the comments, where
 * each coding becomes one comment tied to the body by its id. Headings go through
 * parseAndConvert(), which reads style tags in the text, while answers take their formatting from
 * text runs walked by RunCursor; both share one StyleWriter, which is reset before each paragraph.
 * saveZip() finally packs both parts with the fixed template parts. The target file is touched
 * only in that last step.
 */
#include "docxsourceexporter.h"

#include "highlight.h"
#include "motif.h"
#include "questionanswermainmodel.h"
#include "questionmodel.h"
#include "source.h"
#include "sourcemodel.h"
#include "tpjfile.h"
#include "xmlcharacters.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <QtGui/private/qzipwriter_p.h>

#include <algorithm>

namespace {

// The start tags of both generated parts' root elements share these namespace declarations.
#define DOCX_NAMESPACES \
    " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"" \
    " xmlns:mo=\"http://schemas.microsoft.com/office/mac/office/2008/main\"" \
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"" \
    " xmlns:mv=\"urn:schemas-microsoft-com:mac:vml\"" \
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"" \
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"" \
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"" \
    " xmlns:v=\"urn:schemas-microsoft-com:vml\"" \
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\"" \
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"" \
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"" \
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"" \
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"" \
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"" \
    " xmlns:wpi=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\"" \
    " xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"" \
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"" \
    " mc:Ignorable=\"w14 wp14\""

const char xmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The template parts, in the order in which they enter a package.
const char *const templateParts[] = {"[Content_Types].xml", "word/_rels/document.xml.rels",
                                     "word/styles.xml",     "word/settings.xml",
                                     "word/fontTable.xml",  "_rels/.rels",
                                     "docProps/app.xml",    "docProps/core.xml",
                                     "docProps/custom.xml"};

// Tab, line feed and carriage return count too, so text that goes through escaping loses them.
// Line feeds that should show must be turned into breaks first.
bool isControlCharacter(ushort code)
{
    // NUL cannot stand in an XML document either.
    return code <= 0x1F || (code >= 0x7F && code <= 0x9F);
}

// Appends the text without control characters and the other characters that XML forbids, with
// "&", "<", ">" and the double quote written as references.
void appendEscaped(QString &output, QStringView text)
{
    for (int index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        const ushort code = character.unicode();
        if (isControlCharacter(code) || !allowedInXml(text, index))
            continue;
        switch (code) {
        case '&':
            output += QLatin1String("&amp;");
            break;
        case '<':
            output += QLatin1String("&lt;");
            break;
        case '>':
            output += QLatin1String("&gt;");
            break;
        case '"':
            output += QLatin1String("&quot;");
            break;
        default:
            output += character;
        }
    }
}

// Both escaping steps, in UTF-8.
QByteArray escaped(QStringView text)
{
    QString output;
    output.reserve(text.size() + 16);
    appendEscaped(output, text);
    return output.toUtf8();
}

QByteArray number(int value)
{
    return QByteArray::number(value);
}

// A coding's start or end in its answer's plain text.
struct CodingEvent
{
    int position;
    bool start;
    // The index into the answer's list of codings, not the coding's id.
    int coding;
};

} // namespace

// Walks an answer's runs along increasing ranges of its plain text.
class DocxSourceExporter::RunCursor
{
public:
    explicit RunCursor(QVector<QuestionAnswer::TextRun> runs)
        : m_runs(std::move(runs))
    {
    }

    // Calls write(piece, run) for each run's part of [from, to); from is never below the
    // previous call's from.
    template<typename Write>
    void forEach(int from, int to, Write write)
    {
        // Drops the runs that end at or before the range for good, which is why ranges may not go
        // backwards.
        while (m_index < m_runs.size() && m_start + m_runs.at(m_index).text.size() <= from) {
            m_start += m_runs.at(m_index).text.size();
            ++m_index;
        }
        // A local position, because a run that reaches past this range is needed again by the next
        // one. With runs "abcd" and "ef", the range [2, 5) gives "cd" and "e", and m_index stays
        // at the first run; a following range from 5 drops that run and starts in the second.
        int start = m_start;
        for (int index = m_index; index < m_runs.size() && start < to; ++index) {
            const QuestionAnswer::TextRun &run = m_runs.at(index);
            const int size = run.text.size();
            const int first = qMax(from, start) - start;
            const int last = qMin(to, start + size) - start;
            // Leaves out empty runs. The piece is a view into the text that m_runs holds, so it
            // stays valid while the cursor lives.
            if (last > first)
                write(QStringView(run.text).mid(first, last - first), run);
            start += size;
        }
    }

private:
    QVector<QuestionAnswer::TextRun> m_runs;
    int m_index = 0;
    // The plain-text position of the run at m_index.
    int m_start = 0;
};

// Appends one run of text. The property element is rebuilt only after a format change and
// otherwise reused, so a long text in one format builds it once.
void StyleWriter::writeText(const QByteArray &escapedText)
{
    if (changed) {
        runProperties.clear();
        // The schema for run properties fixes the order of these elements: bold, italic,
        // underline.
        if (bold)
            runProperties += "<w:b/>";
        if (italic)
            runProperties += "<w:i/>";
        if (underline)
            runProperties += "<w:u w:val=\"single\"/>";
        if (!runProperties.isEmpty())
            runProperties = "<w:rPr>" + runProperties + "</w:rPr>";
        changed = false;
    }
    output += "<w:r>";
    output += runProperties;
    // Without this attribute a reader may drop spaces at the ends of the text, and words split
    // between two runs would join.
    output += "<w:t xml:space=\"preserve\">";
    output += escapedText;
    output += "</w:t></w:r>";
}

void StyleWriter::writeBreak()
{
    output += "<w:r>";
    // These are the properties of the last writeText() call; a format change since then is not in
    // them yet. Callers write the text before the break first, even when it is empty, which brings
    // them up to date.
    output += runProperties;
    output += "<w:br/></w:r>";
}

// Only records the new format. Nothing is written until the next text, so several changes in a row
// cost one rebuild.
void StyleWriter::setFormat(bool boldOn, bool italicOn, bool underlineOn)
{
    if (bold == boldOn && italic == italicOn && underline == underlineOn)
        return;
    bold = boldOn;
    italic = italicOn;
    underline = underlineOn;
    changed = true;
}

void StyleWriter::reset()
{
    // The cleared properties match a format with everything off, so no rebuild is pending.
    bold = italic = underline = changed = false;
    runProperties.clear();
    output.clear();
}

// Finds the nearest line feed or style tag at or after the given index; the position is negative
// when there is none. In "a<b>c" followed by a line feed, a search from 0 gives "<b>" at 1,
// although the line feed at 5 was found first. Tags match in lower case only.
StyleToken nextStyleToken(const QString &text, int from)
{
    StyleToken found;
    const int lineFeed = text.indexOf(QLatin1Char('\n'), from);
    if (lineFeed >= 0) {
        found.position = lineFeed;
        found.token = QStringLiteral("\n");
    }
    static const QString tags[] = {QStringLiteral("<b>"),  QStringLiteral("<i>"),
                                   QStringLiteral("<u>"),  QStringLiteral("</b>"),
                                   QStringLiteral("</i>"), QStringLiteral("</u>")};
    for (const QString &tag : tags) {
        const int at = text.indexOf(tag, from);
        if (at >= 0 && (found.position < 0 || at < found.position)) {
            found.position = at;
            found.token = tag;
        }
    }
    return found;
}

// Line feeds and tabs go as well, and nothing is put in their place. Characters are not escaped
// here.
QString removeControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        if (!isControlCharacter(character.unicode()))
            result += character;
    }
    return result;
}

DocxSourceExporter::DocxSourceExporter(TPJFile *file, QObject *parent)
    : QObject(parent)
    , m_file(file)
{
}

QByteArray DocxSourceExporter::escapeWithStreamWriter(const QString &text)
{
    return escaped(text);
}

bool DocxSourceExporter::doExport(const QString &path)
{
    SourceModel *sources = m_file ? m_file->getSourceModel() : nullptr;
    return doExport(path, sources ? sources->items() : QList<Source>(), true);
}

bool DocxSourceExporter::doExport(const QString &path, const QList<Source> &sources,
                                  bool includeTitle)
{
    // The buffers are members, so what an earlier export left in them must go before the new parts
    // are opened.
    reset();
    writeBegining();
    QuestionModel *questionModel = m_file ? m_file->getQuestionModel() : nullptr;
    const QList<Question> questions = questionModel ? questionModel->items() : QList<Question>();
    QuestionAnswerMainModel *answers = m_file ? m_file->getQuestionAnswerModel() : nullptr;
    for (const Source &source : sources) {
        if (includeTitle)
            writeSourceHeader(source);
        // Each source goes through all questions in the model's order, and writeAnswer() is called
        // even where no answer was found.
        for (const Question &question : questions) {
            // A copy: the service calls of writeAnswer may let the model change its rows.
            const QuestionAnswer answer = answers
                                              ? answers->findBySourceAndQuestion(source.sourceId(),
                                                                                 question.getId())
                                              : QuestionAnswer();
            writeAnswer(answer);
        }
    }
    writeEnd();
    return saveZip(path);
}

bool DocxSourceExporter::doExportSeparateSources(const QString &folder, bool useGUID,
                                                 bool includeTitle)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        qDebug() << "DocxSourceExporter::doExportSeparateSources: Cannot create output folder...";
        return false;
    }
    SourceModel *model = m_file ? m_file->getSourceModel() : nullptr;
    const QList<Source> sources = model ? model->items() : QList<Source>();
    m_failedSources.clear();
    bool result = true;
    // One failed source does not stop the others; its title is noted and the result becomes false.
    for (const Source &source : sources) {
        QString fileName;
        if (useGUID) {
            // No null check is needed: without a file the list of sources is empty and the loop
            // does not run.
            QUuid guid = m_file->ensureSourceExportGuid(source.sourceId());
            // A source that left the list meanwhile gets a name of its own.
            if (guid.isNull())
                guid = QUuid::createUuid();
            fileName = guid.toString(QUuid::WithoutBraces) + QStringLiteral(".docx");
        } else {
            fileName = separateFileName(source.sourceId(), source.title());
        }
        if (!doExport(folder + QLatin1Char('/') + fileName, {source}, includeTitle)) {
            qDebug() << "Failed to export Source:" << fileName;
            m_failedSources.append(source.title());
            result = false;
        }
    }
    return result;
}

// Builds a name from id and title, so equal titles of different sources do not collide. Source 7
// with the title "a/b" becomes "7_a_b.docx".
QString DocxSourceExporter::separateFileName(int sourceId, const QString &title)
{
    QString name = title.trimmed();
    if (name.isEmpty())
        name = tr("Untitled", "Source title");
    for (int index = 0; index < name.size() && name.at(index) == QLatin1Char('.'); ++index)
        name[index] = QLatin1Char('_');
    for (QChar &character : name) {
        // Separators would lead into another folder, and a zero character would end the name
        // early.
        if (character == QLatin1Char('/') || character == QLatin1Char('\\')
            || character.unicode() == 0)
            character = QLatin1Char('_');
    }
    // The id prefix and the suffix stay; the title gives up its last characters, a surrogate
    // pair as one.
    const QString prefix = QString::number(sourceId) + QLatin1Char('_');
    const QString suffix = QStringLiteral(".docx");
    // The limit counts encoded bytes, not characters. The prefix "12_" and the suffix take 8
    // bytes, and the title gets the rest.
    const int room = maxFileNameBytes - QFile::encodeName(prefix + suffix).size();
    if (QFile::encodeName(name).size() > room) {
        int bytes = 0;
        int kept = 0;
        // Adds whole characters while they fit. With room for 5 bytes and a title of three letters
        // that take 2 bytes each, the sums are 2 and 4; the third would make 6, so two letters are
        // kept.
        while (kept < name.size()) {
            const int width = name.at(kept).isHighSurrogate() && kept + 1 < name.size() ? 2 : 1;
            const int size = QFile::encodeName(name.mid(kept, width)).size();
            if (bytes + size > room)
                break;
            bytes += size;
            kept += width;
        }
        name.truncate(kept);
    }
    return prefix + name + suffix;
}

// Clears what belongs to one export. The cache of motif titles is left as it is.
void DocxSourceExporter::reset()
{
    m_styleWriter.reset();
    m_document.clear();
    m_comments.clear();
}

void DocxSourceExporter::writeBegining()
{
    // Both parts are opened together because writeAnswer() appends to the comments while it writes
    // the body.
    m_document += xmlDeclaration;
    m_document += "<w:document" DOCX_NAMESPACES "><w:body>";
    m_comments += xmlDeclaration;
    m_comments += "\r\n<w:comments" DOCX_NAMESPACES ">";
}

void DocxSourceExporter::writeEnd()
{
    m_document += "</w:body></w:document>";
    m_comments += "</w:comments>";
}

void DocxSourceExporter::writeSourceHeader(const Source &source)
{
    writeHeading("Heading1", source.title());
}

void DocxSourceExporter::writeQuestion(const QVariant &question)
{
    const QString text = question.toString();
    // An empty question text gets no heading paragraph at all.
    if (!text.isEmpty())
        writeHeading("Heading2", text);
}

void DocxSourceExporter::writeHeading(const char *style, const QString &text)
{
    // A style tag left open in an earlier text must not carry over into this heading.
    m_styleWriter.reset();
    m_document += "<w:p><w:pPr><w:pStyle w:val=\"";
    m_document += style;
    m_document += "\"/></w:pPr>";
    m_document += parseAndConvert(text);
    m_document += "</w:p>";
}

// Writes the question heading and one paragraph for the answer. The starts and ends of the codings
// are sorted by position and cut the text into ranges; each range is written up to the next event,
// then the event's marker. Codings may overlap, since a range marker is a point in the paragraph
// and not an enclosing element.
void DocxSourceExporter::writeAnswer(const QuestionAnswer &answer)
{
    // The invalid answer of a missing one has no codings to ask for.
    const bool missing = answer.sourceId() == -1 || answer.questionId() == -1 || !m_file;
    const QList<Highlight> codings
        = missing ? QList<Highlight>() : m_file->highlights(answer.sourceId(), answer.questionId());
    QVector<CodingEvent> events;
    events.reserve(codings.size() * 2);
    for (int index = 0; index < codings.size(); ++index) {
        events.append({codings.at(index).start(), true, index});
        events.append({codings.at(index).end(), false, index});
    }
    // The stable sort keeps the start of an empty coding before its own end. For codings [2, 5)
    // and [5, 8) in this order, the events are start at 2, end at 5, start at 5, end at 8, so the
    // first closes before the second opens.
    std::stable_sort(events.begin(), events.end(), [](const CodingEvent &a, const CodingEvent &b) {
        return a.position < b.position;
    });
    const int length = answer.length();

    QuestionModel *questions = m_file ? m_file->getQuestionModel() : nullptr;
    writeQuestion(questions ? questions->question(answer.questionId()) : QString());

    // The question heading used the same writer and may have left a format on.
    m_styleWriter.reset();
    m_document += "<w:p>";
    if (length == 0)
        m_document += parseAndConvert(tr("-- NO ANSWER --"));

    RunCursor cursor(answer.textRuns());
    // Empties only the output between ranges. The format stays, so a run cut by a coding goes on
    // with the same properties.
    auto writeRange = [&](int from, int to) {
        m_styleWriter.output.clear();
        cursor.forEach(from, to, [&](QStringView piece, const QuestionAnswer::TextRun &run) {
            m_styleWriter.setFormat(run.bold, run.italic, run.underline);
            writePlain(piece);
        });
        m_document += m_styleWriter.output;
    };
    int position = 0;
    for (const CodingEvent &event : events) {
        // Events at the same position have no text between them. The position only grows, as the
        // cursor requires, and one beyond the text simply takes what is left.
        if (position < event.position) {
            writeRange(position, event.position);
            position = event.position;
        }
        const Highlight &coding = codings.at(event.coding);
        if (event.start) {
            writeHighlightStart(coding.getId());
            writeHighlightComment(coding);
        } else {
            writeHighlightEnd(coding.getId());
        }
    }
    // The text after the last event, or the whole answer when it has no codings.
    if (position < length)
        writeRange(position, length);
    m_document += "</w:p>";
}

void DocxSourceExporter::writeHighlightStart(int id)
{
    m_document += "<w:commentRangeStart w:id=\"" + number(id) + "\"/>";
}

void DocxSourceExporter::writeHighlightEnd(int id)
{
    // The reference run follows the end marker and anchors the comment in the text. Start, end,
    // reference and comment must all carry the same id.
    m_document += "<w:commentRangeEnd w:id=\"" + number(id)
                  + "\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr>"
                    "<w:commentReference w:id=\""
                  + number(id) + "\"/></w:r>";
}

// Adds the coding's entry to the comments part. The author attribute holds the motif: number 12
// titled "Trust" gives "12: Trust". The coding's own author stands in the comment text after " by
// ".
void DocxSourceExporter::writeHighlightComment(const Highlight &highlight)
{
    const QString title = motifTitle(highlight.motifId());
    m_comments += "<w:comment w:id=\"" + number(highlight.getId()) + "\" w:author=\"";
    m_comments += escaped(QString::number(highlight.motifId()) + QStringLiteral(": ") + title);
    m_comments += '"';
    // The time in UTC; a coding without a time stamp has no date.
    const QDateTime stamp = highlight.timestamp();
    if (stamp.isValid()) {
        m_comments += " w:date=\"";
        // The quoted T and Z are written literally. Z declares UTC, so the time has to be
        // converted first.
        m_comments += stamp.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss'Z'")).toLatin1();
        m_comments += '"';
    }
    m_comments += " w:initials=\"\"><w:p><w:pPr><w:pStyle w:val=\"CommentText\"/></w:pPr>"
                  "<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:annotationRef/>"
                  "</w:r><w:r><w:t>";
    m_comments += escaped(title + QStringLiteral(" by ") + highlight.author());
    m_comments += "</w:t></w:r></w:p></w:comment>";
}

// Turns text with style tags into runs. Each tag switches one flag from there on and is not
// written itself; tags need not be nested or closed. "a<b>c</b>" gives "a" plain, "c" bold and an
// empty run at the end. The format is not reset here, so callers do that before a new paragraph.
QByteArray DocxSourceExporter::parseAndConvert(const QString &text)
{
    m_styleWriter.output.clear();
    int position = 0;
    for (;;) {
        const StyleToken token = nextStyleToken(text, position);
        if (token.position < 0)
            break;
        // The text before the token still has the old format, so it is written before the token
        // takes effect.
        m_styleWriter.writeText(escaped(QStringView(text).mid(position, token.position - position)));
        position = token.position + token.token.size();
        if (token.token == QLatin1String("\n")) {
            m_styleWriter.writeBreak();
            continue;
        }
        // In "<b>" the letter stands at index 1; in "</b>" the slash is there and the letter
        // follows at 2.
        const bool on = token.token.at(1) != QLatin1Char('/');
        const QChar kind = token.token.at(on ? 1 : 2);
        StyleWriter &style = m_styleWriter;
        // The two flags that the tag does not name keep their values.
        style.setFormat(kind == QLatin1Char('b') ? on : style.bold,
                        kind == QLatin1Char('i') ? on : style.italic,
                        kind == QLatin1Char('u') ? on : style.underline);
    }
    m_styleWriter.writeText(escaped(QStringView(text).mid(position)));
    return m_styleWriter.output;
}

QByteArray DocxSourceExporter::parseAndConvert(const QVariant &text)
{
    return parseAndConvert(text.toString());
}

// Appends to the writer's output without clearing it, as several pieces make up one range. Style
// tags are not read here: a "<b>" in an answer appears as those characters.
void DocxSourceExporter::writePlain(QStringView text)
{
    int position = 0;
    // Line feeds are cut out before escaping, which would drop them and join the lines.
    for (int lineFeed = text.indexOf(QLatin1Char('\n')); lineFeed >= 0;
         lineFeed = text.indexOf(QLatin1Char('\n'), position)) {
        m_styleWriter.writeText(escaped(text.mid(position, lineFeed - position)));
        m_styleWriter.writeBreak();
        position = lineFeed + 1;
    }
    m_styleWriter.writeText(escaped(text.mid(position)));
}

// Asks the file once for each motif id and keeps the title, also an empty one, since many codings
// can share a motif.
QString DocxSourceExporter::motifTitle(int motifId)
{
    auto found = m_motifTitles.constFind(motifId);
    if (found == m_motifTitles.constEnd())
        found = m_motifTitles.insert(motifId, m_file ? m_file->motif(motifId).title() : QString());
    return found.value();
}

// Builds the whole package in memory first, so a missing template part or a zip error ends the
// export before the target is opened.
bool DocxSourceExporter::saveZip(const QString &path)
{
    QByteArray package;
    QBuffer buffer(&package);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    QZipWriter writer(&buffer);
    writer.setCompressionPolicy(QZipWriter::AutoCompress);
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                         | QFile::WriteUser | QFile::ReadGroup | QFile::WriteGroup
                                         | QFile::ReadOther | QFile::WriteOther;
    // Unpacked folders need the execute bits to be entered. The permissions apply to entries added
    // afterwards, so they are set again before the files.
    writer.setCreationPermissions(readWrite | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup
                                  | QFile::ExeOther);
    for (const char *folder : {"_rels", "docProps", "word", "word/_rels"})
        writer.addDirectory(QLatin1String(folder));
    writer.setCreationPermissions(readWrite);
    for (const char *part : templateParts) {
        QFile resource(QStringLiteral(":/docx/BASE/") + QLatin1String(part));
        if (!resource.open(QIODevice::ReadOnly)) {
            qDebug() << "DocxSourceExporter: missing template part" << part;
            return false;
        }
        writer.addFile(QLatin1String(part), resource.readAll());
    }
    writer.addFile(QStringLiteral("word/comments.xml"), m_comments);
    writer.addFile(QStringLiteral("word/document.xml"), m_document);
    // Writes the central directory, without which the archive is incomplete; the status is read
    // after it to include errors from this step.
    writer.close();
    if (writer.status() != QZipWriter::NoError)
        return false;

    // Writes to a temporary file that replaces the target on commit. If an earlier step in the
    // chain fails, commit() is not reached and the old file stays.
    QSaveFile file(path);
    // The save file's commit does not see a failed flush of buffered bytes (a full disk):
    // flushed first, a short write keeps the old file.
    return file.open(QIODevice::WriteOnly) && file.write(package) == package.size() && file.flush()
           && file.commit();
}
