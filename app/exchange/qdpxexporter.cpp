/*
 * Writes a project as a QDPX archive: an XML document, project.qde, beside a sources folder of
 * text and DOCX files, zipped together. exportQDPX indexes the parsed project by id, builds each
 * XML section as a string, and lets write put the sections out in document order. The sections
 * refer to one another by GUID, so notes are built before the sources that cite them, and users
 * after the sections that name authors. Positions are counted in code points of a source's joined
 * answers, the same text that its .txt file holds.
 */
#include "qdpxexporter.h"

#include "exportcontroller.h"
#include "group.h"
#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "motifgroup.h"
#include "project.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "tpjfile.h"
#include "xmlcharacters.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator64>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <QUrl>

#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <cstdio>
#include <fstream>

namespace {

const QLatin1String schemaLocation(
    "urn:QDA-XML:project:1.0 http://schema.qdasoftware.org/versions/Project/v1.0/Project.xsd");
const QLatin1String origin("Tessaro 2.5.3 MacOS");

QString guidText(const QUuid &guid)
{
    return guid.toString(QUuid::WithoutBraces);
}

// A random (version 4) UUID from the process's generator, which is seeded from the system's:
// an export makes some hundred thousand of them.
QUuid randomUuid()
{
    // The masks fix the version and variant bits and leave the rest random. Bits 12 to 15 of high
    // become 4, so a third group of a3f1 turns into 43f1; the top two bits of low become binary
    // 10, so the fourth group begins with 8, 9, a or b.
    QRandomGenerator64 *random = QRandomGenerator64::global();
    const quint64 high = (random->generate() & ~quint64(0xF000)) | 0x4000;
    const quint64 low = (random->generate() & ~(quint64(0xC) << 60)) | (quint64(0x8) << 60);
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), uchar(low >> 56),
                 uchar(low >> 48), uchar(low >> 40), uchar(low >> 32), uchar(low >> 24),
                 uchar(low >> 16), uchar(low >> 8), uchar(low));
}

// The value goes in as it stands, so free text must pass through escapeText first; GUIDs, numbers
// and formatted times hold nothing that needs escaping.
QString attribute(const char *name, const QString &value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"") + value + QLatin1Char('"');
}

// Appends ` name="value"` without temporaries: the Sources section holds one element per coding.
void appendAttribute(QString &out, QLatin1String name, const QString &value)
{
    out += QLatin1Char(' ');
    out += name;
    out += QLatin1String("=\"");
    out += value;
    out += QLatin1Char('"');
}

// The archive beside the target, under a name of its own; moved over the target once complete.
bool packFolder(const QString &folder, const QString &target)
{
    const QFileInfo info(target);
    // Being in the target's own folder keeps the later rename within one file system, where it
    // replaces the target in a single step. On every earlier return the destructor removes the
    // partial file and an existing target stays as it was.
    QTemporaryFile partial(info.absolutePath() + QLatin1String("/.") + info.fileName()
                           + QLatin1String(".XXXXXX"));
    if (!partial.open()) {
        qDebug() << "Unable to create the archive" << target << partial.errorString();
        return false;
    }
    // Closing keeps the file and its name; only the name is needed from here on, for the standard
    // stream that Poco writes to.
    partial.close();
    const QByteArray partialPath = QFile::encodeName(partial.fileName());
    std::ofstream out(partialPath.constData(), std::ios::binary | std::ios::trunc);
    try {
        Poco::Zip::Compress compress(out, true);
        // The last argument leaves the root folder out of the entry names, so project.qde and
        // sources stand at the top of the archive rather than under the work folder's random name.
        compress.addRecursive(Poco::Path::forDirectory(QFile::encodeName(folder).toStdString()),
                              Poco::Zip::ZipCommon::CM_DEFLATE, Poco::Zip::ZipCommon::CL_MAXIMUM,
                              true);
        compress.close();
    } catch (const Poco::Exception &failure) {
        qDebug() << "Unable to write the archive:" << failure.displayText().c_str();
        return false;
    } catch (const std::exception &failure) {
        qDebug() << "Unable to write the archive:" << failure.what();
        return false;
    }
    out.close();
    // Buffered bytes may reach the disk only at close, so a full disk can show itself as late as
    // this. The check has to come before the rename, or a cut-off archive would replace a good
    // one.
    if (!out) {
        qDebug() << "Unable to write the archive" << target;
        return false;
    }
    // A temporary file is created readable by its owner alone; the finished archive gets the usual
    // rights of a document before it appears under its final name.
    partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther);
    if (std::rename(partialPath.constData(), QFile::encodeName(target).constData()) != 0) {
        qDebug() << "Unable to move the archive to" << target;
        return false;
    }
    // After the rename the temporary name no longer belongs to this archive, so the destructor
    // must not try to remove it.
    partial.setAutoRemove(false);
    return true;
}

} // namespace

