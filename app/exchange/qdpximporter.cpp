/*
 * Reads a REFI-QDA archive (.qdpx) and writes its content as a new project. The archive is
 * unpacked into a temporary folder under a size budget, then its project document is streamed once
 * into pending lists, with GUIDs turned into integer ids. Elements may refer to others that are
 * defined later or nowhere, so notes are attached and references checked after the read, before
 * the project is built and written. Reading, attaching and assembling must keep that order. The
 * section methods share the XML reader, the id tables and the budget; a failure raised by one
 * stops the reader for the others.
 */
#include "qdpximporter.h"

#include "boundedzipreader.h"
#include "docxtextextractor.h"
#include "filetextextractor.h"
#include "helper.h"
#include "project.h"
#include "questionanswer.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <limits>

namespace {

const QString corruptedText = QStringLiteral(
    "Corrupted file: Extracted directory does not contain qde file or sources folder.");
// Used for a document refused by its form: a document type declaration, no root element or a
// different root. The next text covers XML that breaks during the read, a document that cannot be
// opened and codes nested too deeply.
const QString invalidText = QStringLiteral("Invalid QDPX format.");
const QString parsingText = QStringLiteral("Error in QDPX parsing.");

// Builds the result of an import that stopped early, with a false status. A result with a true
// status can come from writeProject alone.
Message failure(int code, const QString &text)
{
    Message message;
    message.code = code;
    message.status = false;
    message.message = text;
    return message;
}

// Whether an entry name stays inside the folder it is unpacked into: relative, and without a
// ".." part.
bool isInside(const QString &name)
{
    // An absolute name would leave the folder at once: a leading slash of either kind, or a drive
    // such as "C:" recognised by the colon in second place.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    // Split at both kinds of slash, since a name may use either. The part must be exactly "..":
    // "a/../b" is refused, while "a..b/c" passes.
    const QStringList parts = name.split(QRegExp(QStringLiteral("[/\\\\]")));
    return !parts.contains(QStringLiteral(".."));
}

// A position of a selection: a non-negative integer that an int holds.
bool position(const QStringRef &text, int *value)
{
    bool ok = false;
    // Parsed wider than an int so that the range can be tested before narrowing: 3000000000 parses
    // here but is refused by the next test. A missing attribute gives an empty text, which does
    // not parse.
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok || number < 0 || number > std::numeric_limits<int>::max())
        return false;
    *value = int(number);
    return true;
}

// The positions of a selection element; false when they are not valid or end before the start.
bool selectionRange(const QXmlStreamAttributes &attributes, int *start, int *end)
{
    // The tests stop at the first that fails, so after false *end may be untouched. Equal
    // positions count as valid here; storedRange drops such an empty range later.
    return position(attributes.value(QLatin1String("startPosition")), start)
           && position(attributes.value(QLatin1String("endPosition")), end) && *end >= *start;
}

// Whole MiB, rounded down: a shift by 20 bits divides by 1048576, so 3.9 MiB gives "3".
QString mebibytes(quint64 bytes)
{
    return QString::number(bytes >> 20);
}

// A missing or malformed date gives an invalid QDateTime instead of a failure, so it does not stop
// the import.
QDateTime timeOf(const QStringRef &text)
{
    return QDateTime::fromString(text.toString(), Qt::ISODate);
}

} // namespace

// The author is given to the imported motifs, and to the metadata links when the document names no
// users. The canvas size bounds the random places of top-level motifs.
QDPXImporter::QDPXImporter(const QString &author, int canvasWidth, int canvasHeight, QObject *parent)
    : QObject(parent)
    , m_author(author)
    , m_width(canvasWidth)
    , m_height(canvasHeight)
    , m_random(std::random_device()())
{
}

// Defined here, where Project is a complete type, as deleting it through the unique pointer
// requires.
QDPXImporter::~QDPXImporter() = default;

// Gives a GUID its id: its place in the list, counted from 1, so 0 is free to mean "none". A GUID
// gets its id when first met, even in a mere reference, so having an id does not prove that the
// entity is defined; the m_defined sets record that. Braces and letter case do not matter once the
// text is parsed, and texts that do not parse share the null GUID and thus one id.
int QDPXImporter::getIdForGuid(const QString &guid, QList<QUuid> &guids, QHash<QUuid, int> &index)
{
    const QUuid uuid = QUuid::fromString(QStringView(guid).trimmed());
    const auto found = index.constFind(uuid);
    if (found != index.constEnd())
        return *found;
    guids.append(uuid);
    // The list has already grown, so its size is the new id: the first GUID gets 1, the second 2.
    // List and index must change together.
    index.insert(uuid, guids.size());
    return guids.size();
}

