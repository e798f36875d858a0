#include "memo.h"

#include "answerrange_p.h"
#include "fieldextractor.h"

class MemoPrivate : public AnswerRangeRecord
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int memoId = -1;
    QString content = QLatin1String("");
};

template class AnswerRange<MemoField, MemoPrivate>;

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
    content = reader.read(F::content, QString());
    readRange(reader);
    dataValid = reader.allRead();
    return dataValid;
}

Memo::Memo() = default;

Memo::Memo(int memoId, int sourceId, int questionId, const QString &content, int start, int length,
           int end, const QString &author, const QDateTime &timestamp, int y1, int y2)
    : AnswerRange(false, true)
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
    : AnswerRange(true, false)
{
    m_valid = d->fromJson(json, queryId);
}

Memo::Memo(const Memo &other) = default;

Memo::Memo(const Memo &other, int offset, int windowLength)
    : AnswerRange(other, offset, windowLength)
{
}

Memo &Memo::operator=(const Memo &other) = default;

Memo::~Memo() = default;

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

int Memo::memoId() const
{
    return d->memoId;
}
QString Memo::content() const
{
    return d->content;
}

void Memo::setMemoId(int memoId)
{
    setField(d, &MemoPrivate::memoId, memoId);
}

void Memo::setContent(const QString &content)
{
    setField(d, &MemoPrivate::content, content);
}