// Gives one GUID per name for the life of this table: the first request makes it, later ones find
// it again. The GUID is kept twice, as a value that exportUsers lists and as ready text, because
// each coding asks for its author's. Asking is also what registers a user, so a name never asked
// for does not appear in the Users section.
QString Users::getGuid(const QString &name)
{
    auto text = m_texts.constFind(name);
    if (text != m_texts.constEnd())
        return *text;
    const QUuid guid = randomUuid();
    m_guids.insert(name, guid);
    return *m_texts.insert(name, guidText(guid));
}

QDPXExporter::QDPXExporter(ExportController *controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
{
    // Without a controller or a session m_project stays unset, and exportQDPX then returns false
    // before it touches either.
    if (m_controller && m_controller->session())
        m_project = m_controller->session()->getAsProject();
}

QDPXExporter::~QDPXExporter()
{
    // The stream goes first because its destructor flushes what it still holds into the file,
    // which must exist at that moment. This also covers an export that returned early with both
    // still open.
    delete m_stream;
    if (m_file)
        m_file->close();
    delete m_file;
}

QString QDPXExporter::escapeText(const QString &text)
{
    static const QRegularExpression tags(QStringLiteral("</?[ibu]>"));
    // The text ends at its first zero character. Without one, indexOf gives -1, and left(-1)
    // returns the whole string.
    QString result = text.left(text.indexOf(QChar(0)));
    // The plain tags for italic, bold and underline are dropped before escaping, while they can
    // still be recognised. Other markup stays as visible text: "<b>x</b> <p>" becomes "x
    // &lt;p&gt;".
    result.remove(tags);
    result.replace(QChar(0x2019), QLatin1Char('\''));
    result.replace(QChar(0x201C), QLatin1Char('"'));
    result.replace(QChar(0x201D), QLatin1Char('"'));
    // The ampersand has to be escaped before the others, or the "&" of each new entity would be
    // escaped again and "<" would end as "&amp;lt;". The curly quotes were made straight above, so
    // they too become "&quot;" below.
    result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    result.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    // XML 1.0 does not allow a form feed; as a line end it still parts the text, where the loop
    // below would simply drop it.
    result.replace(QChar(0xC), QLatin1Char('\n'));
    // Looks for the first character that XML does not allow and copies only if there is one, so
    // ordinary text is returned without a second pass. The inner loop goes on from the same index
    // and tests against result, not kept, so that each character is judged among its original
    // neighbours.
    for (int i = 0; i < result.size(); ++i) {
        if (allowedInXml(result, i))
            continue;
        QString kept;
        kept.reserve(result.size());
        kept += result.leftRef(i);
        for (; i < result.size(); ++i) {
            if (allowedInXml(result, i))
                kept += result.at(i);
        }
        return kept;
    }
    return result;
}

QString QDPXExporter::getGuid()
{
    return guidText(randomUuid());
}

QString QDPXExporter::indent(int level)
{
    return QString(2 * level, QLatin1Char(' '));
}

bool QDPXExporter::isSet(const QDateTime &time)
{
    // The service stores an unset time as the first moment of year 1.
    return time.isValid() && time.toUTC().date().year() > 1;
}

// An unset time gives the empty string, which leaves the attribute out altogether instead of
// writing a date in year 1.
QString QDPXExporter::timeAttribute(const char *name, const QDateTime &time)
{
    if (!isSet(time))
        return QString();
    return attribute(name, time.toUTC().toString(Qt::ISODate));
}

QString QDPXExporter::motifGuid(Motif &motif)
{
    // The motif holds the GUID itself, and the map only saves formatting it again for each coding.
    // The index operator adds an empty text at the first request, which the next test takes as the
    // sign to fill it.
    QString &text = m_motifGuids[motif.getId()];
    if (motif.exportGuid().isNull() || text.isEmpty()) {
        if (motif.exportGuid().isNull())
            motif.setExportGuid(randomUuid());
        text = guidText(motif.exportGuid());
    }
    return text;
}

QString QDPXExporter::sourceGuid(Source &source)
{
    if (source.exportGuid().isNull())
        source.setExportGuid(randomUuid());
    return guidText(source.exportGuid());
}

bool QDPXExporter::exportQDPX(const QString &path)
{
    const QString folderTemplate = QDir::tempPath() + QLatin1String("/Tessaro_")
                                   + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000)
                                   + QLatin1String("_qdpx_XXXXXX");
    // The work folder holds decrypted texts: private, and removed on every path.
    QTemporaryDir work(folderTemplate);
    if (!work.isValid()) {
        qDebug() << "Unable to create the work folder" << folderTemplate;
        return false;
    }
    qDebug() << "QDPX work folder" << work.path();

    // Parsing comes before prepare, which stores pointers to the elements of the project's lists.
    // From then on those lists must not grow or be reloaded until the export is done.
    if (!m_project || !m_project->parseProject())
        return false;
    prepare();

    const QDir sources(work.filePath(QStringLiteral("sources")));
    if (!m_project->sourceList.isEmpty()
        && !m_controller->exportDocxWithSeparateSources(QUrl::fromLocalFile(sources.path()), false,
                                                        true, false))
        return false;
    // The DOCX export is skipped for a project without sources, so the folder may not exist yet;
    // the archive holds one in either case.
    if (!sources.exists() && !QDir().mkpath(sources.path()))
        return false;

    m_file = new QFile(work.filePath(QStringLiteral("project.qde")));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    m_stream = new QTextStream(m_file);
    m_stream->setCodec("UTF-8");

    // exportNotes must run before exportSources, which looks up the note GUIDs for its references.
    // The other sections share GUIDs through the motifs, sources and property keys, where whoever
    // comes first sets a missing one.
    exportCodeBook();
    exportCases();
    exportNotes();
    exportSets();
    if (!exportSources(sources))
        return false;
    // The document names its writer among the users.
    m_users.getGuid(m_controller->session()->currentAuthor());
    exportUsers();
    exportVariables();

    write();
    // The stream keeps its own buffer, so it is flushed before the file closes. The error is asked
    // for after that, when the last bytes have been handed over, and the folder is packed only if
    // there was none.
    m_stream->flush();
    m_file->close();
    if (m_file->error() != QFileDevice::NoError) {
        qDebug() << "Unable to write" << m_file->fileName() << m_file->errorString();
        return false;
    }
    return packFolder(work.path(), path);
}

