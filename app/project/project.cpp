/*
 * Fetches a whole project as one JSON document, turns it into lists of entities for lookup and
 * editing, and writes those lists back as a document of the same shape. The constructor reads only
 * the preferences; parseProject checks the password against them and then lets load fill the other
 * lists. Edits stay in memory until writeProject or writeFilteredProject builds a new document and
 * uploads it. The password digest and the key in crypt are shared state: a non-empty digest means
 * that the project is protected, and it decides whether answers are deciphered on loading and
 * enciphered on writing.
 */
#include "project.h"

#include "connection.h"
#include "datahelper.h"
#include "projectdocumentcontext.h"
#include "projectids.h"
#include "projectkey.h"
#include "simplecrypt.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

const char *const loadContext = "Load from full project JSON";
// The fewest rows that a helper thread of the document writer makes.
const int rowsPerSlice = 5000;

const QString &timestampKey()
{
    static const QString key = QStringLiteral("timestamp");
    return key;
}

// The local file that a project name gives: the text itself, or the file a file URL names.
QString localPath(const QString &name)
{
    if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(name).toLocalFile();
    return name;
}

// The instant in UTC without fractional seconds ("...Z"); null for a null or unparsable time.
QJsonValue utcTime(const QDateTime &when)
{
    if (!when.isValid())
        return QJsonValue();
    // 14:30 at offset +02:00 becomes 12:30, so the fixed "Z" at the end is true.
    const QDateTime utc = when.timeSpec() == Qt::UTC ? when : when.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    // A year outside four digits would break the fixed width of the text below.
    if (date.year() < 0 || date.year() > 9999)
        return QJsonValue();
    // "2024-03-05T07:08:09Z" has 20 characters, and the last byte holds the terminator that
    // snprintf writes.
    char text[21];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year(), date.month(),
                  date.day(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text, 20);
}

// Takes a timestamp that a field holds either as a date-time or as ISO text. Text without an
// offset is read as local time and then converted; text that does not parse gives an invalid time
// and so null.
QJsonValue utcTime(const QVariant &value)
{
    if (value.userType() == QMetaType::QDateTime)
        return utcTime(value.toDateTime());
    if (value.userType() == QMetaType::QString)
        return utcTime(QDateTime::fromString(value.toString(), Qt::ISODate));
    return QJsonValue();
}