Message QDPXImporter::importQDPX(const QString &archivePath, const QJsonObject &projectInfo,
                                 const QString &password)
{
    qDebug() << "QDPX import of" << archivePath;
    const QString folderTemplate = QDir::tempPath() + QLatin1String("/Tessaro_")
                                   + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000)
                                   + QLatin1String("_qdpx_XXXXXX");
    // The unpacked texts are the user's data: a private folder, removed on every path.
    QTemporaryDir work(folderTemplate);
    if (!work.isValid())
        return failure(-1, QStringLiteral("Unable to create a temporary folder."));

    // From here on, a failure leaves no project and no notice of an earlier import behind.
    m_project.reset();
    m_notice.clear();
    const QString refusal = unpack(archivePath, work.path());
    if (!refusal.isEmpty())
        return failure(200, refusal);

    QString document;
    m_sources = QDir();
    bool haveSources = false;
    const QFileInfoList entries = QDir(work.path())
                                      .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                         | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    // Looks at the top level of the unpacked folder alone. The entries come sorted by name without
    // regard to case, and a later match replaces an earlier one, so with "a.qde" and "b.qde" the
    // second is read.
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().endsWith(QLatin1String("qde")) && entry.isFile())
            document = entry.filePath();
        else if (entry.fileName().toLower() == QLatin1String("sources") && entry.isDir()) {
            m_sources = QDir(entry.filePath());
            haveSources = true;
        }
    }
    // A sources folder without entries is refused just like a missing one. Hidden entries count as
    // content.
    if (document.isEmpty() || !haveSources
        || m_sources.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        return failure(200, corruptedText);

    switch (readDocument(document)) {
    case Failure::Invalid:
        return failure(-1, invalidText);
    case Failure::Parsing:
        return failure(-1, parsingText);
    // The text was composed where the budget ran out, in readTextFile, because the reason is known
    // there.
    case Failure::Refused:
        return failure(200, m_refusal);
    case Failure::None:
        break;
    }
    // Needs the complete read, since notes may stand before or after the sources that refer to
    // them. It also has to precede assemble, which passes over notes that still have no range.
    attachNotes();
    assemble();
    const Message written = m_project->writeProject(projectInfo, password);
    // The notice reports what was left out of a stored project, so it stays empty when writing
    // fails.
    if (written.status)
        m_notice = composeNotice();
    return written;
}

QString QDPXImporter::unpack(const QString &archivePath, const QString &folder)
{
    const QFileInfo archiveInfo(archivePath);
    if (!archiveInfo.isFile() || !archiveInfo.isReadable())
        return QStringLiteral("Unable to read the file.");
    BoundedZipReader zip(archivePath, maxEntries);
    // This state is told apart from other unreadable archives so that the user learns of the limit
    // instead of reading that the file is corrupted.
    if (zip.state() == BoundedZipReader::State::TooManyEntries)
        return QStringLiteral("Refused: The archive holds more than %1 entries.").arg(maxEntries);
    if (zip.state() != BoundedZipReader::State::Read)
        return QStringLiteral("Corrupted file: The file is not a ZIP archive.");
    if (zip.entries().isEmpty())
        return QStringLiteral("Corrupted file: The archive is empty.");

    // The sizes the archive declares, before anything is inflated; no entry inflates to more
    // than it declares.
    const qint64 archiveSize = qMax<qint64>(archiveInfo.size(), 1);
    // The budget grows with the archive's size. The floor lets a small archive with well
    // compressed text pass, and maxInflated caps the budget however large the archive is.
    const qint64 budget = qMin(maxInflated, qMax(ratioFloor, archiveSize * inflationFactor));
    quint64 declared = 0;
    // Entries that are skipped further down count here too, because the sum is taken over the
    // whole directory before any of them is looked at.
    for (const BoundedZipReader::Entry &entry : zip.entries())
        declared += entry.size;
    if (declared > quint64(budget))
        return inflationRefusal(declared, archiveSize);

    const QDir root(folder);
    qint64 written = 0;
    for (const BoundedZipReader::Entry &entry : zip.entries()) {
        // Such entries are left out without failing the import. If the project document or the
        // sources folder is lost this way, importQDPX reports it when it looks for them.
        if (!isInside(entry.name) || entry.isSymbolicLink() || entry.isEncrypted()) {
            qDebug() << "Archive entry skipped:" << entry.name;
            continue;
        }
        if (entry.isDirectory()) {
            root.mkpath(entry.name);
            continue;
        }
        const QString target = root.filePath(entry.name);
        // An archive need not list its folders, so the parent folder is made for each file. For
        // "sources/a.txt" without an entry "sources/" the file could not be opened otherwise.
        if (!root.mkpath(QFileInfo(target).path()))
            return QStringLiteral("Unable to unpack the archive into a temporary folder.");
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("Unable to unpack the archive into a temporary folder.");
        // The entry may take no more than what the earlier ones left of the budget. A full disk
        // and damaged data get different texts, as the first is no fault of the archive.
        switch (zip.read(entry, budget - written, &out)) {
        case BoundedZipReader::Status::Read:
            break;
        case BoundedZipReader::Status::WriteFailed:
            return QStringLiteral("Unable to unpack the archive into a temporary folder.");
        default:
            return QStringLiteral("Corrupted file: The archive entry \"%1\" is damaged.")
                .arg(entry.name);
        }
        written += out.size();
    }
    // Set once everything is unpacked: the whole budget is kept for the refusal text, and the rest
    // is what DOCX files may still inflate to in readTextFile.
    m_inflationBudget = budget;
    m_budgetLeft = budget - written;
    return QString();
}

// Chooses the text by the limit that was broken. Once maxInflated is ruled out, the size must
// exceed both the floor and the allowed multiple of the archive's size, so the second text holds
// even when the floor set the budget.
QString QDPXImporter::inflationRefusal(quint64 inflated, qint64 archiveSize) const
{
    qDebug() << "Archive inflates to" << inflated << "bytes; refused";
    if (inflated > quint64(maxInflated))
        return QStringLiteral("Refused: The archive would inflate to more than %1 MiB.")
            .arg(mebibytes(quint64(maxInflated)));
    return QStringLiteral("Refused: The archive would inflate to %1 MiB, more than %2 times its "
                          "own size of %3 KiB.")
        .arg(mebibytes(inflated))
        .arg(inflationFactor)
        .arg(archiveSize >> 10);
}