void QDPXExporter::prepare()
{
    for (Motif &motif : m_project->motifList)
        m_motifs.insert(motif.getId(), &motif);
    // A second pass, because a child may stand before its parent in the list and the test needs
    // every id in m_motifs. A motif whose parent is unknown gets no entry here; exportCodeBook
    // writes it at top level.
    for (Motif &motif : m_project->motifList) {
        const int parent = motif.parentMotifId();
        if (parent != -1 && m_motifs.contains(parent))
            m_children[parent].append(&motif);
    }
    for (Highlight &highlight : m_project->highlightList)
        m_highlights[highlight.sourceId()].append(&highlight);
    for (Memo &memo : m_project->memoList)
        m_memos[memo.sourceId()].append(&memo);
    for (const QuestionAnswer &answer : qAsConst(m_project->answerList)) {
        SourceText &source = m_texts[answer.sourceId()];
        AnswerText text;
        text.questionId = answer.questionId();
        text.text = answer.textAnswer();
        // The answers of a source are joined without a separator, in list order, so each one
        // starts where the sum of the earlier ones ends. exportSource writes them in the same way;
        // a separator added in one place alone would shift every later position.
        text.offset = source.codePoints;
        const int size = text.text.size();
        int codePoints = 0;
        for (int i = 0; i < size; ++i) {
            if (i + 1 < size && text.text.at(i).isHighSurrogate()
                && text.text.at(i + 1).isLowSurrogate()) {
                // The table from UTF-16 index to code point is made only at the first surrogate
                // pair; until then both counts are equal, and an empty table means just that. For
                // "a", one emoji and "b" (four UTF-16 units) it becomes 0, 1, 1, 2, 3: the index
                // inside the pair maps to the start of its character, and the last entry is the
                // length.
                if (text.codePointAt.isEmpty()) {
                    text.codePointAt.resize(size + 1);
                    for (int before = 0; before <= i; ++before)
                        text.codePointAt[before] = before;
                }
                text.codePointAt[++i] = codePoints;
            }
            ++codePoints;
            if (!text.codePointAt.isEmpty())
                text.codePointAt[i + 1] = codePoints;
        }
        text.codePoints = codePoints;
        source.codePoints += codePoints;
        source.answers.append(text);
    }
}

