// The session's questions, answers, chat, groups, metadata and shortcut keys.

#include "tpjfile.h"

#include "batchoperationmanager.h"
#include "dataaccess.h"
#include "fieldextractor.h"
#include "motif.h"
#include "questionquery.h"
#include "simplecrypt.h"
#include "sourcemetadatavaluequery.h"

#include <QDebug>

#include <algorithm>

namespace {

// The last brace closes no field list: it ends the outer brace that answerRows opens, so this text
// is complete only inside that query.
const char answerFields[] = "{id questionId sourceId question author timestamp answer}}";
const char answerList[] = "questionAnswerWithQuestionQueryList";

// The reply's answer rows for the argument text of the answer-with-question list.
QJsonArray answerRows(const DataHelper &dataHelper, const QString &arguments)
{
    // Both placeholders are filled in one call, so a percent sign and digit inside the arguments
    // are not taken for a placeholder. With "sourceId:3" the list is asked for as
    // questionAnswerWithQuestionQueryList(sourceId:3), followed by the field names.
    const QString text = QStringLiteral("{questionAnswerWithQuestionQueryList(%1)%2")
                             .arg(arguments, QLatin1String(answerFields));
    // A reply that is not an array becomes an empty one, so callers see a failed request and a
    // request without matches alike.
    return dataHelper.rawQuery(text, QLatin1String(answerList)).toArray();
}

// The ordering of metadata values: numbers by value, everything else by its text.
bool valueLess(const QVariant &a, const QVariant &b)
{
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber && a.type() != QVariant::String && b.type() != QVariant::String)
        return x < y;
    return a.toString() < b.toString();
}

} // namespace

// Turns one reply row into the map handed to callers. An empty row gives an empty map, which both
// cached lookups read as "not found" and therefore do not store.
QVariantMap TPJFile::answerMap(const QJsonObject &row) const
{
    QVariantMap map;
    if (row.isEmpty())
        return map;
    // The row's id is renamed to answerId, and the pair lookup later reads it back under that name
    // as the cache key.
    map.insert(QStringLiteral("answerId"), row.value(QLatin1String("id")).toVariant());
    for (const char *key : {"questionId", "sourceId", "question", "author", "timestamp"})
        map.insert(QLatin1String(key), row.value(QLatin1String(key)).toVariant());
    const QJsonValue answer = row.value(QLatin1String("answer"));
    // With a password hash set, the answer arrives encrypted and is decrypted here, so the cache
    // holds plain text. An empty first result leads to a second try through the byte array
    // overload; if that is empty too, the answer is stored as empty text.
    if (!m_passwordHash.isEmpty()) {
        QString plain = decrypt(answer.toString(), false);
        if (plain.isEmpty())
            plain = decrypt(answer.toString().toUtf8(), false);
        map.insert(QStringLiteral("answer"), plain);
    } else {
        map.insert(QStringLiteral("answer"), answer.toVariant());
    }
    return map;
}

// The cache is keyed by answer id, so a source and question pair can be found only by looking at
// each entry.
void TPJFile::dropCachedAnswer(int sourceId, int questionId)
{
    // The keys are a separate list, so removing entries inside the loop does not disturb the
    // iteration.
    const QList<int> keys = m_answerCache.keys();
    for (int key : keys) {
        const QVariantMap *map = m_answerCache.object(key);
        if (map && map->value(QStringLiteral("sourceId")) == sourceId
            && map->value(QStringLiteral("questionId")) == questionId)
            m_answerCache.remove(key);
    }
}

bool TPJFile::sourceExists(int sourceId) const
{
    return source(sourceId).isValid();
}

// Reads the rows afresh on each call and neither uses nor fills the answer cache.
QVariantList TPJFile::answers(int sourceId)
{
    QVariantList result;
    if (!isOpened())
        return result;
    for (const QJsonValue &row :
         answerRows(m_dataHelper, QStringLiteral("sourceId:%1").arg(sourceId)))
        result.append(answerMap(row.toObject()));
    return result;
}

// Looks in the loaded model, unlike the two map-returning overloads, which use the cache and then
// a query.
QuestionAnswer TPJFile::answer(int answerId) const
{
    if (!isOpened() || !m_questionAnswerModel)
        return QuestionAnswer();
    return m_questionAnswerModel->findItemWithId(answerId);
}