// Handles the frequent types directly and leaves the rest to Qt's own conversion.
QJsonValue jsonValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QColor: {
        const QColor color = value.value<QColor>();
        // An opaque colour is written as #rrggbb; one with transparency gets its alpha in front,
        // as #aarrggbb.
        return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

// The fields of an entity type with their property names.
struct FieldColumn
{
    // The field's key as a number, in the form that getFieldValue takes.
    int field;
    QString name;
    // Worked out once per column, so that jsonForm needs no name comparison for each row.
    bool isTimestamp;
};

// Built on first use, once per entity type, and only read afterwards. The language makes the
// initialisation of a local static thread-safe, so the helper threads of convertToJsonArray may
// arrive here together.
template<typename T>
const std::vector<FieldColumn> &columnsOf()
{
    static const std::vector<FieldColumn> columns = [] {
        std::vector<FieldColumn> result;
        const auto &fields = T::getAllFields();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            result.push_back(FieldColumn{static_cast<int>(it.key()), it->roleName,
                                         it->roleName == timestampKey()});
        // In key order: a JSON object keeps its keys sorted, so each member then goes last.
        std::sort(result.begin(), result.end(),
                  [](const FieldColumn &a, const FieldColumn &b) { return a.name < b.name; });
        return result;
    }();
    return columns;
}

// The entity's JSON object form: every field under its property name, times in UTC.
template<typename T>
QJsonObject jsonForm(const T &entity)
{
    QJsonObject row;
    for (const FieldColumn &column : columnsOf<T>()) {
        const QVariant value = entity.getFieldValue(column.field, ValueMode::Stored);
        row.insert(column.name, column.isTimestamp ? utcTime(value) : jsonValue(value));
    }
    return row;
}

// Builds one preferences row by hand, with both key and value as text.
QJsonObject reservedRow(const char *key, const QString &value)
{
    return QJsonObject{{QLatin1String("key"), QLatin1String(key)}, {QLatin1String("value"), value}};
}

// Holds the six keys that jsonPreferences writes itself. Both places must agree: a key written
// there but absent here would appear twice in the document once preferenceList also holds it.
bool isReservedKey(const QString &key)
{
    static const QSet<QString> keys{QStringLiteral("___db_version"),
                                    QStringLiteral("___cloud_version"),
                                    QStringLiteral("___single_question"),
                                    QStringLiteral("___db_open_lock"),
                                    QStringLiteral("___db_encrypted"),
                                    QStringLiteral("___db_hash")};
    return keys.contains(key);
}

// Asks the current context on each call, so a context must exist. The client may be null, which
// callers test for.
const DataHelper *serviceClient()
{
    return ProjectDocumentContext::current()->serviceClient();
}

// No client or no connection counts as local, so names are then treated as file paths.
bool isCloud(const DataHelper *client)
{
    return client && client->connection() && client->connection()->isRemote();
}

// The info names the project that the session has open.
bool namesOpenProject(const DataHelper &client, const QJsonObject &info, bool cloud)
{
    if (!client.isOpen())
        return false;
    const QJsonObject open = client.projectInfo();
    if (cloud) {
        const QString uuid = info.value(QLatin1String("project_uuid")).toString();
        return !uuid.isEmpty() && uuid == open.value(QLatin1String("project_uuid")).toString();
    }
    const QString name = localPath(info.value(QLatin1String("name")).toString());
    const QString openName = localPath(open.value(QLatin1String("name")).toString());
    return !name.isEmpty()
           && QFileInfo(name).absoluteFilePath() == QFileInfo(openName).absoluteFilePath();
}

// The whole-project document of the project that info names, through the session's client;
// empty when there is none or the service refuses.
// The whole-project document that info names; empty when there is no connection (nothing is
// fetched then) or the service refuses, with the reason in error.
QJsonObject fetchDocument(QJsonObject info, QString &error)
{
    const DataHelper *client = serviceClient();
    if (!client || !client->connection())
        return QJsonObject();
    const bool cloud = isCloud(client);
    // The info is a copy, so replacing a file URL by its path does not alter the caller's object.
    if (!cloud && info.contains(QLatin1String("name")))
        info.insert(QStringLiteral("name"), localPath(info.value(QLatin1String("name")).toString()));
    // Changes to the open project go out without waiting for their answers; a request that is
    // answered after all of them makes the document hold the last edits.
    if (namesOpenProject(*client, info, cloud))
        client->getId(QStringLiteral("motif"), false);
    const Message message = client->getProjectAsJSON(info);
    // Error is written only on a refusal, with a general text when the service gives none.
    if (!message.status) {
        error = message.message.isEmpty() ? QObject::tr("The project could not be read.")
                                          : message.message;
        return QJsonObject();
    }
    // A reply without this member yields an empty object, which load then rejects.
    return message.data.value(QLatin1String("project_json")).toObject();
}

// Pointers into a list; a const project hands out elements that the caller may change.
template<typename T, typename Match>
T *firstOf(const QList<T> &list, Match match)
{
    // The cast selects the non-const begin(), which detaches a list that shares its data with a
    // copy. The pointer handed out therefore leads to this project's own element. Use it no longer
    // than until the list next changes.
    for (T &item : const_cast<QList<T> &>(list)) {
        if (match(item))
            return &item;
    }
    return nullptr;
}

// Collects matches in list order; no match gives an empty list. The pointers have the same limited
// life as the one from firstOf.
template<typename T, typename Match>
QList<T *> allOf(const QList<T> &list, Match match)
{
    QList<T *> found;
    for (T &item : const_cast<QList<T> &>(list)) {
        if (match(item))
            found.append(&item);
    }
    return found;
}

// Scans the list from the start, so each lookup costs time in proportion to its length. Should an
// id occur twice, the first entry wins; an unknown id gives null.
template<typename T>
T *byId(const QList<T> &list, int id)
{
    return firstOf(list, [id](const T &item) { return item.getId() == id; });
}

template<typename T>
void readList(QList<T> &list, const QJsonObject &document, const char *member)
{
    // Clearing first lets load run again without doubling the entries. It also means that a
    // missing member, or one that is not an array, leaves the list empty.
    list.clear();
    const QJsonValue rows = document.value(QLatin1String(member));
    if (!rows.isArray())
        return;
    const QJsonArray array = rows.toArray();
    list.reserve(array.size());
    for (const QJsonValue &row : array)
        list.append(T(row.toObject(), loadContext));
}

} // namespace

// Fetches the document at once but reads just its preferences, because the password check and the
// mode check need nothing else. After a failed fetch the preferences stay empty, so
// isSingleQuestion gives -1 and parseProject returns false.
Project::Project(const QJsonObject &info)
    : projectInfo(info)
    , crypt(new SimpleCrypt)
{
    projectDocument = fetchDocument(info, fetchError);
    for (const QJsonValue &row : projectDocument.value(QLatin1String("preferences")).toArray())
        preferenceList.append(Preference(row.toObject(), loadContext));
}

// Starts a new project in memory, with its basic preferences and one question. No document is
// fetched, so load returns early and leaves these entries alone, while parseProject still succeeds
// because the mode preference exists and nothing marks the project as encrypted.
Project::Project(bool singleQuestion)
    : crypt(new SimpleCrypt)
{
    preferenceList.append(Preference(QStringLiteral("___db_version"), QStringLiteral("5")));
    preferenceList.append(Preference(QStringLiteral("___cloud_version"), QStringLiteral("1")));
    preferenceList.append(Preference(QStringLiteral("___single_question"),
                                     singleQuestion ? QStringLiteral("1") : QStringLiteral("0")));
    preferenceList.append(Preference(QStringLiteral("___db_open_lock"), QStringLiteral("0")));
    questionList.append(Question(1, QString(), 1));
}

