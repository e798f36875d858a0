#include "qdpximporter.h"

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

#include <Poco/Exception.h>
#include <Poco/Zip/SkipCallback.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipLocalFileHeader.h>
#include <Poco/Zip/ZipStream.h>

#include <fstream>
#include <functional>
#include <set>

namespace {

const QString corruptedText = QStringLiteral(
    "Corrupted file: Extracted directory does not contain qde file or sources folder.");
const QString invalidText = QStringLiteral("Invalid QDPX format.");
const QString parsingText = QStringLiteral("Error in QDPX parsing.");

Message failure(int code, const QString &text)
{
    Message message;
    message.code = code;
    message.status = false;
    message.message = text;
    return message;
}

// Counts the entries while the archive is parsed, and gives up past the limit.
class CountingCallback final : public Poco::Zip::SkipCallback
{
public:
    bool handleZipEntry(std::istream &zipStream,
                        const Poco::Zip::ZipLocalFileHeader &header) override
    {
        if (++entries > QDPXImporter::maxEntries)
            throw Poco::RangeException("too many entries in the archive");
        return SkipCallback::handleZipEntry(zipStream, header);
    }
    int entries = 0;
};

// Whether an entry name stays inside the folder it is unpacked into: relative, and without a
// ".." part.
bool isInside(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    const QStringList parts = name.split(QRegExp(QStringLiteral("[/\\\\]")));
    return !parts.contains(QStringLiteral(".."));
}

int number(const QStringRef &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QDateTime timeOf(const QStringRef &text)
{
    return QDateTime::fromString(text.toString(), Qt::ISODate);
}

quint64 little(const QByteArray &bytes, qint64 at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(int(at) + i));
    return value;
}

// The names of the entries that the archive's central directory marks as symbolic links; false
// when the directory cannot be found.
bool linkEntries(const QString &archivePath, std::set<std::string> &links)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const qint64 tailSize = qMin<qint64>(size, 65535 + 22 + 20);
    file.seek(size - tailSize);
    const QByteArray tail = file.read(tailSize);
    const int end = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > tail.size())
        return false;
    quint64 directorySize = little(tail, end + 12, 4);
    quint64 directoryOffset = little(tail, end + 16, 4);
    if (directoryOffset == 0xFFFFFFFF || directorySize == 0xFFFFFFFF) {
        // The 64-bit end record, named by its locator just before the end record.
        if (end < 20 || tail.mid(end - 20, 4) != QByteArray("PK\x06\x07", 4))
            return false;
        const quint64 recordAt = little(tail, end - 20 + 8, 8);
        if (!file.seek(qint64(recordAt)))
            return false;
        const QByteArray record = file.read(56);
        if (record.size() < 56 || !record.startsWith(QByteArray("PK\x06\x06", 4)))
            return false;
        directorySize = little(record, 40, 8);
        directoryOffset = little(record, 48, 8);
    }
    if (directoryOffset + directorySize > quint64(size) || directorySize > quint64(size))
        return false;
    file.seek(qint64(directoryOffset));
    const QByteArray directory = file.read(qint64(directorySize));
    qint64 at = 0;
    while (at + 46 <= directory.size() && directory.mid(int(at), 4) == QByteArray("PK\x01\x02", 4)) {
        const int nameLength = int(little(directory, at + 28, 2));
        const int extraLength = int(little(directory, at + 30, 2));
        const int commentLength = int(little(directory, at + 32, 2));
        const quint32 mode = quint32(little(directory, at + 38, 4) >> 16);
        if (at + 46 + nameLength > directory.size())
            return false;
        if ((mode & 0170000) == 0120000)
            links.insert(directory.mid(int(at + 46), nameLength).toStdString());
        at += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

} // namespace

QDPXImporter::QDPXImporter(const QString &author, int canvasWidth, int canvasHeight, QObject *parent)
    : QObject(parent)
    , m_author(author)
    , m_width(canvasWidth)
    , m_height(canvasHeight)
    , m_random(std::random_device()())
{
}

