/*
 * Hands out new integer ids per entity type and remembers the latest one known for each. A request
 * is served first from ids reserved in advance, and then from the IdSource given to reset(). The
 * entity type indexes the type words, the reserved lists and the maxima alike, so all three must
 * keep the same order. Call reset() before relying on the ids, as it sets the source and the
 * starting maxima.
 */
#include "idmanager.h"

#include "idsource.h"

#include <QCoreApplication>
#include <QString>

namespace {

// The type word that names each entity type's table towards the service, in the order of
// IdManager's entity types.
const char *const typeWords[] = {
    "motif",
    "groupMotif",
    "group",
    "highlight",
    "memo",
    "chatMessage",
    "question",
    "questionAnswer",
    "source",
    "sourceMetadata",
    "sourceMetadataKey",
    "sourceMetadataValue",
};

} // namespace

IdManager *IdManager::instance()
{
    // Created on the first call and owned by the application object, so that object must exist by
    // then, and the pointer must not be used after its destruction.
    static IdManager *const manager = new IdManager(QCoreApplication::instance());
    return manager;
}

IdManager::IdManager(QObject *parent)
    : QObject(parent)
{
}

void IdManager::reset(bool opened, const IdSource &dataAccess)
{
    // Only the address is kept, so the source must outlive its use here.
    m_dataAccess = &dataAccess;
    dropReservedIds();
    for (int type = 0; type < EntityTypeCount; ++type) {
        m_maxima[type] = opened ? m_dataAccess->getId(QString::fromLatin1(typeWords[type]), false)
                                : 0;
    }
}

void IdManager::addReservedIds(const QString &typeWord, const QList<int> &ids)
{
    // A word that matches no entry is ignored, and its ids are dropped.
    for (int type = 0; type < EntityTypeCount; ++type) {
        if (typeWord == QLatin1String(typeWords[type]))
            m_reserved[type] += ids;
    }
}

void IdManager::dropReservedIds()
{
    for (QList<int> &ids : m_reserved)
        ids.clear();
}

int IdManager::next(EntityType type)
{
    if (!m_reserved[type].isEmpty()) {
        // Reserved ids leave in the order added: with 7 and 8 queued, two calls return 7 then 8,
        // and the third asks the source. The maximum follows the id taken, even if it was higher
        // before.
        m_maxima[type] = m_reserved[type].takeFirst();
        return m_maxima[type];
    }
    if (!m_dataAccess)
        return 0;
    const int id = m_dataAccess->getId(QString::fromLatin1(typeWords[type]), true);
    // Zero means no id was obtained; the maximum stays as it was.
    if (id <= 0)
        return 0;
    m_maxima[type] = id;
    return id;
}

int IdManager::max(EntityType type) const
{
    return m_maxima[type];
}

int IdManager::nextMotifId()
{
    return next(MotifType);
}
int IdManager::maxMotifId() const
{
    return max(MotifType);
}
int IdManager::nextHighlightId()
{
    return next(HighlightType);
}
int IdManager::maxHighlightId() const
{
    return max(HighlightType);
}
int IdManager::nextMemoId()
{
    return next(MemoType);
}
int IdManager::maxMemoId() const
{
    return max(MemoType);
}
int IdManager::nextSourceId()
{
    return next(SourceType);
}
int IdManager::maxSourceId() const
{
    return max(SourceType);
}
int IdManager::nextQuestionId()
{
    return next(QuestionType);
}
int IdManager::maxQuestionId() const
{
    return max(QuestionType);
}
int IdManager::nextAnswerId()
{
    return next(AnswerType);
}
int IdManager::maxAnswerId() const
{
    return max(AnswerType);
}
int IdManager::nextSourceMetadataId()
{
    return next(SourceMetadataType);
}
int IdManager::maxSourceMetadataId() const
{
    return max(SourceMetadataType);
}
int IdManager::nextSourceMetadataKeyId()
{
    return next(SourceMetadataKeyType);
}
int IdManager::maxSourceMetadataKeyId() const
{
    return max(SourceMetadataKeyType);
}
int IdManager::nextSourceMetadataValueId()
{
    return next(SourceMetadataValueType);
}
int IdManager::maxSourceMetadataValueId() const
{
    return max(SourceMetadataValueType);
}
int IdManager::nextMotifGroupId()
{
    return next(MotifGroupType);
}
int IdManager::maxMotifGroupId() const
{
    return max(MotifGroupType);
}
int IdManager::nextGroupId()
{
    return next(GroupType);
}
int IdManager::maxGroupId() const
{
    return max(GroupType);
}
int IdManager::nextChatMessageId()
{
    return next(ChatMessageType);
}
int IdManager::maxChatMessageId() const
{
    return max(ChatMessageType);
}