Project::~Project()
{
    // Each constructor creates its own cipher, and the project owns it.
    delete crypt;
}

// Runs in a fixed order: password, mode preference, then load. A failure at either check leaves
// the entity lists as they were. cloudMode is set here because name() and path() depend on it.
bool Project::parseProject(const QString &password)
{
    cloudMode = isCloud(serviceClient());
    passwordHash.clear();
    if (!testPassword(password))
        return false;
    // -1 means that the preference is missing, as happens when no document could be fetched.
    if (isSingleQuestion() == -1)
        return false;
    load();
    return true;
}

bool Project::parseProject()
{
    cloudMode = isCloud(serviceClient());
    // With a digest already held, that digest is checked again; without one, the project passes
    // only if it is not marked as encrypted.
    const bool checked = passwordHash.isEmpty() ? testPassword(QString())
                                                : setPasswordHash(passwordHash);
    if (!checked)
        return false;
    if (isSingleQuestion() == -1)
        return false;
    load();
    return true;
}

// Fills the lists from the document kept by the constructor and can be repeated, as each list is
// emptied first. The preferences are not read again. An empty document returns false before any
// list is touched.
bool Project::load()
{
    if (projectDocument.isEmpty())
        return false;
    const QJsonObject &document = projectDocument;
    readList(sourceList, document, "sources");
    readList(sourceMetadataList, document, "source_metadatas");
    // Metadata links whose source is not in the document are dropped. With sources 1 and 2, a link
    // to source 7 goes. The set keeps this to one quick lookup per link instead of a scan of all
    // sources.
    QSet<int> sourceIds;
    for (const Source &item : qAsConst(sourceList))
        sourceIds.insert(item.getId());
    sourceMetadataList.erase(std::remove_if(sourceMetadataList.begin(), sourceMetadataList.end(),
                                            [&sourceIds](const SourceMetadata &link) {
                                                return !sourceIds.contains(link.sourceId());
                                            }),
                             sourceMetadataList.end());
    readList(sourceMetadataKeyList, document, "source_metadata_keys");
    readList(sourceMetadataValueList, document, "source_metadata_values");
    readList(questionList, document, "questions");

    // Answers are deciphered only while the project has a password: a key left from a check
    // that failed never touches the texts of a project without one.
    SimpleCrypt keyless;
    SimpleCrypt *cipher = passwordHash.isEmpty() ? &keyless : crypt;
    answerList.clear();
    // Cleared together with the answers, since its entries are keyed by their ids.
    m_undecryptedAnswers.clear();
    const QJsonArray answers = document.value(QLatin1String("question_answers")).toArray();
    answerList.reserve(answers.size());
    for (const QJsonValue &value : answers) {
        const QJsonObject row = value.toObject();
        QuestionAnswer answer(row, loadContext, cipher);
        const QString stored = row.value(QLatin1String("answer")).toString();
        // The document holds text for this answer, yet the entity came out invalid and empty. The
        // stored text is kept under the answer's id, so that jsonQuestionAnswers can write it back
        // instead of replacing it with an empty one.
        if (!answer.isValid() && answer.textAnswer().isEmpty() && !stored.isEmpty())
            m_undecryptedAnswers.insert(answer.getId(), stored);
        answerList.append(answer);
    }

    readList(highlightList, document, "highlights");
    readList(memoList, document, "memos");
    readList(motifList, document, "motifs");
    readList(motifGroupList, document, "group_motifs");
    readList(groupList, document, "groups");
    readList(motifShortcutKeyList, document, "motif_shortcut_keys");
    readList(chatMessageList, document, "chat_messages");
    return true;
}

// Tries a digest against the project: the stored "___db_hash" must decipher to the fixed check
// text. A project without that preference fails the check. An empty digest returns true and
// changes nothing, so callers that want to know whether a password is needed go through
// testPassword.
bool Project::setPasswordHash(const QByteArray &hash)
{
    if (hash.isEmpty())
        return true;
    passwordHash = hash;
    // The key must be set before the comparison, which deciphers with it. It stays in crypt even
    // when the check fails; only passwordHash tells whether the project counts as protected.
    crypt->setKey(ProjectKey::cipherKey(hash));
    const Preference *stored = preference(QStringLiteral("___db_hash"));
    if (stored && crypt->decryptToString(stored->value().toString()) == ProjectKey::checkText())
        return true;
    // As the session does: a digest that failed its check is not kept.
    passwordHash.clear();
    return false;
}

// A password that is given must match. An empty one succeeds only for a project that is not
// protected.
bool Project::testPassword(const QString &password)
{
    if (!password.isEmpty())
        return setPasswordHash(ProjectKey::passwordHash(password));
    passwordHash.clear();
    const Preference *encrypted = preference(QStringLiteral("___db_encrypted"));
    // Without this preference the project counts as unprotected.
    if (!encrypted)
        return true;
    qDebug() << "___db_encrypted" << encrypted->value();
    // The text "1" reads as true and gives false here, meaning that a password is needed; "0"
    // reads as false and gives true.
    return !encrypted->value().toBool();
}