// Records why the read stops and makes the reader stop. The raised error puts the reader at its
// end, so the nested walk loops finish without checks of their own. The first failure is kept, as
// later ones may merely follow from it.
void QDPXImporter::fail(Failure failure)
{
    if (m_failure == Failure::None)
        m_failure = failure;
    if (!m_xml.hasError())
        m_xml.raiseError(failure == Failure::Invalid ? invalidText : parsingText);
}

// Streams the document into the pending lists, which are emptied first so that an importer can be
// used again. The sections may come in almost any order because references are resolved later,
// with one exception: user names are looked up at once, so Users has to precede the sections that
// name them.
QDPXImporter::Failure QDPXImporter::readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure::Parsing;
    // The reader still points to the file object of an earlier call, which no longer exists;
    // clearing drops it before the new device is set.
    m_xml.clear();
    m_xml.setDevice(&file);
    m_xml.setNamespaceProcessing(true);
    m_failure = Failure::None;
    m_users.clear();
    // Each GUID list and its index below must be emptied together. New ids come from the list's
    // size, so a stale index entry would return an id that now belongs to another GUID.
    m_variableGuids.clear();
    m_sourceGuids.clear();
    m_codeGuids.clear();
    m_noteGuids.clear();
    m_variableIndex.clear();
    m_sourceIndex.clear();
    m_codeIndex.clear();
    m_noteIndex.clear();
    m_definedVariables.clear();
    m_definedSources.clear();
    m_definedCodes.clear();
    m_definedNotes.clear();
    m_values.clear();
    m_valueIndex.clear();
    m_links.clear();
    m_motifs.clear();
    m_variables.clear();
    m_pendingSources.clear();
    m_sourceAt.clear();
    m_codeDepth = 0;
    m_notes.clear();
    m_noteSources.clear();
    m_noteRanges.clear();
    m_invalidSelections = 0;
    m_notesWithoutSource = 0;
    m_emptySources.clear();
    m_groups.clear();
    m_members.clear();
    m_x = 0;
    m_y = 50;

    // The prolog: a document type declaration is refused, so no entity is ever declared.
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return Failure::Invalid;
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    // A document that ends before any element, such as an empty file, is no project at all; other
    // errors mean broken XML.
    if (m_xml.hasError())
        return m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError ? Failure::Invalid
                                                                              : Failure::Parsing;
    // Namespace processing leaves the local name here, so a prefix on the root does not matter.
    // Letter case does, for the root and for the section names below.
    if (m_xml.name() != QLatin1String("Project"))
        return Failure::Invalid;

    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        // The section methods and skipCurrentElement read up to the end of their own element, so
        // an end seen here belongs to Project.
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = m_xml.name();
        qDebug() << "QDPX section" << name;
        if (name == QLatin1String("Users"))
            processUsers();
        else if (name == QLatin1String("CodeBook"))
            processCodes();
        else if (name == QLatin1String("Variables"))
            processVariables();
        else if (name == QLatin1String("Cases"))
            processCases();
        else if (name == QLatin1String("Sources"))
            processSources();
        else if (name == QLatin1String("Notes"))
            processNotes();
        else if (name == QLatin1String("Sets"))
            processSets();
        else
            m_xml.skipCurrentElement();
    }
    // What follows the root may only be comments and processing instructions.
    while (!m_xml.atEnd())
        m_xml.readNext();
    // Asked before the reader's own error: fail also raises an XML error, which would otherwise
    // hide a refusal behind the general parsing text.
    if (m_failure != Failure::None)
        return m_failure;
    if (m_xml.hasError()) {
        qDebug() << "QDPX reading error" << m_xml.errorString() << "at line" << m_xml.lineNumber();
        return Failure::Parsing;
    }
    return Failure::None;
}

namespace {

// Reads the elements inside the reader's current element, at all levels, up to its end. The
// handler gets each start element's lower-case name and tells whether it read that element to
// its end; if not, its children are walked too.
void walk(QXmlStreamReader &xml, const std::function<bool(const QString &)> &handle)
{
    // Counts the open elements that the handler left to this loop. In Sets, a Set left open makes
    // it 1 and its end brings it back to 0, so the end met at 0 is that of the element the walk
    // began in. A handler that returns true without reading its element to the end would upset
    // this count and end the walk too early.
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!handle(xml.name().toString().toLower()))
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 0)
                return;
        }
    }
}

} // namespace