QDPXImporter::~QDPXImporter() = default;

int QDPXImporter::getIdForGuid(const QString &guid, QList<QUuid> &guids, QHash<QUuid, int> &index)
{
    const QUuid uuid = QUuid::fromString(QStringView(guid).trimmed());
    const auto found = index.constFind(uuid);
    if (found != index.constEnd())
        return *found;
    guids.append(uuid);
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

    m_project.reset();
    if (!unpack(archivePath, work.path()))
        return failure(200, corruptedText);

    QString document;
    m_sources = QDir();
    bool haveSources = false;
    const QFileInfoList entries = QDir(work.path())
                                      .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                         | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().endsWith(QLatin1String("qde")) && entry.isFile())
            document = entry.filePath();
        else if (entry.fileName().toLower() == QLatin1String("sources") && entry.isDir()) {
            m_sources = QDir(entry.filePath());
            haveSources = true;
        }
    }
    if (document.isEmpty() || !haveSources
        || m_sources.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        return failure(200, corruptedText);

    switch (readDocument(document)) {
    case Failure::Invalid:
        return failure(-1, invalidText);
    case Failure::Parsing:
        return failure(-1, parsingText);
    case Failure::None:
        break;
    }
    assemble();
    return m_project->writeProject(projectInfo, password);
}

bool QDPXImporter::unpack(const QString &archivePath, const QString &folder)
{
    const QFileInfo archiveInfo(archivePath);
    if (!archiveInfo.isFile())
        return false;
    const qint64 budget = qMax<qint64>(archiveInfo.size(), 1) * inflationFactor;
    std::ifstream in(QFile::encodeName(archivePath).constData(), std::ios::binary);
    if (!in)
        return false;
    const QDir root(folder);
    std::set<std::string> links;
    if (!linkEntries(archivePath, links))
        return false;
    try {
        CountingCallback counter;
        const Poco::Zip::ZipArchive archive(in, counter);
        // The sizes the archive declares, before anything is inflated.
        quint64 declared = 0;
        int files = 0;
        for (auto it = archive.fileInfoBegin(); it != archive.fileInfoEnd(); ++it) {
            declared += it->second.getUncompressedSize();
            ++files;
        }
        if (files == 0 || files > maxEntries || declared > quint64(budget))
            return false;

        qint64 written = 0;
        std::vector<char> buffer(1 << 16);
        for (auto it = archive.fileInfoBegin(); it != archive.fileInfoEnd(); ++it) {
            const Poco::Zip::ZipFileInfo &info = it->second;
            const QString name = QString::fromStdString(info.getFileName());
            if (!isInside(name) || links.count(info.getFileName()) > 0 || info.isEncrypted()) {
                qDebug() << "Archive entry skipped:" << name;
                continue;
            }
            if (name.endsWith(QLatin1Char('/'))) {
                root.mkpath(name);
                continue;
            }
            const auto header = archive.findHeader(info.getFileName());
            if (header == archive.headerEnd())
                continue;
            const QString target = root.filePath(name);
            if (!root.mkpath(QFileInfo(target).path()))
                return false;
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            in.clear();
            Poco::Zip::ZipInputStream entry(in, header->second, true);
            while (entry) {
                entry.read(buffer.data(), std::streamsize(buffer.size()));
                const std::streamsize got = entry.gcount();
                if (got <= 0)
                    break;
                written += got;
                if (written > budget) {
                    qDebug() << "Archive inflates beyond" << budget << "bytes; refused";
                    return false;
                }
                if (out.write(buffer.data(), got) != got)
                    return false;
            }
        }
    } catch (const Poco::Exception &error) {
        qDebug() << "Unable to unpack" << archivePath << error.displayText().c_str();
        return false;
    } catch (const std::exception &error) {
        qDebug() << "Unable to unpack" << archivePath << error.what();
        return false;
    }
    return true;
}