// Sets the protection for later writing and checks nothing against the loaded preferences. Digest
// and key are replaced together, because encrypting uses the key while the digest decides whether
// to encrypt at all.
void Project::setPassword(const QString &password)
{
    passwordHash = ProjectKey::passwordHash(password);
    crypt->setKey(ProjectKey::cipherKey(passwordHash));
}

// Returns the stored number as it is, or -1 when the preference is missing. Text that is no number
// is read as a truth value: "true" fails toInt and gives 1.
int Project::isSingleQuestion() const
{
    const Preference *mode = preference(QStringLiteral("___single_question"));
    if (!mode)
        return -1;
    bool isNumber = false;
    const int number = mode->value().toInt(&isNumber);
    if (isNumber)
        return number;
    return mode->value().toBool() ? 1 : 0;
}

// The result points into preferenceList and holds only until that list changes; an unknown key
// gives null.
const Preference *Project::preference(const QString &key) const
{
    for (const Preference &item : preferenceList) {
        if (item.key() == key)
            return &item;
    }
    return nullptr;
}

QString Project::name() const
{
    const QString text = projectInfo.value(QLatin1String("name")).toString();
    if (cloudMode)
        return text;
    return QFileInfo(localPath(text)).fileName();
}

QString Project::path() const
{
    const QString text = projectInfo.value(QLatin1String("name")).toString();
    if (cloudMode)
        return text;
    // A relative name is resolved against the current directory of the process.
    return QFileInfo(localPath(text)).absoluteFilePath();
}

// Like the lookups that follow, this gives the first match or null. Although the method is const,
// the entity may be changed through the pointer, and such a change goes straight into the next
// written document.
Source *Project::source(const int &id) const
{
    return byId(sourceList, id);
}

Source *Project::source(const QString &title) const
{
    return firstOf(sourceList, [&title](const Source &item) { return item.title() == title; });
}

SourceMetadata *Project::sourceMetadata(const int &id) const
{
    return byId(sourceMetadataList, id);
}

// Finds a link by its key and source together; the first one wins if the pair occurs more than
// once.
SourceMetadata *Project::sourceMetadata(const int &keyId, const int &sourceId) const
{
    return firstOf(sourceMetadataList, [&](const SourceMetadata &item) {
        return item.keyId() == keyId && item.sourceId() == sourceId;
    });
}

SourceMetadataKey *Project::sourceMetadataKey(const int &id) const
{
    return byId(sourceMetadataKeyList, id);
}

SourceMetadataKey *Project::sourceMetadataKey(const QString &key) const
{
    return firstOf(sourceMetadataKeyList,
                   [&key](const SourceMetadataKey &item) { return item.key() == key; });
}

SourceMetadataValue *Project::sourceMetadataValue(const int &id) const
{
    return byId(sourceMetadataValueList, id);
}

SourceMetadataValue *Project::sourceMetadataValue(const QString &text) const
{
    // The wanted text is wrapped once, outside the loop. The comparison then follows the equality
    // rules of QVariant.
    const QVariant wanted(text);
    return firstOf(sourceMetadataValueList,
                   [&wanted](const SourceMetadataValue &item) { return item.value() == wanted; });
}

Question *Project::question(const int &id) const
{
    return byId(questionList, id);
}

Question *Project::question(const QString &text) const
{
    return firstOf(questionList, [&text](const Question &item) { return item.question() == text; });
}

QuestionAnswer *Project::answer(const int &id) const
{
    return byId(answerList, id);
}

Highlight *Project::highlight(const int &id) const
{
    return byId(highlightList, id);
}

Memo *Project::memo(const int &id) const
{
    return byId(memoList, id);
}

Motif *Project::motif(const int &id) const
{
    return byId(motifList, id);
}

Motif *Project::motif(const QString &title) const
{
    return firstOf(motifList, [&title](const Motif &item) { return item.title() == title; });
}

MotifGroup *Project::motifGroup(const int &id)
{
    return byId(motifGroupList, id);
}

// Gives only the motif's first link, even when motifGroupList holds several for it.
MotifGroup *Project::motifGroupByMotif(const int &motifId) const
{
    return firstOf(motifGroupList,
                   [&motifId](const MotifGroup &item) { return item.motifId() == motifId; });
}

Group *Project::group(const int &id) const
{
    return byId(groupList, id);
}

Group *Project::group(const QString &title) const
{
    return firstOf(groupList, [&title](const Group &item) { return item.title() == title; });
}

MotifShortcutKey *Project::motifShortcutKey(const int &motifId) const
{
    return firstOf(motifShortcutKeyList,
                   [&motifId](const MotifShortcutKey &item) { return item.motifId() == motifId; });
}

MotifShortcutKey *Project::motifShortcutKey(const QString &key) const
{
    return firstOf(motifShortcutKeyList,
                   [&key](const MotifShortcutKey &item) { return item.shortcutKey() == key; });
}

ChatMessage *Project::chatMessage(const int &id) const
{
    return byId(chatMessageList, id);
}

