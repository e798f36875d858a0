#pragma once

#include <QList>
#include <QObject>

#include <array>

class IdSource;

// Hands out the ids of new entities. Every new id is asked for from the project service, which
// keeps one counter per table and reserves the id; the manager remembers the highest id it has
// seen per entity type.
//
// 0 is never a new id: when the service cannot be asked, or answers no id, a next-id operation
// answers 0 and the cached highest id of the type stays as it was. Callers treat 0 as failure.
class IdManager : public QObject
{
    Q_OBJECT

public:
    // The process-wide id manager, created on first call as a child of the application object.
    static IdManager *instance();

    // Keeps the data access for later requests. With opened true reads the highest id of every
    // table from the service, one request per type; with opened false sets every cached highest
    // id to 0 without asking.
    void reset(bool opened, const IdSource &dataAccess);

    // Ids that the service has already reserved for the table of the type word ("source",
    // "questionAnswer", ...): the type's next-id operation hands them out in the given order
    // before it asks the service again. reset() and dropReservedIds() forget those left.
    void addReservedIds(const QString &typeWord, const QList<int> &ids);
    void dropReservedIds();

    Q_INVOKABLE int nextMotifId();
    Q_INVOKABLE int maxMotifId() const;
    Q_INVOKABLE int nextHighlightId();
    Q_INVOKABLE int maxHighlightId() const;
    Q_INVOKABLE int nextMemoId();
    Q_INVOKABLE int maxMemoId() const;
    Q_INVOKABLE int nextSourceId();
    Q_INVOKABLE int maxSourceId() const;
    Q_INVOKABLE int nextQuestionId();
    Q_INVOKABLE int maxQuestionId() const;
    Q_INVOKABLE int nextAnswerId();
    Q_INVOKABLE int maxAnswerId() const;
    Q_INVOKABLE int nextSourceMetadataId();
    Q_INVOKABLE int maxSourceMetadataId() const;
    Q_INVOKABLE int nextSourceMetadataKeyId();
    Q_INVOKABLE int maxSourceMetadataKeyId() const;
    Q_INVOKABLE int nextSourceMetadataValueId();
    Q_INVOKABLE int maxSourceMetadataValueId() const;
    Q_INVOKABLE int nextMotifGroupId();
    Q_INVOKABLE int maxMotifGroupId() const;
    Q_INVOKABLE int nextGroupId();
    Q_INVOKABLE int maxGroupId() const;
    Q_INVOKABLE int nextChatMessageId();
    Q_INVOKABLE int maxChatMessageId() const;

private:
    // The entity types, in the order in which reset() reads them.
    enum EntityType {
        MotifType,
        MotifGroupType,
        GroupType,
        HighlightType,
        MemoType,
        ChatMessageType,
        QuestionType,
        AnswerType,
        SourceType,
        SourceMetadataType,
        SourceMetadataKeyType,
        SourceMetadataValueType,
        EntityTypeCount
    };

    explicit IdManager(QObject *parent);

    int next(EntityType type);
    int max(EntityType type) const;

    const IdSource *m_dataAccess = nullptr;
    std::array<int, EntityTypeCount> m_maxima{};
    std::array<QList<int>, EntityTypeCount> m_reserved;
};
