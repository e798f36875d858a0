#include "memo.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"
#include "textrange_p.h"

#include <QSharedData>

class MemoPrivate : public QSharedData, public TextRange
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int memoId = -1;
    int sourceId = -1;
    int questionId = -1;
    QString content = QLatin1String("");
    QString author;
    QDateTime timestamp;
    int y1 = 0;
    int y2 = 0;
    bool dirty = false;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<Memo>("Memo")
                                             + qRegisterMetaType<QList<Memo>>("QList<Memo>");

QString key(MemoField field)
{
    return Memo::getFieldName(field);
}

} // namespace

template<>
IModel<int, MemoField>::FieldTable IModel<int, MemoField>::initAllFields()
{
    using F = MemoField;
    const QVariant none;
    FieldTable fields;
    fields.insert(F::memoId, row("memoId", "id", false, false, -1));
    fields.insert(F::sourceId, row("sourceId", "sourceId", false, false, -1));
    fields.insert(F::questionId, row("questionId", "questionId", false, false, -1));
    fields.insert(F::content, row("content", "content", false, false, none));
    fields.insert(F::start, row("start", "start", false, false, -1));
    fields.insert(F::length, row("length", "length", false, false, -1));
    fields.insert(F::end, row("end", "end", false, true, -1));
    fields.insert(F::author, row("author", "author", false, false, none));
    fields.insert(F::timestamp, row("timestamp", "timestamp", false, false, none));
    fields.insert(F::y1, row("y1", "y1", false, true, 0));
    fields.insert(F::y2, row("y2", "y2", false, true, 0));
    fields.insert(F::isValid, row("isValid", "isValid", false, true, false));
    return fields;
}

bool MemoPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = MemoField;
    JsonFieldReader<Memo> reader(json, queryId);
    memoId = reader.read(F::memoId, -1);
    sourceId = reader.read(F::sourceId, -1);
    questionId = reader.read(F::questionId, -1);
    content = reader.read(F::content, QString());
    start = reader.read(F::start, -1);
    length = reader.read(F::length, -1);
    author = reader.read(F::author, QString());
    timestamp = reader.read(F::timestamp, QDateTime());
    end = start + length;
    dataValid = reader.allRead();
    return dataValid;
}

Memo::Memo()
    : d(new MemoPrivate)
{
}

Memo::Memo(int memoId, int sourceId, int questionId, const QString &content, int start, int length,
           int end, const QString &author, const QDateTime &timestamp, int y1, int y2)
    : IModel(false, true)
    , d(new MemoPrivate)
{
    d->memoId = memoId;
    d->sourceId = sourceId;
    d->questionId = questionId;
    d->content = content;
    d->start = start;
    d->length = length;
    d->end = end;
    d->author = author;
    d->timestamp = timestamp;
    d->y1 = y1;
    d->y2 = y2;
    d->dataValid = true;
}

Memo::Memo(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new MemoPrivate)
{
    m_valid = d->fromJson(json, queryId);
}

Memo::Memo(const Memo &other)
    : IModel(other)
    , d(other.d)
{
}

Memo::Memo(const Memo &other, int offset, int windowLength)
    : IModel(other)
    , d(new MemoPrivate(*other.d))
{
    d->moveToWindow(offset, windowLength);
}

Memo &Memo::operator=(const Memo &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

Memo::~Memo() = default;

bool Memo::operator<(const Memo &other) const
{
    return d->precedes(*other.d);
}

QString Memo::getTypeIdentifier()
{
    static const QString word = QStringLiteral("memo");
    return word;
}

bool Memo::isValid() const
{
    return m_valid && d->dataValid && d->questionId > 0 && d->sourceId > 0;
}

int Memo::getId() const
{
    return d->memoId;
}

QStringList Memo::toJsonStringList() const
{
    using F = MemoField;
    return {
        FieldExtractor::toString(key(F::memoId), d->memoId),
        FieldExtractor::toString(key(F::sourceId), d->sourceId),
        FieldExtractor::toString(key(F::questionId), d->questionId),
        FieldExtractor::toString(key(F::content), d->content),
        FieldExtractor::toString(key(F::start), d->start),
        FieldExtractor::toString(key(F::length), d->length),
        FieldExtractor::toString(key(F::author), d->author),
    };
}

QVariant Memo::getFieldValue(int field, ValueMode mode) const
{
    switch (static_cast<MemoField>(field)) {
    case MemoField::memoId:
        return d->memoId;
    case MemoField::sourceId:
        return d->sourceId;
    case MemoField::questionId:
        return d->questionId;
    case MemoField::content:
        return d->content;
    case MemoField::start:
        return d->start;
    case MemoField::length:
        return d->length;
    case MemoField::end:
        return d->end;
    case MemoField::author:
        return d->author;
    case MemoField::timestamp:
        if (mode == ValueMode::Now)
            return QDateTime::currentMSecsSinceEpoch() / 1000;
        return d->timestamp;
    case MemoField::y1:
        return d->y1;
    case MemoField::y2:
        return d->y2;
    case MemoField::isValid:
        return isValid();
    }
    return QVariant();
}

void Memo::detach()
{
    d.detach();
}

int Memo::memoId() const
{
    return d->memoId;
}
int Memo::sourceId() const
{
    return d->sourceId;
}
int Memo::questionId() const
{
    return d->questionId;
}
QString Memo::content() const
{
    return d->content;
}
int Memo::start() const
{
    return d->start;
}
int Memo::length() const
{
    return d->length;
}
int Memo::end() const
{
    return d->end;
}
QString Memo::author() const
{
    return d->author;
}
QDateTime Memo::timestamp() const
{
    return d->timestamp;
}
int Memo::y1() const
{
    return d->y1;
}
int Memo::y2() const
{
    return d->y2;
}

void Memo::setMemoId(int memoId)
{
    setField(d, &MemoPrivate::memoId, memoId);
}

void Memo::setSourceId(int sourceId)
{
    setField(d, &MemoPrivate::sourceId, sourceId);
}

void Memo::setQuestionId(int questionId)
{
    setField(d, &MemoPrivate::questionId, questionId);
}

void Memo::setContent(const QString &content)
{
    setField(d, &MemoPrivate::content, content);
}

void Memo::setStart(int start)
{
    d->setStart(start);
}

void Memo::setLength(int length)
{
    if (d->setLength(length))
        m_valid = length > 0;
}

void Memo::setAuthor(const QString &author)
{
    setField(d, &MemoPrivate::author, author);
}

void Memo::setTimestamp(const QDateTime &timestamp)
{
    setField(d, &MemoPrivate::timestamp, timestamp);
}

void Memo::setY1(int y1)
{
    setField(d, &MemoPrivate::y1, y1);
}

void Memo::setY2(int y2)
{
    setField(d, &MemoPrivate::y2, y2);
}

bool Memo::isDirty() const
{
    return d->dirty;
}

void Memo::markDirty(bool dirty)
{
    d->dirty = dirty;
}

bool Memo::isAfterRange(int, int to) const
{
    return d->isAfterRange(to);
}

bool Memo::isBeforeRange(int from, int) const
{
    return d->isBeforeRange(from);
}

bool Memo::extendRangeIfOverlapping(Range &range) const
{
    return d->extendIfOverlapping(range);
}

bool Memo::extendRangeIfOverlapping(Range &range, const Memo &other) const
{
    if (d != other.d && !d->overlaps(*other.d))
        return false;
    d->extendToBoth(range, *other.d);
    return true;
}