// The "By" queries here return pointers to the matching entries in list order, so callers can edit
// the entries in place. An id without matches gives an empty list.
QList<QuestionAnswer *> Project::answersBySource(const int &sourceId) const
{
    return allOf(answerList,
                 [&](const QuestionAnswer &item) { return item.sourceId() == sourceId; });
}

QList<Highlight *> Project::highlightsBySource(const int &sourceId) const
{
    return allOf(highlightList, [&](const Highlight &item) { return item.sourceId() == sourceId; });
}

QList<Memo *> Project::memosBySource(const int &sourceId) const
{
    return allOf(memoList, [&](const Memo &item) { return item.sourceId() == sourceId; });
}

QList<SourceMetadata *> Project::sourceMetadatasBySource(const int &sourceId) const
{
    return allOf(sourceMetadataList,
                 [&](const SourceMetadata &item) { return item.sourceId() == sourceId; });
}

QList<QuestionAnswer *> Project::answersByQuestion(const int &questionId) const
{
    return allOf(answerList,
                 [&](const QuestionAnswer &item) { return item.questionId() == questionId; });
}

QList<Highlight *> Project::highlightsByQuestion(const int &questionId) const
{
    return allOf(highlightList,
                 [&](const Highlight &item) { return item.questionId() == questionId; });
}

QList<Memo *> Project::memosByQuestion(const int &questionId) const
{
    return allOf(memoList, [&](const Memo &item) { return item.questionId() == questionId; });
}

QList<SourceMetadata *> Project::sourceMetadatasByKey(const int &keyId) const
{
    return allOf(sourceMetadataList,
                 [&](const SourceMetadata &item) { return item.keyId() == keyId; });
}

QList<SourceMetadata *> Project::sourceMetadatasByValue(const int &valueId) const
{
    return allOf(sourceMetadataList,
                 [&](const SourceMetadata &item) { return item.valueId() == valueId; });
}

QList<SourceMetadataValue *> Project::sourceMetadataValuesByKey(const int &keyId) const
{
    return allOf(sourceMetadataValueList,
                 [&](const SourceMetadataValue &item) { return item.keyId() == keyId; });
}

QList<Highlight *> Project::highlightsByMotif(const int &motifId) const
{
    return allOf(highlightList, [&](const Highlight &item) { return item.motifId() == motifId; });
}

// Gives direct children only; a caller that wants the whole subtree has to repeat the call for
// each result.
QList<Motif *> Project::motifs(const int &parentMotifId) const
{
    return allOf(motifList,
                 [&](const Motif &item) { return item.parentMotifId() == parentMotifId; });
}

QList<MotifGroup *> Project::motifGroupsByGroup(const int &groupId) const
{
    return allOf(motifGroupList, [&](const MotifGroup &item) { return item.groupId() == groupId; });
}

// Appends without looking for an equal id. If an id is already taken, lookups by id keep finding
// the earlier entry, so the caller must choose a free one first.
void Project::addSource(const Source &source)
{
    sourceList.append(source);
}

void Project::addSourceMetadata(const SourceMetadata &link)
{
    sourceMetadataList.append(link);
}

void Project::addSourceMetadataKey(const SourceMetadataKey &key)
{
    sourceMetadataKeyList.append(key);
}

void Project::addSourceMetadataValue(const SourceMetadataValue &value)
{
    sourceMetadataValueList.append(value);
}

void Project::addQuestion(const Question &question)
{
    questionList.append(question);
}

void Project::addAnswer(const QuestionAnswer &answer)
{
    answerList.append(answer);
}

void Project::addMotif(const Motif &motif)
{
    motifList.append(motif);
}

void Project::addMotifGroup(const MotifGroup &link)
{
    motifGroupList.append(link);
}

void Project::addGroup(const Group &group)
{
    groupList.append(group);
}

void Project::addMotifShortcutKey(const MotifShortcutKey &key)
{
    motifShortcutKeyList.append(key);
}

// Unlike the plain add methods, this one silently skips a message equal to one already held.
void Project::addChatMessage(const ChatMessage &message)
{
    if (!chatMessageList.contains(message))
        chatMessageList.append(message);
}

namespace {

// An unknown motif gives an empty title, so a progress line can still be written.
QString motifTitle(const Project &project, int motifId)
{
    const Motif *found = project.motif(motifId);
    return found ? found->title() : QString();
}

} // namespace

// Without force, the first existing coding that meets the new one is widened in place, and false
// says that nothing was appended. The search stops there, so further codings that also meet it are
// left alone. With force the coding is appended unchecked and without a progress line.
bool Project::addHighlight(const Highlight &highlight, bool force)
{
    if (!force) {
        for (Highlight &existing : highlightList) {
            if (ProjectIds::codingsMeet(existing, highlight)) {
                ProjectIds::widenCoding(existing, highlight, motifTitle(*this, existing.motifId()));
                return false;
            }
        }
        ProgressLog::line(motifTitle(*this, highlight.motifId())
                          + QStringLiteral(" highlight appended"));
    }
    highlightList.append(highlight);
    return true;
}