// Finds the answer of one source to one question, first by scanning the cache and then by a query
// whose result is cached under its answer id.
QVariantMap TPJFile::answer(int sourceId, int questionId)
{
    if (!isOpened())
        return {};
    const QList<int> keys = m_answerCache.keys();
    for (int key : keys) {
        const QVariantMap *map = m_answerCache.object(key);
        if (map && map->value(QStringLiteral("sourceId")) == sourceId
            && map->value(QStringLiteral("questionId")) == questionId) {
            qDebug() << "got cached";
            // A copy is returned because the cache owns the map and may delete it on a later
            // insert.
            return *map;
        }
    }
    const QJsonArray rows
        = answerRows(m_dataHelper,
                     QStringLiteral("sourceId:%1, questionId:%2").arg(sourceId).arg(questionId));
    // If several rows match, the first one counts. No rows lead to an empty object and so to an
    // empty map.
    const QVariantMap map = answerMap(rows.isEmpty() ? QJsonObject() : rows.first().toObject());
    // The cache takes ownership of the new map. With a cost of 1 each, its limit counts entries.
    // An empty map is not stored, so a missing answer is asked for again next time.
    if (!map.isEmpty())
        m_answerCache.insert(map.value(QStringLiteral("answerId")).toInt(), new QVariantMap(map), 1);
    return map;
}

QVariantMap TPJFile::answer(int answerId, bool cacheAllowed)
{
    if (!isOpened())
        return {};
    // Refusing the cache skips only the read. The fresh row is still inserted below and replaces
    // the old entry, so this is also how an entry is refreshed.
    if (cacheAllowed) {
        if (const QVariantMap *map = m_answerCache.object(answerId))
            return *map;
    }
    const QJsonArray rows = answerRows(m_dataHelper, QStringLiteral("answerId:%1").arg(answerId));
    const QVariantMap map = answerMap(rows.isEmpty() ? QJsonObject() : rows.first().toObject());
    if (!map.isEmpty())
        m_answerCache.insert(answerId, new QVariantMap(map), 1);
    return map;
}

QStringList TPJFile::answerAuthors() const
{
    return m_dataHelper.getAuthors(QStringLiteral("questionAnswer"));
}

QuestionAnswer TPJFile::partialAnswer(int sourceId, int questionId, int start, int length) const
{
    if (!isOpened() || !m_questionAnswerModel)
        return QuestionAnswer();
    // The model takes an end position rather than a length: start 10 and length 5 are passed as 10
    // and 15.
    return m_questionAnswerModel->partialAnswer(sourceId, questionId, start, start + length, true);
}

QuestionAnswer TPJFile::partialAnswer(const QVariant &sourceId, const QVariant &questionId,
                                      const QVariant &start, const QVariant &length) const
{
    return partialAnswer(sourceId.toInt(), questionId.toInt(), start.toInt(), length.toInt());
}

QVariantList TPJFile::questionIds() const
{
    return m_dataHelper.getIds(QuestionQuery::findIds(), QStringLiteral("question"),
                               QStringLiteral("id"));
}

QVariantList TPJFile::questions() const
{
    QVariantList result;
    for (const Question &question : m_dataHelper.findAll<Question>())
        result.append(question.propertyMap());
    return result;
}

Question TPJFile::question(int questionId) const
{
    if (!isOpened() || !m_questionModel)
        return Question();
    return m_questionModel->findItemWithId(questionId);
}

// Sorts by key text when orderBy is 1 and by id for every other value. A nonzero order reverses
// the result, so ids 3, 1, 2 come back as 3, 2, 1 with orderBy 0 and order 1.
QVariantList TPJFile::metadataKeys(int orderBy, int order) const
{
    if (!isOpened())
        return {};
    QList<SourceMetadataKey> keys = m_dataHelper.findAll<SourceMetadataKey>();
    std::sort(keys.begin(), keys.end(),
              [orderBy](const SourceMetadataKey &a, const SourceMetadataKey &b) {
                  return orderBy == 1 ? a.key() < b.key() : a.keyId() < b.keyId();
              });
    if (order != 0)
        std::reverse(keys.begin(), keys.end());
    QVariantList result;
    for (const SourceMetadataKey &key : keys)
        result.append(key.propertyMap());
    return result;
}

