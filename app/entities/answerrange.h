#pragma once

#include "imodel.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QPair>
#include <QString>

// What a coding and a memo share: each covers the half-open character range [start, end) of one
// source's answer to one question, was made by an author at a time, and is laid out beside its
// text between the heights y1 and y2. Record is the entity's shared record, which derives from
// AnswerRangeRecord (answerrange_p.h).
//
// Shared explicitly: copies share one record and every setter changes it in place, so that all
// copies see the change, until detach() gives a value a record of its own.
template<typename FieldEnum, typename Record>
class AnswerRange : public IModel<int, FieldEnum>
{
public:
    // A start and an end position.
    using Range = QPair<int, int>;

    bool operator==(const AnswerRange &other) const { return this->getId() == other.getId(); }
    bool operator!=(const AnswerRange &other) const { return !(*this == other); }
    // By start; at equal starts the longer range first.
    bool operator<(const AnswerRange &other) const;

    // Gives this value a record of its own when the record is shared.
    void detach();

    int sourceId() const;
    int questionId() const;
    int start() const;
    int length() const;
    int end() const;
    QString author() const;
    QDateTime timestamp() const;
    int y1() const;
    int y2() const;

    void setSourceId(int sourceId);
    void setQuestionId(int questionId);
    void setStart(int start);
    // A length of 0 or less makes the value invalid.
    void setLength(int length);
    void setAuthor(const QString &author);
    void setTimestamp(const QDateTime &timestamp);
    void setY1(int y1);
    void setY2(int y2);

    // Set while an edit of the text has moved the value and it is not saved yet.
    bool isDirty() const;
    void markDirty(bool dirty);

    // True for two values that share one record, and for ranges that overlap.
    bool isOverlapping(const AnswerRange &other) const;
    bool isOverlapping(int from, int to) const;
    bool isAfterRange(int from, int to) const;
    bool isBeforeRange(int from, int to) const;
    // Widens range to cover this value when the two overlap.
    bool extendRangeIfOverlapping(Range &range) const;
    // Widens range to cover both values when they overlap.
    bool extendRangeIfOverlapping(Range &range, const AnswerRange &other) const;

protected:
    // A new record.
    AnswerRange();
    AnswerRange(bool builtFromJson, bool valid);
    // The other's record, shared.
    AnswerRange(const AnswerRange &other);
    // A record of its own: the other's value in the positions of the part of its text that
    // begins at offset and has windowLength characters (a negative length: to the end of the
    // text), clipped to that part.
    AnswerRange(const AnswerRange &other, int offset, int windowLength);
    AnswerRange &operator=(const AnswerRange &other);
    ~AnswerRange() override;

    QExplicitlySharedDataPointer<Record> d;
};