// Turns a range of UTF-16 indexes within one answer into code points of the whole source text.
// With an offset of 10 and the table 0, 1, 1, 2, 3, the range 1 to 3 becomes 11 to 12, the emoji
// alone. An unknown source gives 0, 0.
QPair<int, int> QDPXExporter::position(int sourceId, int questionId, int start, int end) const
{
    const auto source = m_texts.constFind(sourceId);
    if (source == m_texts.constEnd())
        return {0, 0};
    for (const AnswerText &answer : source->answers) {
        if (answer.questionId != questionId)
            continue;
        const auto toCodePoints = [&answer](int at) {
            // Indexes outside the answer are pulled to its ends. The upper bound is the size
            // itself, not size - 1, because an end may lie just behind the last character; the
            // table has an entry for it.
            at = qBound(0, at, answer.text.size());
            return answer.offset + (answer.codePointAt.isEmpty() ? at : answer.codePointAt.at(at));
        };
        const int from = toCodePoints(start);
        // An end before the start gives an empty range at the start, never a negative one.
        return {from, qMax(from, toCodePoints(end))};
    }
    // With no answer to this question, start and end are taken as positions in the whole source
    // text and held within its length.
    const int from = qBound(0, start, source->codePoints);
    return {from, qBound(from, end, source->codePoints)};
}

void QDPXExporter::exportCodeBook()
{
    m_codeBookSection.clear();
    m_writtenMotifs.clear();
    m_codeBookSection += indent(1) + QLatin1String("<CodeBook> \n") + indent(2)
                         + QLatin1String("<Codes> \n");
    // Starts from the roots, that is motifs without a parent or with one that the project lacks;
    // their descendants are written by recursion. Motifs on a cycle have no root above them and
    // are left for the second loop.
    for (Motif &motif : m_project->motifList) {
        const int parent = motif.parentMotifId();
        if (parent == -1 || !m_motifs.contains(parent))
            exportCode(motif, 3);
    }
    // Motifs on a parent cycle: each cycle is cut at its first motif in snapshot order.
    for (Motif &motif : m_project->motifList) {
        if (!m_writtenMotifs.contains(motif.getId())) {
            qDebug() << "Motif" << motif.getId() << "lies on a parent cycle; written at top level";
            exportCode(motif, 3);
        }
    }
    m_codeBookSection += indent(2) + QLatin1String("</Codes> \n") + indent(1)
                         + QLatin1String("</CodeBook>");
}