// The current element's text, read up to its end. A child element inside it raises a reader error,
// which ends the whole read as a parsing failure.
QString QDPXImporter::readText()
{
    return m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

// Looks the GUID up as written, without parsing it. A missing or unknown GUID gives an empty name.
QString QDPXImporter::userName(const QString &guid) const
{
    return m_users.value(guid);
}

void QDPXImporter::processUsers()
{
    walk(m_xml, [this](const QString &name) {
        if (name != QLatin1String("user"))
            return false;
        const QXmlStreamAttributes attributes = m_xml.attributes();
        // A GUID listed twice keeps the later name, unlike codes, variables, sources and notes,
        // where the first definition counts.
        m_users.insert(attributes.value(QLatin1String("guid")).toString(),
                       attributes.value(QLatin1String("name")).toString());
        m_xml.skipCurrentElement();
        return true;
    });
}

void QDPXImporter::processCodes()
{
    walk(m_xml, [this](const QString &name) {
        if (name != QLatin1String("code"))
            return false;
        // A top-level code: -1 stands for no parent and for no level-2 ancestor yet.
        processCode(-1, 1, -1);
        return true;
    });
}

// Adds the current code to the pending motifs, then its subcodes by recursion, and reads to the
// code's end. A code is appended before its children, so parents precede them in the list.
// levelTwoId carries the ancestor under which codes below level 3 are hung.
int QDPXImporter::processCode(int parentId, int level, int levelTwoId)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const int id = getIdForGuid(attributes.value(QLatin1String("guid")).toString(), m_codeGuids,
                                m_codeIndex);
    qDebug() << "QDPX code" << id;
    // The real nesting is counted apart from level, which stops at 3 and so could not bound the
    // recursion.
    if (m_codeDepth >= maxCodeDepth) {
        fail(Failure::Parsing);
        return id;
    }
    // A repeated definition is skipped with its subcodes. This also keeps a code from becoming its
    // own descendant.
    if (m_definedCodes.contains(id)) {
        qDebug() << "Code" << attributes.value(QLatin1String("guid")) << "defined twice; skipped";
        m_xml.skipCurrentElement();
        return id;
    }
    m_definedCodes.insert(id);
    // Kept as an index because subcodes append to the same list, which may move its elements and
    // would break a reference.
    const int index = m_motifs.size();
    PendingMotif motif;
    motif.id = id;
    motif.parentId = parentId;
    motif.color = attributes.value(QLatin1String("color")).toString();
    if (motif.color.isEmpty())
        motif.color = QStringLiteral("#ffff00");
    motif.title = attributes.value(QLatin1String("name")).toString();
    m_motifs.append(motif);

    // The motif tree has three levels: deeper codes hang under their level-2 ancestor.
    const int childParent = level < 3 ? id : levelTwoId;
    const int childLevelTwo = level == 2 ? id : levelTwoId;
    const int childLevel = qMin(level + 1, 3);
    ++m_codeDepth;
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString().toLower();
        if (name == QLatin1String("description"))
            m_motifs[index].description = readText();
        else if (name == QLatin1String("code"))
            processCode(childParent, childLevel, childLevelTwo);
        else
            m_xml.skipCurrentElement();
        if (m_xml.hasError())
            break;
    }
    --m_codeDepth;

    if (parentId == -1) {
        // Leaves a margin of 50 at the right and lower edges: a width of 800 gives 0 to 749. The
        // test keeps the divisor above zero; a canvas too small for the margin puts the motif at
        // 0, 0.
        if (m_width > 50 && m_height > 50) {
            m_x = int(m_random() % quint32(m_width - 50));
            m_y = int(m_random() % quint32(m_height - 50));
        } else {
            m_x = 0;
            m_y = 0;
        }
    }
    m_motifs[index].x = m_x;
    m_motifs[index].y = m_y;
    return id;
}

void QDPXImporter::processVariables()
{
    walk(m_xml, [this](const QString &name) {
        if (name != QLatin1String("variable"))
            return false;
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const int id = getIdForGuid(attributes.value(QLatin1String("guid")).toString(),
                                    m_variableGuids, m_variableIndex);
        // The id may already exist through a reference in a case, so the set of defined variables
        // decides whether this one is new, not the id.
        if (!m_definedVariables.contains(id)) {
            m_definedVariables.insert(id);
            m_variables.append(qMakePair(id, attributes.value(QLatin1String("name")).toString()));
        }
        m_xml.skipCurrentElement();
        return true;
    });
}

// Turns cases into links between sources and values. A case itself is not kept: what remains is a
// pending link for each pair of a source and a value read before it in the same case. Equal pairs
// of variable and text are stored once for the whole document and shared by their position in
// m_values.
void QDPXImporter::processCases()
{
    walk(m_xml, [this](const QString &name) {
        if (name != QLatin1String("case"))
            return false;
        // Collects the values of this case read so far. A source reference takes the set as it
        // stands at that point, so values that follow it are not linked to it.
        QSet<int> positions;
        walk(m_xml, [this, &positions](const QString &name) {
            if (name == QLatin1String("variablevalue")) {
                // Stays 0 when the value names no variable. Ids begin at 1, so assemble finds no
                // such variable and drops the value.
                int keyId = 0;
                QString text;
                walk(m_xml, [this, &keyId, &text](const QString &name) {
                    if (name == QLatin1String("variableref")) {
                        keyId = getIdForGuid(m_xml.attributes()
                                                 .value(QLatin1String("targetGUID"))
                                                 .toString(),
                                             m_variableGuids, m_variableIndex);
                        m_xml.skipCurrentElement();
                        return true;
                    }
                    // Matches the element by a part of its name, since it differs with the value's
                    // type, such as TextValue or IntegerValue. The value is kept as text whatever
                    // its type.
                    if (name.contains(QLatin1String("value"))) {
                        text = readText();
                        return true;
                    }
                    return false;
                });
                const QPair<int, QString> value(keyId, text);
                auto found = m_valueIndex.constFind(value);
                if (found == m_valueIndex.constEnd()) {
                    m_values.append(value);
                    found = m_valueIndex.insert(value, m_values.size() - 1);
                }
                positions.insert(*found);
                return true;
            }
            if (name == QLatin1String("sourceref")) {
                const int sourceId
                    = getIdForGuid(m_xml.attributes().value(QLatin1String("targetGUID")).toString(),
                                   m_sourceGuids, m_sourceIndex);
                // A set has no fixed order; sorting gives the links, and the ids counted from
                // them, the same order on each import.
                QList<int> sorted = positions.values();
                std::sort(sorted.begin(), sorted.end());
                for (const int position : qAsConst(sorted))
                    m_links.append(PendingLink{sourceId, position});
                m_xml.skipCurrentElement();
                return true;
            }
            return false;
        });
        return true;
    });
}