// Returns false when an equal memo exists and leaves that memo unchanged; force skips the
// comparison.
bool Project::addMemo(const Memo &memo, bool force)
{
    if (!force) {
        for (const Memo &existing : qAsConst(memoList)) {
            if (ProjectIds::sameMemo(existing, memo))
                return false;
        }
    }
    memoList.append(memo);
    return true;
}

// Removes the source together with its answers. The iterator passed in is moved to the element
// after the erased one, so a loop must not advance it again after this call.
QList<Source>::iterator Project::deleteSource(QList<Source>::iterator &it)
{
    // The id is read before anything is erased, because the iterator no longer refers to this
    // source afterwards.
    const int id = it->getId();
    answerList.erase(std::remove_if(answerList.begin(), answerList.end(),
                                    [id](const QuestionAnswer &item) {
                                        return item.sourceId() == id;
                                    }),
                     answerList.end());
    it = sourceList.erase(it);
    return it;
}

// The change methods from here on each pick the ProjectIds helper for one entity type and pass
// both ids to it. The rules for renumbering belong there, so they need no second copy here.
Source Project::changeSourceId(const int &oldId, const int &newId)
{
    return ProjectIds::sources(*this).change(oldId, newId);
}

SourceMetadata Project::changeSourceMetadataId(const int &oldId, const int &newId)
{
    return ProjectIds::sourceMetadatas(*this).change(oldId, newId);
}

SourceMetadataKey Project::changeSourceMetadataKeyId(const int &oldId, const int &newId)
{
    return ProjectIds::sourceMetadataKeys(*this).change(oldId, newId);
}

SourceMetadataValue Project::changeSourceMetadataValueId(const int &oldId, const int &newId)
{
    return ProjectIds::sourceMetadataValues(*this).change(oldId, newId);
}

Question Project::changeQuestionId(const int &oldId, const int &newId)
{
    return ProjectIds::questions(*this).change(oldId, newId);
}

QuestionAnswer Project::changeAnswerId(const int &oldId, const int &newId)
{
    return ProjectIds::answers(*this).change(oldId, newId);
}

Highlight Project::changeHighlightId(const int &oldId, const int &newId)
{
    return ProjectIds::highlights(*this).change(oldId, newId);
}

Memo Project::changeMemoId(const int &oldId, const int &newId)
{
    return ProjectIds::memos(*this).change(oldId, newId);
}

Motif Project::changeMotifId(const int &oldId, const int &newId)
{
    return ProjectIds::motifs(*this).change(oldId, newId);
}

MotifGroup Project::changeGroupMotifId(const int &oldId, const int &newId)
{
    return ProjectIds::motifGroups(*this).change(oldId, newId);
}

Group Project::changeGroupId(const int &oldId, const int &newId)
{
    return ProjectIds::groups(*this).change(oldId, newId);
}

ChatMessage Project::changeChatMessageId(const int &oldId, const int &newId)
{
    return ProjectIds::chatMessages(*this).change(oldId, newId);
}

// Merges one motif into another. Replacing 7 with 3 turns a highlight's motif 7 into 3 and does
// the same for parent ids, group links and shortcut keys. Whether a motif with the new id exists
// is not checked.
QList<Motif>::iterator Project::replaceMotifIdAndRemoveOld(QList<Motif>::iterator &it,
                                                           const int &newId)
{
    // Copied because the loops and the log need the id and the iterator is erased at the end.
    const int oldId = it->getId();
    ProgressLog::line(QStringLiteral("motif removed %1 replaced with %2").arg(oldId).arg(newId));
    for (Highlight &item : highlightList) {
        if (item.motifId() == oldId) {
            ProgressLog::line(item.getId());
            item.setMotifId(newId);
        }
    }
    for (Motif &item : motifList) {
        if (item.parentMotifId() == oldId)
            item.setParentMotifId(newId);
    }
    for (MotifGroup &item : motifGroupList) {
        if (item.motifId() == oldId)
            item.setMotifId(newId);
    }
    for (MotifShortcutKey &item : motifShortcutKeyList) {
        if (item.motifId() == oldId)
            item.setMotifId(newId);
    }
    // The motif goes last, after every reference has been redirected. As in deleteSource, the
    // iterator then stands on the next element and must not be advanced again.
    it = motifList.erase(it);
    return it;
}