void QDPXExporter::exportCode(const Motif &motif, int depth)
{
    // The entry is looked up again in m_motifs because motifGuid may set a GUID on it, which the
    // const reference does not allow.
    Motif &entity = *m_motifs.value(motif.getId());
    // Marked before any child is visited, which is what ends the recursion on a cycle. If A and B
    // are each other's parent, the second loop of exportCodeBook starts at A, A writes B inside
    // itself, and B finds A already marked and has no children left.
    m_writtenMotifs.insert(entity.getId());
    QList<Motif *> children;
    for (Motif *child : m_children.value(entity.getId())) {
        if (!m_writtenMotifs.contains(child->getId()))
            children.append(child);
    }
    const QString title = entity.title().isEmpty() ? QStringLiteral("Untitled")
                                                   : escapeText(entity.title());
    m_codeBookSection += indent(depth) + QLatin1String("<Code")
                         + attribute("guid", motifGuid(entity)) + attribute("name", title)
                         + attribute("isCodable", QStringLiteral("true"))
                         + attribute("color", entity.color().name());
    const QString description = entity.description();
    if (description.isEmpty() && children.isEmpty()) {
        m_codeBookSection += QLatin1String(" /> \n");
        return;
    }
    m_codeBookSection += QLatin1String("> \n");
    if (!description.isEmpty())
        m_codeBookSection += indent(depth + 1) + QLatin1String("<Description>")
                             + escapeText(description) + QLatin1String("</Description> \n");
    for (Motif *child : qAsConst(children)) {
        // A child reached on another path meanwhile (a cycle) is not written twice.
        if (!m_writtenMotifs.contains(child->getId()))
            exportCode(*child, depth + 1);
    }
    m_codeBookSection += indent(depth) + QLatin1String("</Code> \n");
}

void QDPXExporter::exportCases()
{
    m_casesSection.clear();
    // Per source id, ascending: its value map and the case it opens.
    QMap<int, Case> entries;
    for (Source &source : m_project->sourceList) {
        Case entry;
        // The values are gathered by key id, so the order of the links does not matter when
        // sources are compared below. A source without links still gets an entry, with an empty
        // map.
        for (const SourceMetadata *link : m_project->sourceMetadatasBySource(source.getId())) {
            const SourceMetadataValue *value = m_project->sourceMetadataValue(link->valueId());
            if (!value) {
                qDebug() << "Property link of source" << source.getId() << "names no value"
                         << link->valueId() << "; skipped";
                continue;
            }
            entry.values.insert(link->keyId(), value->value().toString());
        }
        entry.sources.append(sourceGuid(source));
        entries.insert(source.getId(), entry);
    }
    QList<Case> cases;
    // Sources with equal value maps are merged into one case. With values x, y and x under one key
    // for sources 1, 2 and 3, the first round takes 1 and draws in 3, the second takes 2. Each
    // round removes at least the entry it starts from, so the loop ends.
    while (!entries.isEmpty()) {
        Case first = entries.take(entries.firstKey());
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->values == first.values) {
                first.sources.append(it->sources.first());
                // erase returns the entry after the removed one, so the iterator is moved on only
                // in the other branch.
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        cases.append(first);
    }
    m_casesSection += indent(1) + QLatin1String("<Cases> \n");
    for (const Case &c : qAsConst(cases))
        exportCase(c, 2);
    m_casesSection += indent(1) + QLatin1String("</Cases>");
}