void QDPXImporter::processSources()
{
    walk(m_xml, [this](const QString &name) {
        if (name == QLatin1String("textsource"))
            processTextSource();
        else
            // Other kinds of sources, with their selections, are not read.
            m_xml.skipCurrentElement();
        return true;
    });
}

// Reads one text source with its codings and note references. The text is settled after the walk
// because inline content may follow the selections; until then positions stay in code points, as
// the document gives them.
void QDPXImporter::processTextSource()
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QString guid = attributes.value(QLatin1String("guid")).toString();
    const int id = getIdForGuid(guid, m_sourceGuids, m_sourceIndex);
    qDebug() << "QDPX source" << guid << id;
    // The repeated source is skipped whole, so its codings and note references are not added to
    // the first one.
    if (m_definedSources.contains(id)) {
        qDebug() << "Source" << guid << "defined twice; skipped";
        m_xml.skipCurrentElement();
        return;
    }
    m_definedSources.insert(id);
    PendingSource source;
    source.id = id;
    source.author = userName(attributes.value(QLatin1String("modifyingUser")).toString());
    source.title = attributes.value(QLatin1String("name")).toString();
    source.timestamp = timeOf(attributes.value(QLatin1String("modifiedDateTime")));
    const QString path = attributes.value(QLatin1String("plainTextPath")).toString();
    const bool fromFile = readTextFile(path, source.text);
    // The refusal has already stopped the reader, so the half-read source is dropped here.
    if (m_failure != Failure::None)
        return;

    QString content;
    bool haveContent = false;
    walk(m_xml, [&](const QString &name) {
        if (name == QLatin1String("plaintextcontent")) {
            const QString text = readText();
            // With several content elements the first one counts, even if it is empty.
            if (!haveContent)
                content = text;
            haveContent = true;
            return true;
        }
        if (name == QLatin1String("plaintextselection")) {
            processSelection(source);
            return true;
        }
        if (name == QLatin1String("coding")) {
            // Outside any selection: the coding holds the whole text.
            Selection whole;
            whole.wholeText = true;
            whole.author = source.author;
            whole.timestamp = source.timestamp;
            processCoding(source, whole);
            return true;
        }
        if (name == QLatin1String("noteref")) {
            referNote(m_xml.attributes().value(QLatin1String("targetGUID")).toString(), id, nullptr);
            m_xml.skipCurrentElement();
            return true;
        }
        return false;
    });
    // One text per source: the file's, else the inline one.
    if (!fromFile) {
        source.text = storedText(content);
        // Reported when the source named a file, no text came from it and no inline content
        // replaced it. An inline content that is empty counts as a replacement.
        if (!path.isEmpty() && !haveContent)
            m_emptySources.append(
                QStringLiteral("\"%1\" (%2)")
                    .arg(source.title, path.startsWith(QLatin1String("absolute://"))
                                           ? QStringLiteral("absolute paths are not read")
                                           : QStringLiteral("its file could not be read")));
    }
    // The table has one entry more than the text read has code points, and even an empty text has
    // that one, so this is at least 0.
    const int codePoints = source.text.storedAt.size() - 1;
    // Codings outside a selection could not get their range earlier, as the length was not known
    // yet.
    for (Selection &coding : source.codings) {
        if (coding.wholeText) {
            coding.start = 0;
            coding.end = codePoints;
        }
    }
    // Taken before the append, the size is the index that the source is about to get.
    m_sourceAt.insert(id, m_pendingSources.size());
    m_pendingSources.append(source);
}

void QDPXImporter::processSelection(PendingSource &source)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    Selection selection;
    // A selection with bad positions is still walked: its notes attach to the source without a
    // range, while its codings are dropped.
    const bool valid = selectionRange(attributes, &selection.start, &selection.end);
    if (!valid) {
        qDebug() << "Selection with invalid positions skipped"
                 << attributes.value(QLatin1String("guid"));
        ++m_invalidSelections;
    }
    selection.author = userName(attributes.value(QLatin1String("modifyingUser")).toString());
    selection.timestamp = timeOf(attributes.value(QLatin1String("modifiedDateTime")));
    walk(m_xml, [&](const QString &name) {
        if (name == QLatin1String("coding")) {
            processCoding(source, selection, valid);
            return true;
        }
        if (name == QLatin1String("noteref")) {
            referNote(m_xml.attributes().value(QLatin1String("targetGUID")).toString(), source.id,
                      valid ? &selection : nullptr);
            m_xml.skipCurrentElement();
            return true;
        }
        return false;
    });
}

void QDPXImporter::referNote(const QString &note, int sourceId, const Selection *range)
{
    // A note referred to from several places belongs to the first; the range of the selection
    // that referred to it serves a note without a selection of its own.
    if (m_noteSources.contains(note))
        return;
    m_noteSources.insert(note, sourceId);
    // A coding of the whole text has no positions yet, so none are recorded; attachNotes then
    // gives such a note the full range itself.
    if (range && !range->wholeText)
        m_noteRanges.insert(note, qMakePair(range->start, range->end));
}