// Uses the same member names that the constructor and load read, so both sides must change
// together. Preferences, answers and groups have builders of their own because their rows differ
// from the plain form of the entity.
QJsonObject Project::convertToJson() const
{
    QJsonObject document;
    document.insert(QStringLiteral("preferences"), jsonPreferences());
    document.insert(QStringLiteral("sources"), convertToJsonArray(sourceList));
    document.insert(QStringLiteral("source_metadatas"), convertToJsonArray(sourceMetadataList));
    document.insert(QStringLiteral("source_metadata_keys"),
                    convertToJsonArray(sourceMetadataKeyList));
    document.insert(QStringLiteral("source_metadata_values"),
                    convertToJsonArray(sourceMetadataValueList));
    document.insert(QStringLiteral("questions"), convertToJsonArray(questionList));
    document.insert(QStringLiteral("question_answers"), jsonQuestionAnswers());
    document.insert(QStringLiteral("highlights"), convertToJsonArray(highlightList));
    document.insert(QStringLiteral("memos"), convertToJsonArray(memoList));
    document.insert(QStringLiteral("motifs"), convertToJsonArray(motifList));
    document.insert(QStringLiteral("group_motifs"), convertToJsonArray(motifGroupList));
    document.insert(QStringLiteral("groups"), jsonGroups());
    document.insert(QStringLiteral("motif_shortcut_keys"), convertToJsonArray(motifShortcutKeyList));
    document.insert(QStringLiteral("chat_messages"), convertToJsonArray(chatMessageList));
    // Row counts only: the document holds the project's texts.
    QStringList counts;
    // Each entry is a member name and its row count, such as "memos 12".
    for (auto it = document.constBegin(); it != document.constEnd(); ++it)
        counts.append(it.key() + QLatin1Char(' ') + QString::number(it->toArray().size()));
    qDebug() << "project document rows:" << counts.join(QStringLiteral(", "));
    return document;
}

// The reserved rows are written afresh instead of being copied from preferenceList. The open lock
// is always "0", and the encryption rows follow the present digest, which may differ from the
// state in which the project was loaded.
QJsonArray Project::jsonPreferences() const
{
    QJsonArray rows;
    rows.append(reservedRow("___db_version", QStringLiteral("5")));
    rows.append(reservedRow("___cloud_version", QStringLiteral("1")));
    rows.append(reservedRow("___single_question", QString::number(isSingleQuestion())));
    rows.append(reservedRow("___db_open_lock", QStringLiteral("0")));
    const bool protectedCopy = !passwordHash.isEmpty();
    rows.append(
        reservedRow("___db_encrypted", protectedCopy ? QStringLiteral("1") : QStringLiteral("0")));
    // This row is what setPasswordHash deciphers at the next opening. It is made with the current
    // key, the same one that enciphers the answers, so a password that passes the check also fits
    // the texts.
    if (protectedCopy)
        rows.append(reservedRow("___db_hash", crypt->encryptToString(ProjectKey::checkText())));
    // Everything that is not reserved is carried over, in its original order.
    for (const Preference &item : preferenceList) {
        if (!isReservedKey(item.key()))
            rows.append(jsonForm(item));
    }
    return rows;
}

QJsonArray Project::jsonQuestionAnswers() const
{
    const QString answerKey = QStringLiteral("answer");
    QJsonArray rows;
    for (const QuestionAnswer &item : answerList) {
        QJsonObject row = jsonForm(item);
        // In the document an answer's id is called "id", so the entity's own name for it is
        // replaced.
        row.remove(QLatin1String("answerId"));
        row.insert(QStringLiteral("id"), item.getId());
        // An answer that could not be deciphered gets its stored text back as it was, without a
        // second encryption. If it has been given a new text since loading, the new text wins and
        // is enciphered like the others.
        const auto undecrypted = m_undecryptedAnswers.constFind(item.getId());
        if (undecrypted != m_undecryptedAnswers.constEnd() && item.textAnswer().isEmpty())
            row.insert(answerKey, *undecrypted);
        else if (!passwordHash.isEmpty())
            row.insert(answerKey, crypt->encryptToString(row.value(answerKey).toString()));
        rows.append(row);
    }
    return rows;
}

// Renames two members for the document: "groupId" becomes "id" and "title" becomes "description".
QJsonArray Project::jsonGroups() const
{
    QJsonArray rows;
    for (const Group &item : groupList) {
        QJsonObject row = jsonForm(item);
        row.remove(QLatin1String("groupId"));
        row.insert(QStringLiteral("id"), item.getId());
        row.remove(QLatin1String("title"));
        row.insert(QStringLiteral("description"), item.title());
        rows.append(row);
    }
    return rows;
}