void QDPXImporter::fail(Failure failure)
{
    if (m_failure == Failure::None)
        m_failure = failure;
    if (!m_xml.hasError())
        m_xml.raiseError(failure == Failure::Invalid ? invalidText : parsingText);
}

QDPXImporter::Failure QDPXImporter::readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure::Parsing;
    m_xml.clear();
    m_xml.setDevice(&file);
    m_xml.setNamespaceProcessing(true);
    m_failure = Failure::None;
    m_users.clear();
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
    if (m_xml.hasError())
        return m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError ? Failure::Invalid
                                                                              : Failure::Parsing;
    if (m_xml.name() != QLatin1String("Project"))
        return Failure::Invalid;

    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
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

QString QDPXImporter::readText()
{
    return m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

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
        processCode(-1, 1, -1);
        return true;
    });
}

int QDPXImporter::processCode(int parentId, int level, int levelTwoId)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const int id = getIdForGuid(attributes.value(QLatin1String("guid")).toString(), m_codeGuids,
                                m_codeIndex);
    qDebug() << "QDPX code" << id;
    if (m_codeDepth >= maxCodeDepth) {
        fail(Failure::Parsing);
        return id;
    }
    if (m_definedCodes.contains(id)) {
        qDebug() << "Code" << attributes.value(QLatin1String("guid")) << "defined twice; skipped";
        m_xml.skipCurrentElement();
        return id;
    }
    m_definedCodes.insert(id);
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
        if (!m_definedVariables.contains(id)) {
            m_definedVariables.insert(id);
            m_variables.append(qMakePair(id, attributes.value(QLatin1String("name")).toString()));
        }
        m_xml.skipCurrentElement();
        return true;
    });
}