void QDPXImporter::processCoding(PendingSource &source, Selection &selection, bool valid)
{
    // A coding without these attributes keeps what the selection, or an earlier coding of the
    // same selection, set.
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QStringRef created = attributes.value(QLatin1String("creationDateTime"));
    if (!created.isEmpty())
        selection.timestamp = timeOf(created);
    const QStringRef creator = attributes.value(QLatin1String("creatingUser"));
    if (!creator.isEmpty())
        selection.author = userName(creator.toString());
    walk(m_xml, [&](const QString &name) {
        if (name == QLatin1String("noteref")) {
            referNote(m_xml.attributes().value(QLatin1String("targetGUID")).toString(), source.id,
                      valid ? &selection : nullptr);
            m_xml.skipCurrentElement();
            return true;
        }
        if (name != QLatin1String("coderef"))
            return false;
        if (valid) {
            // A copy for each code reference, so one range with two codes becomes two codings. The
            // code may be missing from the code book; assemble checks that.
            Selection coding = selection;
            coding.motifGuid
                = getIdForGuid(m_xml.attributes().value(QLatin1String("targetGUID")).toString(),
                               m_codeGuids, m_codeIndex);
            source.codings.append(coding);
        }
        m_xml.skipCurrentElement();
        return true;
    });
}

void QDPXImporter::processNotes()
{
    walk(m_xml, [this](const QString &name) {
        if (name != QLatin1String("note"))
            return false;
        const QXmlStreamAttributes attributes = m_xml.attributes();
        PendingNote note;
        note.guidText = attributes.value(QLatin1String("guid")).toString();
        note.id = getIdForGuid(note.guidText, m_noteGuids, m_noteIndex);
        if (m_definedNotes.contains(note.id)) {
            m_xml.skipCurrentElement();
            return true;
        }
        m_definedNotes.insert(note.id);
        note.author = userName(attributes.value(QLatin1String("modifyingUser")).toString());
        // Reads a note's own text file. Unlike a source, a note prefers inline content, which
        // replaces this text in the walk below.
        SourceText file;
        if (readTextFile(attributes.value(QLatin1String("plainTextPath")).toString(), file))
            note.content = file.text;
        if (m_failure != Failure::None)
            return true;
        walk(m_xml, [this, &note](const QString &name) {
            if (name == QLatin1String("plaintextcontent")) {
                note.content = readText();
                return true;
            }
            if (name == QLatin1String("plaintextselection")) {
                const QXmlStreamAttributes attributes = m_xml.attributes();
                // The selection's user stands in for a note that names none or an unknown one.
                if (note.author.isEmpty())
                    note.author = userName(
                        attributes.value(QLatin1String("modifyingUser")).toString());
                int start = 0;
                int end = 0;
                // These positions refer to the text of the source that the note is attached to,
                // not to the note's own text. They take precedence over the range of the selection
                // that refers to the note.
                if (selectionRange(attributes, &start, &end)) {
                    note.hasSelection = true;
                    note.start = start;
                    note.end = end;
                } else {
                    ++m_invalidSelections;
                }
                m_xml.skipCurrentElement();
                return true;
            }
            return false;
        });
        m_notes.append(note);
        return true;
    });
}

void QDPXImporter::processSets()
{
    int sets = 0;
    QString title;
    walk(m_xml, [&](const QString &name) {
        if (name == QLatin1String("set")) {
            // A set's description may follow its other children, so its title is final once the
            // next set begins or the walk ends. With two sets, the first is added here at the
            // start of the second, and the second after the walk.
            if (sets > 0)
                m_groups.append(qMakePair(sets, title));
            ++sets;
            title = m_xml.attributes().value(QLatin1String("name")).toString();
            if (title.isEmpty())
                title = QStringLiteral("no description");
            // Not read to its end here, so the walk goes on into the set and finds its description
            // and members.
            return false;
        }
        if (name == QLatin1String("description")) {
            const QString text = readText();
            if (sets > 0)
                title = text;
            return true;
        }
        if (name == QLatin1String("membercode")) {
            if (sets > 0)
                m_members.append(qMakePair(sets, getIdForGuid(m_xml.attributes()
                                                                  .value(QLatin1String("targetGUID"))
                                                                  .toString(),
                                                              m_codeGuids, m_codeIndex)));
            m_xml.skipCurrentElement();
            return true;
        }
        return false;
    });
    if (sets > 0)
        m_groups.append(qMakePair(sets, title));
}

