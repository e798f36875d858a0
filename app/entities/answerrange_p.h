#pragma once

// The shared record of a coding or a memo and the members of AnswerRange, for the entities'
// own translation units: each instantiates AnswerRange for its record.

#include "answerrange.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"
#include "textrange_p.h"

#include <QSharedData>

// The fields that a coding's and a memo's records share.
struct AnswerRangeRecord : public QSharedData, public TextRange
{
    // Reads the shared fields, each under the entity's key; `end` follows start and length.
    template<typename Entity>
    void readRange(JsonFieldReader<Entity> &reader)
    {
        using F = typename Entity::Field;
        sourceId = reader.read(F::sourceId, -1);
        questionId = reader.read(F::questionId, -1);
        start = reader.read(F::start, -1);
        length = reader.read(F::length, -1);
        author = reader.read(F::author, QString());
        timestamp = reader.read(F::timestamp, QDateTime());
        end = start + length;
    }

    int sourceId = -1;
    int questionId = -1;
    QString author;
    QDateTime timestamp;
    int y1 = 0;
    int y2 = 0;
    bool dirty = false;
};

template<typename F, typename R>
AnswerRange<F, R>::AnswerRange()
    : d(new R)
{
}

template<typename F, typename R>
AnswerRange<F, R>::AnswerRange(bool builtFromJson, bool valid)
    : IModel<int, F>(builtFromJson, valid)
    , d(new R)
{
}

template<typename F, typename R>
AnswerRange<F, R>::AnswerRange(const AnswerRange &other)
    : IModel<int, F>(other)
    , d(other.d)
{
}

template<typename F, typename R>
AnswerRange<F, R>::AnswerRange(const AnswerRange &other, int offset, int windowLength)
    : IModel<int, F>(other)
    , d(new R(*other.d))
{
    d->moveToWindow(offset, windowLength);
}

template<typename F, typename R>
AnswerRange<F, R> &AnswerRange<F, R>::operator=(const AnswerRange &other)
{
    IModel<int, F>::operator=(other);
    d = other.d;
    return *this;
}

template<typename F, typename R>
AnswerRange<F, R>::~AnswerRange() = default;

template<typename F, typename R>
bool AnswerRange<F, R>::operator<(const AnswerRange &other) const
{
    return d->precedes(*other.d);
}

template<typename F, typename R>
void AnswerRange<F, R>::detach()
{
    d.detach();
}

template<typename F, typename R>
int AnswerRange<F, R>::sourceId() const
{
    return d->sourceId;
}
template<typename F, typename R>
int AnswerRange<F, R>::questionId() const
{
    return d->questionId;
}
template<typename F, typename R>
int AnswerRange<F, R>::start() const
{
    return d->start;
}
template<typename F, typename R>
int AnswerRange<F, R>::length() const
{
    return d->length;
}
template<typename F, typename R>
int AnswerRange<F, R>::end() const
{
    return d->end;
}
template<typename F, typename R>
QString AnswerRange<F, R>::author() const
{
    return d->author;
}
template<typename F, typename R>
QDateTime AnswerRange<F, R>::timestamp() const
{
    return d->timestamp;
}
template<typename F, typename R>
int AnswerRange<F, R>::y1() const
{
    return d->y1;
}
template<typename F, typename R>
int AnswerRange<F, R>::y2() const
{
    return d->y2;
}

template<typename F, typename R>
void AnswerRange<F, R>::setSourceId(int sourceId)
{
    setField(d, &R::sourceId, sourceId);
}

template<typename F, typename R>
void AnswerRange<F, R>::setQuestionId(int questionId)
{
    setField(d, &R::questionId, questionId);
}

template<typename F, typename R>
void AnswerRange<F, R>::setStart(int start)
{
    d->setStart(start);
}

template<typename F, typename R>
void AnswerRange<F, R>::setLength(int length)
{
    if (d->setLength(length))
        this->m_valid = length > 0;
}

template<typename F, typename R>
void AnswerRange<F, R>::setAuthor(const QString &author)
{
    setField(d, &R::author, author);
}

template<typename F, typename R>
void AnswerRange<F, R>::setTimestamp(const QDateTime &timestamp)
{
    setField(d, &R::timestamp, timestamp);
}

template<typename F, typename R>
void AnswerRange<F, R>::setY1(int y1)
{
    setField(d, &R::y1, y1);
}

template<typename F, typename R>
void AnswerRange<F, R>::setY2(int y2)
{
    setField(d, &R::y2, y2);
}

template<typename F, typename R>
bool AnswerRange<F, R>::isDirty() const
{
    return d->dirty;
}

template<typename F, typename R>
void AnswerRange<F, R>::markDirty(bool dirty)
{
    d->dirty = dirty;
}

template<typename F, typename R>
bool AnswerRange<F, R>::isOverlapping(const AnswerRange &other) const
{
    return d == other.d || d->overlaps(*other.d);
}

template<typename F, typename R>
bool AnswerRange<F, R>::isOverlapping(int from, int to) const
{
    return d->overlaps(from, to);
}

template<typename F, typename R>
bool AnswerRange<F, R>::isAfterRange(int, int to) const
{
    return d->isAfterRange(to);
}

template<typename F, typename R>
bool AnswerRange<F, R>::isBeforeRange(int from, int) const
{
    return d->isBeforeRange(from);
}

template<typename F, typename R>
bool AnswerRange<F, R>::extendRangeIfOverlapping(Range &range) const
{
    return d->extendIfOverlapping(range);
}

template<typename F, typename R>
bool AnswerRange<F, R>::extendRangeIfOverlapping(Range &range, const AnswerRange &other) const
{
    if (!isOverlapping(other))
        return false;
    d->extendToBoth(range, *other.d);
    return true;
}