void QDPXExporter::exportCase(const Case &c, int level)
{
    m_casesSection += indent(level) + QLatin1String("<Case") + attribute("guid", getGuid())
                      + QLatin1String("> \n");
    for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it) {
        SourceMetadataKey *key = m_project->sourceMetadataKey(it.key());
        if (!key)
            continue;
        // The GUID is stored on the key itself, so exportVariables, which runs later, declares the
        // variable under the same GUID that is referenced here.
        if (key->exportGuid().isNull())
            key->setExportGuid(randomUuid());
        m_casesSection += indent(level + 1) + QLatin1String("<VariableValue> \n")
                          + indent(level + 2) + QLatin1String("<VariableRef")
                          + attribute("targetGUID", guidText(key->exportGuid()))
                          + QLatin1String("/> \n") + indent(level + 2)
                          + QLatin1String("<TextValue>") + escapeText(it.value())
                          + QLatin1String("</TextValue> \n") + indent(level + 1)
                          + QLatin1String("</VariableValue> \n");
    }
    for (const QString &source : c.sources)
        m_casesSection += indent(level + 1) + QLatin1String("<SourceRef")
                          + attribute("targetGUID", source) + QLatin1String("/> \n");
    m_casesSection += indent(level) + QLatin1String("</Case> \n");
}

void QDPXExporter::exportNotes()
{
    m_noteGuids.clear();
    m_notesSection.clear();
    for (const Memo &memo : qAsConst(m_project->memoList)) {
        const QString guid = getGuid();
        // Kept by memo id so that exportSource can point to this note from the source it belongs
        // to.
        m_noteGuids.insert(memo.memoId(), guid);
        const QPair<int, int> range = position(memo.sourceId(), memo.questionId(), memo.start(),
                                               memo.end());
        m_notesSection += indent(2) + QLatin1String("<Note") + attribute("guid", guid)
                          + attribute("modifyingUser", m_users.getGuid(memo.author()))
                          + timeAttribute("modifiedDateTime", memo.timestamp())
                          + QLatin1String(" >\n") + indent(3) + QLatin1String("<PlainTextContent>")
                          + escapeText(memo.content()) + QLatin1String("</PlainTextContent> \n")
                          + indent(3) + QLatin1String("<PlainTextSelection")
                          + attribute("guid", getGuid())
                          + attribute("startPosition", QString::number(range.first))
                          + attribute("endPosition", QString::number(range.second))
                          + QLatin1String(" /> \n") + indent(2) + QLatin1String("</Note> \n");
    }
    // The opening tag is put in front only now, so that an empty string here means no memos and
    // the section stays empty.
    if (m_notesSection.isEmpty())
        return;
    m_notesSection.prepend(indent(1) + QLatin1String("<Notes> \n"));
    m_notesSection += indent(1) + QLatin1String("</Notes> \n");
}

void QDPXExporter::exportSets()
{
    m_setsSection.clear();
    m_setsSection += indent(1) + QLatin1String("<Sets> \n");
    for (const Group &group : qAsConst(m_project->groupList)) {
        // The set is named by the group's number, and its title goes into the description.
        m_setsSection += indent(2) + QLatin1String("<Set") + attribute("guid", getGuid())
                         + attribute("name", escapeText(QString::number(group.groupId())))
                         + QLatin1String("> \n") + indent(3) + QLatin1String("<Description>")
                         + escapeText(group.title()) + QLatin1String("</Description> \n");
        for (const MotifGroup *link : m_project->motifGroupsByGroup(group.groupId())) {
            Motif *motif = m_motifs.value(link->motifId());
            // A reference needs a Code element with that GUID; with no such motif there is none,
            // so the membership is left out and the set itself kept.
            if (!motif) {
                qDebug() << "Group" << group.groupId() << "names no motif" << link->motifId()
                         << "; membership skipped";
                continue;
            }
            m_setsSection += indent(3) + QLatin1String("<MemberCode")
                             + attribute("targetGUID", motifGuid(*motif)) + QLatin1String(" /> \n");
        }
        m_setsSection += indent(2) + QLatin1String("</Set> \n");
    }
    m_setsSection += indent(1) + QLatin1String("</Sets>");
}

bool QDPXExporter::exportSources(const QDir &dir)
{
    m_sourcesSection.clear();
    m_sourcesSection += indent(1) + QLatin1String("<Sources> \n");
    for (Source &source : m_project->sourceList) {
        if (!exportSource(source, 2, dir))
            return false;
    }
    m_sourcesSection += indent(1) + QLatin1String("</Sources>");
    return true;
}