// Loads the file that a path names in the sources folder and converts it by its suffix. False
// leaves the text as it was, and the caller goes on with inline content or none, except that a
// spent budget also fails the whole import.
bool QDPXImporter::readTextFile(const QString &plainTextPath, SourceText &text)
{
    // Both kinds of path name a file in the sources folder by what follows their 11 characters.
    static const QLatin1String internal("internal://");
    static const QLatin1String relative("relative://");
    if (!plainTextPath.startsWith(internal) && !plainTextPath.startsWith(relative))
        return false;
    const QString name = plainTextPath.mid(internal.size());
    if (!isInside(name))
        return false;
    const QFileInfo info(m_sources.filePath(name));
    const QString root = m_sources.canonicalPath();
    // Checks the resolved path as well, since a linked folder inside the name could lead
    // elsewhere. The added slash matters: without it a sibling "sources2" would pass as part of
    // "sources".
    if (root.isEmpty() || info.isSymLink() || !info.isFile()
        || !info.canonicalFilePath().startsWith(root + QLatin1Char('/')))
        return false;
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        text = storedText(FileTextExtractor(info.filePath()).extractText());
        return true;
    }
    if (suffix == QLatin1String("docx")) {
        // Its parts count against the archive's budget.
        DOCXTextExtractor docx(info.absoluteFilePath());
        docx.setInflateBudget(m_budgetLeft);
        const QString markup = docx.extractText();
        // Charged before the result is looked at, so a document that turns out damaged still uses
        // up what it inflated.
        m_budgetLeft -= docx.inflatedBytes();
        switch (docx.problem()) {
        case DOCXTextExtractor::Problem::OverBudget:
            m_refusal = QStringLiteral("Refused: The archive and the documents in it would "
                                       "inflate to more than %1 MiB.")
                            .arg(mebibytes(quint64(m_inflationBudget)));
            fail(Failure::Refused);
            return false;
        // A problem of this one document leaves its source without the file's text, but the import
        // goes on.
        case DOCXTextExtractor::Problem::Damaged:
        case DOCXTextExtractor::Problem::TooLarge:
            return false;
        case DOCXTextExtractor::Problem::None:
            break;
        }
        // A temporary answer turns the markup into plain text by the same textAnswer that assemble
        // compares with, so positions refer to the text as it will be stored.
        text = storedText(QuestionAnswer(0, 1, 0, QString(), markup, QDateTime()).textAnswer());
        return true;
    }
    if (suffix == QLatin1String("rtf")) {
        // Rich text; selections count the characters of its plain text.
        const QString markup = FileTextExtractor(info.filePath()).extractText();
        text = storedText(QuestionAnswer(0, 1, 0, QString(), markup, QDateTime()).textAnswer());
        return true;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = storedText(FileTextExtractor::decodeBytes(file.readAll()));
    return true;
}

// Makes the text that can be stored and a table from code points read to UTF-16 positions stored.
// For "a", CR, LF, an emoji and "b" the CR is dropped and the emoji takes two units, so the table
// is 0, 1, 1, 2, 4, 5. Its last entry is the end of the text, which lets a range end behind the
// last character.
QDPXImporter::SourceText QDPXImporter::storedText(const QString &read)
{
    SourceText result;
    result.text.reserve(read.size());
    result.storedAt.reserve(read.size() + 1);
    const int size = read.size();
    for (int i = 0; i < size; ++i) {
        // Noted before the character is handled, so a dropped one still has an entry, equal to
        // that of its successor. Without it, later selections would shift.
        result.storedAt.append(result.text.size());
        const QChar c = read.at(i);
        const ushort u = c.unicode();
        // Tested first, so that the next branch meets unpaired halves alone. The inner increment
        // consumes the second half, which makes a pair one entry in the table.
        if (c.isHighSurrogate() && i + 1 < size && read.at(i + 1).isLowSurrogate()) {
            result.text += c;
            result.text += read.at(++i);
        } else if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            continue;
        } else if (u == 0xC || u == 0x2028 || u == 0x2029) {
            result.text += QLatin1Char('\n');
        } else if (u < 0x20 && u != '\t' && u != '\n') {
            // Carriage returns and the other controls count, but are not kept.
            continue;
        } else {
            result.text += c;
        }
    }
    result.storedAt.append(result.text.size());
    return result;
}

// Turns a range in code points of the text read into start and length in UTF-16 units of the
// stored text. With the table 0, 1, 1, 2, 4, 5 the range 2 to 4 gives from 1 and length 4 - 1 = 3,
// the line feed and the emoji. The range 1 to 2 covers just the dropped CR, has length 0 and
// returns false.
bool QDPXImporter::storedRange(const SourceText &text, int start, int end, int &from, int &length)
{
    const int codePoints = text.storedAt.size() - 1;
    // A range that runs past the text is cut: 8 to 20 in ten code points becomes 8 to 10. One that
    // lies wholly behind it becomes 10 to 10 and is refused.
    start = qBound(0, start, codePoints);
    end = qBound(0, end, codePoints);
    if (end <= start)
        return false;
    from = text.storedAt.at(start);
    length = text.storedAt.at(end) - from;
    return length > 0;
}

// Gives each note attached to a source a range, in this order: its own selection, the selection
// that referred to it, or the whole text.
void QDPXImporter::attachNotes()
{
    for (PendingNote &note : m_notes) {
        // The default 0 is no source's id, so a note without a reference is not found, just like
        // one whose source was not defined.
        const auto at = m_sourceAt.constFind(m_noteSources.value(note.guidText, 0));
        if (at == m_sourceAt.constEnd()) {
            // Notes on the project, on a code or on nothing have no text to stand beside.
            ++m_notesWithoutSource;
            continue;
        }
        if (note.hasSelection)
            continue;
        const auto range = m_noteRanges.constFind(note.guidText);
        note.hasSelection = true;
        if (range != m_noteRanges.constEnd()) {
            note.start = range->first;
            note.end = range->second;
        } else {
            note.start = 0;
            note.end = m_pendingSources.at(*at).text.storedAt.size() - 1;
        }
    }
}