SourceMetadataKey TPJFile::metadataKey(int keyId) const
{
    if (!m_sourceMetadataKeyModel)
        return SourceMetadataKey();
    return m_sourceMetadataKeyModel->findItemWithId(keyId);
}

QVariantMap TPJFile::metadataKeyByKeyName(const QVariant &keyName) const
{
    if (!isOpened())
        return {};
    // The full list filtered here: the name never becomes part of a request.
    const QString name = keyName.toString();
    // The match is exact and case sensitive, and the first key with the name wins.
    for (const SourceMetadataKey &key : m_dataHelper.findAll<SourceMetadataKey>()) {
        if (key.key() == name)
            return key.propertyMap();
    }
    // An unknown name gives the property map of a default key, while a closed session gives an
    // empty map.
    return SourceMetadataKey().propertyMap();
}

// The result of the asynchronous save is not passed on. The fixed -1 is neither a new id nor a
// success flag, and the same holds for the other savers here that return it.
int TPJFile::saveAnswer(const QuestionAnswer &answer)
{
    m_dataHelper.saveAsync(answer);
    return -1;
}

bool TPJFile::hasQuestion(const QString &question) const
{
    return m_questionModel && m_questionModel->hasQuestion(question);
}

// Numbers the questions from 1 in the order given. There is no rollback: when one save fails, the
// questions before it keep their new order and the rest are still tried.
bool TPJFile::saveQuestionsOrder(const QVariantList &orderedQuestionIds)
{
    if (!isOpened() || orderedQuestionIds.isEmpty())
        return false;
    bool allSaved = true;
    int order = 0;
    for (const QVariant &id : orderedQuestionIds) {
        // Counting comes before the lookup, so a skipped id leaves a gap. For 7, 99, 4 with 99
        // unknown, question 7 gets 1, question 4 gets 3, and the result is false.
        ++order;
        // An id the model does not hold is not saved: its question would be a blank one.
        if (m_questionModel->findIndexOfItemWithId(id.toInt()) < 0) {
            allSaved = false;
            continue;
        }
        Question question = m_questionModel->findItemWithId(id.toInt());
        question.setQuestionOrder(order);
        if (saveQuestion(question, false) < 0)
            allSaved = false;
    }
    return allSaved;
}

int TPJFile::saveMetadataKey(const SourceMetadataKey &model)
{
    m_dataHelper.saveAsync(model);
    return -1;
}

int TPJFile::saveMetadata(const SourceMetadata &model)
{
    m_dataHelper.saveAsync(model);
    return -1;
}

int TPJFile::saveGroup(const Group &model)
{
    m_dataHelper.saveAsync(model);
    return -1;
}

int TPJFile::saveMotifGroup(const MotifGroup &model)
{
    m_dataHelper.saveAsync(model);
    return -1;
}

int TPJFile::saveMetadataValue(const SourceMetadataValue &model)
{
    m_dataHelper.saveAsync(model);
    return -1;
}

int TPJFile::saveChatMessage(const ChatMessage &model)
{
    m_dataHelper.saveAsync(model);
    return -1;
}

bool TPJFile::deleteAnswer(int answerId)
{
    const QuestionAnswer found = m_questionAnswerModel->findItemWithId(answerId);
    // An unknown id gives false without a removal request, whereas deleteQuestion returns true in
    // that case.
    return found.isValid() && m_dataHelper.removeAsync(found);
}

bool TPJFile::deleteQuestion(int id)
{
    const Question found = m_questionModel->findItemWithId(id);
    if (found.isValid())
        m_dataHelper.removeAsync(found);
    return true;
}

bool TPJFile::deleteMetadataKey(const SourceMetadataKey &model)
{
    m_dataHelper.removeAsync(model);
    return true;
}

bool TPJFile::deleteMetadata(const SourceMetadata &model)
{
    m_dataHelper.removeAsync(model);
    return true;
}

bool TPJFile::deleteGroup(const Group &model)
{
    m_dataHelper.removeAsync(model);
    return true;
}

bool TPJFile::deleteMotifGroup(const MotifGroup &model)
{
    m_dataHelper.removeAsync(model);
    return true;
}