bool QDPXExporter::exportSource(const Source &source, int level, const QDir &dir)
{
    // Fetched again from the project as a changeable object, because sourceGuid sets a GUID on a
    // source that has none. The same GUID names the text file and the TextSource element.
    Source &entity = *m_project->source(source.getId());
    const QString guid = sourceGuid(entity);
    const QString attributeIndent = QLatin1Char('\n') + indent(level + 1);
    m_sourcesSection += indent(level) + QLatin1String("<TextSource  ") + attributeIndent
                        + QLatin1String("guid=\"") + guid + QLatin1String("\" ") + attributeIndent
                        + QLatin1String("name=\"") + escapeText(entity.title())
                        + QLatin1String("\" ") + attributeIndent + QLatin1String("modifyingUser=\"")
                        + m_users.getGuid(entity.author()) + QLatin1Char('"');
    if (isSet(entity.timestamp()))
        m_sourcesSection += QLatin1Char(' ') + attributeIndent
                            + QLatin1String("modifiedDateTime=\"")
                            + entity.timestamp().toUTC().toString(Qt::ISODate) + QLatin1Char('"');
    m_sourcesSection += QLatin1Char(' ') + attributeIndent + QLatin1String("plainTextPath=\"")
                        + QLatin1String("internal://") + guid + QLatin1String(".txt\"");
    // The DOCX file is named by the GUID that the session keeps for the source; a source the
    // session lacks has none (its shared invalid source is never named).
    const Source &sessionSource = m_controller->session()->sourceRef(entity.getId());
    if (sessionSource.getId() == entity.getId() && !sessionSource.exportGuid().isNull())
        m_sourcesSection += QLatin1Char(' ') + attributeIndent + QLatin1String("richTextPath=\"")
                            + QLatin1String("internal://") + guidText(sessionSource.exportGuid())
                            + QLatin1String(".docx\"");
    m_sourcesSection += QLatin1String("> \n");

    QFile text(dir.filePath(guid + QLatin1String(".txt")));
    // Opened without text mode, so line ends are written just as the answers hold them and the
    // counted positions fit the file.
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "Unable to create" << text.fileName() << text.errorString();
        return false;
    }
    // A source without answers gives an empty value here, and its file is still created, empty,
    // because plainTextPath has already named it.
    const SourceText sourceText = m_texts.value(entity.getId());
    for (const AnswerText &answer : sourceText.answers) {
        // The raw answer is written, not its escaped form: escapeText removes and replaces
        // characters, which would move every position behind them.
        const QByteArray bytes = answer.text.toUtf8();
        if (text.write(bytes) != bytes.size()) {
            qDebug() << "Unable to write" << text.fileName() << text.errorString();
            return false;
        }
    }
    // Closing writes out what is still buffered, so an error can arise here even though each write
    // above reported its full size.
    text.close();
    if (text.error() != QFileDevice::NoError) {
        qDebug() << "Unable to write" << text.fileName() << text.errorString();
        return false;
    }

    for (const Highlight *highlight : m_highlights.value(entity.getId())) {
        Motif *motif = m_motifs.value(highlight->motifId());
        if (!motif) {
            qDebug() << "Coding" << highlight->getId() << "names no motif" << highlight->motifId()
                     << "; skipped";
            continue;
        }
        const QPair<int, int> range = position(entity.getId(), highlight->questionId(),
                                               highlight->start(), highlight->end());
        // The pieces are appended in place to the section, which grows by one such block for each
        // coding; the attributes helper that returns a string would make temporaries each time.
        QString &out = m_sourcesSection;
        out += indent(level + 1);
        out += QLatin1String("<PlainTextSelection");
        appendAttribute(out, QLatin1String("guid"), getGuid());
        appendAttribute(out, QLatin1String("modifyingUser"), m_users.getGuid(highlight->author()));
        if (isSet(highlight->timestamp()))
            appendAttribute(out, QLatin1String("modifiedDateTime"),
                            highlight->timestamp().toUTC().toString(Qt::ISODate));
        appendAttribute(out, QLatin1String("startPosition"), QString::number(range.first));
        appendAttribute(out, QLatin1String("endPosition"), QString::number(range.second));
        out += QLatin1String("> \n");
        out += indent(level + 2);
        out += QLatin1String("<Coding");
        appendAttribute(out, QLatin1String("guid"), getGuid());
        out += QLatin1String("> \n");
        out += indent(level + 3);
        out += QLatin1String("<CodeRef");
        appendAttribute(out, QLatin1String("targetGUID"), motifGuid(*motif));
        out += QLatin1String("/> \n");
        out += indent(level + 2);
        out += QLatin1String("</Coding> \n");
        out += indent(level + 1);
        out += QLatin1String("</PlainTextSelection> \n");
    }
    for (const Memo *memo : m_memos.value(entity.getId()))
        m_sourcesSection += indent(level + 1) + QLatin1String("<NoteRef")
                            + attribute("targetGUID", m_noteGuids.value(memo->memoId()))
                            + QLatin1String("/> \n");
    m_sourcesSection += indent(level) + QLatin1String("</TextSource> \n");
    return true;
}