void QDPXImporter::processCases()
{
    walk(m_xml, [this](const QString &name) {
        if (name != QLatin1String("case"))
            return false;
        QSet<int> positions;
        walk(m_xml, [this, &positions](const QString &name) {
            if (name == QLatin1String("variablevalue")) {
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

void QDPXImporter::processTextSource()
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QString guid = attributes.value(QLatin1String("guid")).toString();
    const int id = getIdForGuid(guid, m_sourceGuids, m_sourceIndex);
    qDebug() << "QDPX source" << guid << id;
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
    const bool fromFile = readTextFile(attributes.value(QLatin1String("plainTextPath")).toString(),
                                       source.text);

    QString content;
    bool haveContent = false;
    Selection selection;
    walk(m_xml, [&](const QString &name) {
        if (name == QLatin1String("plaintextcontent")) {
            const QString text = readText();
            if (!haveContent)
                content = text;
            haveContent = true;
            return true;
        }
        if (name == QLatin1String("plaintextselection")) {
            const QXmlStreamAttributes attributes = m_xml.attributes();
            selection.author = userName(attributes.value(QLatin1String("modifyingUser")).toString());
            selection.start = number(attributes.value(QLatin1String("startPosition")));
            selection.end = number(attributes.value(QLatin1String("endPosition")));
            selection.timestamp = timeOf(attributes.value(QLatin1String("modifiedDateTime")));
            return false;
        }
        if (name == QLatin1String("coding")) {
            const QXmlStreamAttributes attributes = m_xml.attributes();
            const QStringRef created = attributes.value(QLatin1String("creationDateTime"));
            if (!created.isEmpty())
                selection.timestamp = timeOf(created);
            const QStringRef creator = attributes.value(QLatin1String("creatingUser"));
            if (!creator.isEmpty())
                selection.author = userName(creator.toString());
            return false;
        }
        if (name == QLatin1String("coderef")) {
            Selection coding = selection;
            coding.motifGuid
                = getIdForGuid(m_xml.attributes().value(QLatin1String("targetGUID")).toString(),
                               m_codeGuids, m_codeIndex);
            source.codings.append(coding);
            m_xml.skipCurrentElement();
            return true;
        }
        if (name == QLatin1String("noteref")) {
            const QString note = m_xml.attributes().value(QLatin1String("targetGUID")).toString();
            if (!m_noteSources.contains(note))
                m_noteSources.insert(note, id);
            m_xml.skipCurrentElement();
            return true;
        }
        return false;
    });
    // One text per source: the file's, else the inline one.
    if (!fromFile)
        source.text = storedText(content);
    m_sourceAt.insert(id, m_pendingSources.size());
    m_pendingSources.append(source);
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
        SourceText file;
        if (readTextFile(attributes.value(QLatin1String("plainTextPath")).toString(), file))
            note.content = file.text;
        walk(m_xml, [this, &note](const QString &name) {
            if (name == QLatin1String("plaintextcontent")) {
                note.content = readText();
                return true;
            }
            if (name == QLatin1String("plaintextselection")) {
                const QXmlStreamAttributes attributes = m_xml.attributes();
                if (note.author.isEmpty())
                    note.author = userName(
                        attributes.value(QLatin1String("modifyingUser")).toString());
                note.hasSelection = true;
                note.start = number(attributes.value(QLatin1String("startPosition")));
                note.end = number(attributes.value(QLatin1String("endPosition")));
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
            if (sets > 0)
                m_groups.append(qMakePair(sets, title));
            ++sets;
            title = m_xml.attributes().value(QLatin1String("name")).toString();
            if (title.isEmpty())
                title = QStringLiteral("no description");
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

bool QDPXImporter::readTextFile(const QString &plainTextPath, SourceText &text) const
{
    static const QLatin1String internal("internal://");
    if (!plainTextPath.startsWith(internal))
        return false;
    const QString name = plainTextPath.mid(internal.size());
    if (!isInside(name))
        return false;
    const QFileInfo info(m_sources.filePath(name));
    const QString root = m_sources.canonicalPath();
    if (root.isEmpty() || info.isSymLink() || !info.isFile()
        || !info.canonicalFilePath().startsWith(root + QLatin1Char('/')))
        return false;
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        text = storedText(FileTextExtractor(info.filePath()).extractText());
        return true;
    }
    if (suffix == QLatin1String("rtf") || suffix == QLatin1String("docx")) {
        // These come as rich text; selections count the characters of its plain text.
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

QDPXImporter::SourceText QDPXImporter::storedText(const QString &read)
{
    SourceText result;
    result.text.reserve(read.size());
    result.storedAt.reserve(read.size() + 1);
    const int size = read.size();
    for (int i = 0; i < size; ++i) {
        result.storedAt.append(result.text.size());
        const QChar c = read.at(i);
        const ushort u = c.unicode();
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

bool QDPXImporter::storedRange(const SourceText &text, int start, int end, int &from, int &length)
{
    const int codePoints = text.storedAt.size() - 1;
    start = qBound(0, start, codePoints);
    end = qBound(0, end, codePoints);
    if (end <= start)
        return false;
    from = text.storedAt.at(start);
    length = text.storedAt.at(end) - from;
    return length > 0;
}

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
        const QuestionAnswer answer(++answers, 1, pending.id, pending.author,
                                    Helper::richTextOfPlainText(pending.text.text), QDateTime());
        project.addAnswer(answer);
        // Should the stored text differ from the one read, ranges are at least kept inside it.
        const int storedLength = answer.length();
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

    const QString linkAuthor = m_users.isEmpty() ? m_author : m_users.first();
    int links = 0;
    for (const PendingLink &link : qAsConst(m_links)) {
        if (!m_definedSources.contains(link.sourceId) || !keptValues.contains(link.valuePosition))
            continue;
        project.addSourceMetadata(SourceMetadata(++links, link.sourceId,
                                                 m_values.at(link.valuePosition).first,
                                                 link.valuePosition + 1, linkAuthor, now));
    }

    for (const auto &group : qAsConst(m_groups))
        project.addGroup(Group(group.first, group.second));
    int members = 0;
    for (const auto &member : qAsConst(m_members)) {
        if (m_definedCodes.contains(member.second))
            project.addMotifGroup(MotifGroup(++members, member.first, member.second));
    }
}