bool TPJFile::deleteMetadataValue(const SourceMetadataValue &model)
{
    // Passes on the result of the removal request, unlike the neighbouring deleters that return
    // true regardless.
    return m_dataHelper.removeAsync(model);
}

bool TPJFile::deleteChatMessage(const ChatMessage &model)
{
    m_dataHelper.removeAsync(model);
    return true;
}

void TPJFile::setGroupVisible(int groupId, bool visible)
{
    // The group's own state must change first. The loop below asks whether a visible group still
    // holds each motif, and this group would otherwise count as one and keep its motifs shown.
    m_groupModel->setVisible(groupId, visible);
    for (const MotifGroup &link : m_motifGroupModel->findWithGroup(groupId)) {
        qDebug() << link.motifId() << (visible ? "true" : "false");
        // One visible group is enough to show a motif, so showing needs no look at its other
        // groups.
        if (visible) {
            m_motifModel->setMotifVisibleInGroup(link.motifId(), true);
            continue;
        }
        const Motif motif = m_motifModel->findItemWithId(link.motifId());
        bool keptByAnother = false;
        // Hiding must respect shared motifs. If motif 5 is in visible groups 1 and 2, hiding group
        // 1 leaves it shown because of group 2; hiding group 2 afterwards hides it.
        for (const MotifGroup &other : m_motifGroupModel->findWithMotif(motif)) {
            if (m_groupModel->findItemWithId(other.groupId()).visible()) {
                keptByAnother = true;
                break;
            }
        }
        if (!keptByAnother)
            m_motifModel->setMotifVisibleInGroup(link.motifId(), false);
    }
    // This pass only logs the resulting visibility of each motif and changes nothing.
    for (int row = 0; row < m_motifModel->rowCount(); ++row) {
        const Motif motif = m_motifModel->get(row);
        qDebug() << motif.motifId() << (motif.visible() ? "true" : "false");
    }
}

void TPJFile::applyGroupFilter(bool apply)
{
    m_motifModel->applyGroupFilter(apply);
}

QVariantList TPJFile::metadataValues(int keyId, bool sortAlphabetically) const
{
    if (!isOpened())
        return {};
    QList<SourceMetadataValue> values = m_dataHelper.queryList<SourceMetadataValue>(
        SourceMetadataValueQuery::findByKeyId(keyId));
    // The alphabetical option uses valueLess, so stored numbers still go by value: 2 comes before
    // 10. Without it, values follow their ids.
    std::sort(values.begin(), values.end(),
              [sortAlphabetically](const SourceMetadataValue &a, const SourceMetadataValue &b) {
                  if (sortAlphabetically)
                      return valueLess(a.value(), b.value());
                  return a.valueId() < b.valueId();
              });
    QVariantList result;
    for (const SourceMetadataValue &value : values)
        result.append(value.propertyMap());
    return result;
}

QVariantList TPJFile::metadataKeyValuesForKey(int keyId) const
{
    // Answers from the loaded model, where metadataValues sends a query and sorts the result.
    return m_sourceMetadataValueModel->findForKey(keyId);
}

QVariantList TPJFile::groups() const
{
    return m_groupModel->itemsToVariantList();
}

bool TPJFile::saveMotifShortcutKey(const MotifShortcutKey &key)
{
    // This save is waited for through its result, and the model is updated only after success, so
    // a refused key does not appear in the model.
    if (!m_dataHelper.save(key))
        return false;
    m_motifShortcutKeyModel->addOrUpdateModel(key);
    return true;
}

bool TPJFile::deleteMotifShortcutKey(const MotifShortcutKey &key)
{
    if (!canMutate())
        return false;
    // The removal names both the shortcut key and the motif id, so the pair identifies what is
    // removed.
    const QString text
        = QStringLiteral("mutation{motifShortcutKeyRemove(%1, %2){shortcutKey}}")
              .arg(FieldExtractor::toString(QStringLiteral("shortcutKey"), key.shortcutKey()),
                   FieldExtractor::toString(QStringLiteral("motifId"), key.motifId()));
    // A reply without an object under the mutation's name counts as failure, and the model then
    // keeps the key.
    if (!m_dataHelper.rawQuery(text, QStringLiteral("motifShortcutKeyRemove")).isObject())
        return false;
    return m_motifShortcutKeyModel->deleteModel(key);
}