// One line for each kind of omission that occurred; an empty text means there is nothing to
// report.
QString QDPXImporter::composeNotice() const
{
    QStringList lines;
    if (m_notesWithoutSource > 0)
        lines << QStringLiteral("%1 note(s) not attached to a source were left out.")
                     .arg(m_notesWithoutSource);
    if (m_invalidSelections > 0)
        lines << QStringLiteral("%1 selection(s) with invalid positions were skipped.")
                     .arg(m_invalidSelections);
    if (!m_emptySources.isEmpty())
        lines << QStringLiteral("Sources left without text: %1.")
                     .arg(m_emptySources.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

// Builds the project from the pending lists and drops references to anything that was not defined.
// Text ranges change from code points to stored positions here. The sources go in before the
// notes, which need the stored lengths.
void QDPXImporter::assemble()
{
    m_project = std::make_unique<Project>(true);
    Project &project = *m_project;
    const QDateTime now = QDateTime::currentDateTime();

    for (const PendingMotif &pending : qAsConst(m_motifs)) {
        QColor color;
        color.setNamedColor(pending.color);
        project.addMotif(Motif(pending.id, pending.parentId, color, pending.title,
                               pending.description, now, m_author, pending.x, pending.y));
    }
    for (const auto &variable : qAsConst(m_variables))
        project.addSourceMetadataKey(
            SourceMetadataKey(variable.first, false, false, variable.second));
    QSet<int> keptValues;
    for (int i = 0; i < m_values.size(); ++i) {
        // A value whose variable was not defined is passed over but keeps its place, so ids have
        // gaps: if the second of three is dropped, the others get 1 and 3. Links compute the same
        // position + 1 and still match.
        if (!m_definedVariables.contains(m_values.at(i).first))
            continue;
        keptValues.insert(i);
        project.addSourceMetadataValue(
            SourceMetadataValue(i + 1, m_values.at(i).first, QVariant(m_values.at(i).second)));
    }

    int answers = 0;
    int highlights = 0;
    QHash<int, int> textLengths;
    for (PendingSource &pending : m_pendingSources) {
        project.addSource(
            Source(pending.id, pending.title, QString(), pending.author, pending.timestamp));
        // A source's whole text becomes its one answer, to question 1; the highlights and memos
        // below name the same question.
        const QuestionAnswer answer(++answers, 1, pending.id, pending.author,
                                    Helper::richTextOfPlainText(pending.text.text), QDateTime());
        project.addAnswer(answer);
        // Should the stored text differ from the one read, ranges are at least kept inside it.
        const int storedLength = answer.length();
        // Compares what the answer yields as plain text with what the ranges were computed for. If
        // they are equal, the ranges fit as they are and need no cutting.
        const bool exact = answer.textAnswer() == pending.text.text;
        if (!exact)
            qDebug() << "Text of source" << pending.id << "changed when stored";
        textLengths.insert(pending.id, storedLength);
        for (const Selection &selection : qAsConst(pending.codings)) {
            int from = 0;
            int length = 0;
            if (!m_definedCodes.contains(selection.motifGuid)
                || !storedRange(pending.text, selection.start, selection.end, from, length))
                continue;
            // Cuts the range to the stored text: from 95 with length 10 in 100 characters becomes
            // length 5, and a start behind the end leaves 0 and is skipped.
            if (!exact) {
                from = qMin(from, storedLength);
                length = qMin(length, storedLength - from);
                if (length <= 0)
                    continue;
            }
            Highlight highlight;
            highlight.setHighlightId(++highlights);
            highlight.setMotifId(selection.motifGuid);
            highlight.setSourceId(pending.id);
            highlight.setQuestionId(1);
            highlight.setStart(from);
            highlight.setLength(length);
            highlight.setAuthor(selection.author);
            highlight.setTimestamp(selection.timestamp);
            project.addHighlight(highlight, true);
        }
    }

    for (const PendingNote &note : qAsConst(m_notes)) {
        const int sourceId = m_noteSources.value(note.guidText, 0);
        const auto at = m_sourceAt.constFind(sourceId);
        int from = 0;
        int length = 0;
        if (at == m_sourceAt.constEnd() || !note.hasSelection
            || !storedRange(m_pendingSources.at(*at).text, note.start, note.end, from, length))
            continue;
        // Cut without asking whether the texts were equal, which changes nothing if they were. A
        // start behind the stored end gives a negative length, caught by the next test.
        length = qMin(length, textLengths.value(sourceId) - from);
        if (length <= 0)
            continue;
        Memo memo;
        memo.setMemoId(note.id);
        memo.setSourceId(sourceId);
        memo.setQuestionId(1);
        memo.setContent(note.content);
        memo.setStart(from);
        memo.setLength(length);
        memo.setAuthor(note.author);
        project.addMemo(memo, true);
    }

    // The document gives these links no author of their own, so one name serves for the whole
    // import: the first in the user table or, without users, the importer's author.
    const QString linkAuthor = m_users.isEmpty() ? m_author : m_users.first();
    int links = 0;
    for (const PendingLink &link : qAsConst(m_links)) {
        // Leaves out links to sources that were referred to but not defined, and to values dropped
        // above with their variables.
        if (!m_definedSources.contains(link.sourceId) || !keptValues.contains(link.valuePosition))
            continue;
        project.addSourceMetadata(SourceMetadata(++links, link.sourceId,
                                                 m_values.at(link.valuePosition).first,
                                                 link.valuePosition + 1, linkAuthor, now));
    }

    // A set stays a group even when none of its members is kept, since members are checked
    // separately.
    for (const auto &group : qAsConst(m_groups))
        project.addGroup(Group(group.first, group.second));
    int members = 0;
    for (const auto &member : qAsConst(m_members)) {
        if (m_definedCodes.contains(member.second))
            project.addMotifGroup(MotifGroup(++members, member.first, member.second));
    }
}