void QDPXExporter::exportUsers()
{
    m_usersSection.clear();
    m_usersSection += indent(1) + QLatin1String("<Users> \n");
    const QMap<QString, QUuid> &table = m_users.table();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        m_usersSection += indent(2) + QLatin1String("<User")
                          + attribute("guid", guidText(it.value()))
                          + attribute("name", escapeText(it.key())) + QLatin1String(" /> \n");
    m_usersSection += indent(1) + QLatin1String("</Users>");
}

void QDPXExporter::exportVariables()
{
    m_variablesSection.clear();
    m_variablesSection += indent(1) + QLatin1String("<Variables> \n");
    for (SourceMetadataKey &key : m_project->sourceMetadataKeyList) {
        if (key.exportGuid().isNull())
            key.setExportGuid(randomUuid());
        m_variablesSection += indent(2) + QLatin1String("<Variable")
                              + attribute("guid", guidText(key.exportGuid()))
                              + attribute("name", escapeText(key.key()))
                              + attribute("typeOfVariable", QStringLiteral("Text"))
                              + QLatin1String("/> \n");
    }
    m_variablesSection += indent(1) + QLatin1String("</Variables> \n");
}

void QDPXExporter::write()
{
    QTextStream &out = *m_stream;
    // The author asked for here was registered before exportUsers ran. A name first met at this
    // point would get a GUID that the finished Users section does not list.
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<Project xmlns=\"urn:QDA-XML:project:1.0\""
        << " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
        << " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        << attribute("xsi:schemaLocation", schemaLocation)
        << attribute("name", escapeText(m_project->path())) << attribute("origin", origin)
        << timeAttribute("creationDateTime", QDateTime::currentDateTimeUtc())
        << attribute("modifyingUserGUID", m_users.getGuid(m_controller->session()->currentAuthor()))
        << ">\n";
    const Project &project = *m_project;
    // The order of this table is the order in the document, whatever order the sections were built
    // in. The flags come from the project's lists because a section without entries still holds
    // its outer tags. Cases depend on the property links: with none, the single case that would
    // hold every source is left out. The pairs refer to the member strings and copy none of them.
    const std::pair<const QString &, bool> sections[] = {
        {m_usersSection, !m_users.isEmpty()},
        {m_codeBookSection, !project.motifList.isEmpty()},
        {m_variablesSection, !project.sourceMetadataKeyList.isEmpty()},
        {m_casesSection, !project.sourceMetadataList.isEmpty()},
        {m_sourcesSection, !project.sourceList.isEmpty()},
        {m_notesSection, !project.memoList.isEmpty()},
        {m_setsSection, !project.groupList.isEmpty()},
    };
    for (const auto &[text, present] : sections) {
        if (present && !text.isEmpty())
            out << text << '\n';
    }
    out << "</Project>\n";
}