template<typename T>
QJsonArray Project::convertToJsonArray(const QList<T> &list) const
{
    const auto rowOf = [](const T &item) {
        QJsonObject row = jsonForm(item);
        // Each row gets its id under this common name, whatever the type calls its own id field.
        row.insert(QStringLiteral("id"), QJsonValue(item.getId()));
        return row;
    };
    // Large lists (the codings) are made in slices on helper threads; the entities are only
    // read, and the rows keep the list's order.
    const int size = list.size();
    // 23001 rows on 8 cores give min(8, 4) = 4 slices, while 9999 rows give 1 and stay on this
    // thread. hardware_concurrency() may return 0 when the number is unknown, which also leads to
    // the plain loop.
    const int slices = std::min(static_cast<int>(std::thread::hardware_concurrency()),
                                size / rowsPerSlice);
    QJsonArray rows;
    if (slices < 2) {
        for (const T &item : list)
            rows.append(rowOf(item));
        return rows;
    }
    // Rounded up so that no row is left over: 23001 rows in 4 slices make 5751 each, and the last
    // slice takes the remaining 5748.
    const int perSlice = (size + slices - 1) / slices;
    // Sized before a thread starts and never resized afterwards. Each slice writes only to its own
    // element, so no lock is needed.
    std::vector<std::vector<QJsonObject>> parts(static_cast<std::size_t>(slices));
    const auto makeSlice = [&](int slice) {
        std::vector<QJsonObject> &part = parts[static_cast<std::size_t>(slice)];
        const int end = std::min(size, (slice + 1) * perSlice);
        part.reserve(static_cast<std::size_t>(perSlice));
        for (int i = slice * perSlice; i < end; ++i)
            part.push_back(rowOf(list.at(i)));
    };
    std::vector<std::thread> helpers;
    // Slice 0 is left for the calling thread, so 4 slices start 3 helpers.
    for (int slice = 1; slice < slices; ++slice)
        helpers.emplace_back(makeSlice, slice);
    makeSlice(0);
    // All helpers must finish before their parts are read, and before the local variables that
    // makeSlice refers to go out of scope.
    for (std::thread &helper : helpers)
        helper.join();
    // Joining the parts by slice number restores the order of the list, whichever thread finished
    // first.
    for (std::vector<QJsonObject> &part : parts) {
        for (QJsonObject &row : part)
            rows.append(row);
        part.clear();
    }
    return rows;
}

// The template's body is in this source file, so other files can link only against the types named
// here. A further entity type needs its own line.
template QJsonArray Project::convertToJsonArray(const QList<Source> &) const;
template QJsonArray Project::convertToJsonArray(const QList<SourceMetadata> &) const;
template QJsonArray Project::convertToJsonArray(const QList<SourceMetadataKey> &) const;
template QJsonArray Project::convertToJsonArray(const QList<SourceMetadataValue> &) const;
template QJsonArray Project::convertToJsonArray(const QList<Question> &) const;
template QJsonArray Project::convertToJsonArray(const QList<Highlight> &) const;
template QJsonArray Project::convertToJsonArray(const QList<Memo> &) const;
template QJsonArray Project::convertToJsonArray(const QList<Motif> &) const;
template QJsonArray Project::convertToJsonArray(const QList<MotifGroup> &) const;
template QJsonArray Project::convertToJsonArray(const QList<MotifShortcutKey> &) const;
template QJsonArray Project::convertToJsonArray(const QList<ChatMessage> &) const;

namespace {

// The info to upload with: in local mode "name" becomes the path that is examined; nothing when
// a file is there already.
std::optional<QJsonObject> uploadTarget(QJsonObject info)
{
    // A cloud project is not a local file, so there is no path to examine.
    if (isCloud(serviceClient()))
        return info;
    const QString name = info.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        return info;
    const QString path = localPath(name);
    // An existing file is never replaced: the empty result makes both write methods stop before
    // they change the password state.
    if (QFileInfo::exists(path)) {
        qDebug() << "project file exists already:" << path;
        return std::nullopt;
    }
    info.insert(QStringLiteral("name"), path);
    return info;
}

// Without a client or a connection the caller gets a default Message, the same as for a refused
// target.
Message upload(const QJsonObject &info, const QJsonObject &document)
{
    const DataHelper *client = serviceClient();
    if (!client || !client->connection())
        return Message();
    return client->uploadProjectAsJSON(info, document);
}

} // namespace

// The given password replaces whatever protection the project had, and an empty one writes an
// unprotected copy. The change stays in this object after the upload.
Message Project::writeProject(const QJsonObject &info, const QString &password)
{
    const std::optional<QJsonObject> target = uploadTarget(info);
    if (!target)
        return Message();
    passwordHash.clear();
    if (!password.isEmpty())
        setPassword(password);
    // The document is built only now, because the answers and the encryption rows depend on the
    // password set above.
    return upload(*target, convertToJson());
}

Message Project::writeFilteredProject(const QJsonObject &info, bool keepPassword,
                                      const QStringList &tables)
{
    const std::optional<QJsonObject> target = uploadTarget(info);
    if (!target)
        return Message();
    // Dropping the digest makes convertToJson write the loaded answers as plain text and mark the
    // copy as not encrypted.
    if (!keepPassword)
        passwordHash.clear();
    QJsonObject document = convertToJson();
    // keys() returns a separate list, so members can be removed during the loop. Names are
    // compared without regard to case: "Memos" keeps "memos". The preferences go too unless they
    // are named.
    for (const QString &member : document.keys()) {
        if (!tables.contains(member, Qt::CaseInsensitive))
            document.remove(member);
    }
    return upload(*target, document);
}

// Without a password the text passes through unchanged. With force it is enciphered all the same,
// using the key that crypt holds at that moment, which may come from an earlier password.
QString Project::encrypt(const QString &text, bool force) const
{
    if (passwordHash.isEmpty() && !force)
        return text;
    return crypt->encryptToString(text);
}

// Mirrors encrypt: the same password state and the same force value are needed to get a text back.
QString Project::decrypt(const QString &text, bool force) const
{
    if (passwordHash.isEmpty() && !force)
        return text;
    return crypt->decryptToString(text);
}
