#include "highlight.h"

#include "answerrange_p.h"
#include "fieldextractor.h"

class HighlightPrivate : public AnswerRangeRecord
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int highlightId = -1;
    int motifId = -1;
    QColor color;
    int column = 0;
    bool overlapping = false;
};

template class AnswerRange<HighlightField, HighlightPrivate>;

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<Highlight>("Highlight")
                                             + qRegisterMetaType<QList<Highlight>>(
                                                 "QList<Highlight>");

QString key(HighlightField field)
{
    return Highlight::getFieldName(field);
}

} // namespace

template<>
IModel<int, HighlightField>::FieldTable IModel<int, HighlightField>::initAllFields()
{
    using F = HighlightField;
    const QVariant none;
    FieldTable fields;
    fields.insert(F::highlightId, row("highlightId", "id", false, false, -1));
    fields.insert(F::motifId, row("motifId", "motifId", false, false, -1));
    fields.insert(F::sourceId, row("sourceId", "sourceId", false, false, -1));
    fields.insert(F::questionId, row("questionId", "questionId", false, false, -1));
    fields.insert(F::color, row("color", "color", true, false, none));
    fields.insert(F::start, row("start", "start", false, false, -1));
    fields.insert(F::length, row("length", "length", false, false, -1));
    fields.insert(F::end, row("end", "end", false, true, -1));
    fields.insert(F::author, row("author", "author", false, false, none));
    fields.insert(F::timestamp, row("timestamp", "timestamp", false, false, none));
    fields.insert(F::column, row("column", "column", false, true, 0));
    fields.insert(F::y1, row("y1", "y1", false, true, 0));
    fields.insert(F::y2, row("y2", "y2", false, true, 0));
    fields.insert(F::overlapping, row("overlapping", "overlapping", false, true, false));
    fields.insert(F::isValid, row("isValid", "isValid", false, true, false));
    return fields;
}

bool HighlightPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = HighlightField;
    JsonFieldReader<Highlight> reader(json, queryId);
    highlightId = reader.read(F::highlightId, -1);
    motifId = reader.read(F::motifId, -1);
    color = reader.read(F::color, QColor(Qt::black));
    readRange(reader);
    dataValid = reader.allRead();
    return dataValid;
}

Highlight::Highlight() = default;

Highlight::Highlight(int highlightId, int motifId, int sourceId, int questionId,
                     const QColor &color, int start, int length, int end, const QString &author,
                     const QDateTime &timestamp, int column, int y1, int y2, bool overlapping)
    : AnswerRange(false, true)
{
    d->highlightId = highlightId;
    d->motifId = motifId;
    d->sourceId = sourceId;
    d->questionId = questionId;
    d->color = color;
    d->start = start;
    d->length = length;
    d->end = end;
    d->author = author;
    d->timestamp = timestamp;
    d->column = column;
    d->y1 = y1;
    d->y2 = y2;
    d->overlapping = overlapping;
    d->dataValid = true;
}

Highlight::Highlight(const QJsonObject &json, const char *queryId)
    : AnswerRange(true, false)
{
    m_valid = d->fromJson(json, queryId);
}

Highlight::Highlight(const Highlight &other) = default;

Highlight::Highlight(const Highlight &other, int offset, int windowLength)
    : AnswerRange(other, offset, windowLength)
{
}

Highlight &Highlight::operator=(const Highlight &other) = default;

Highlight::~Highlight() = default;

QString Highlight::getTypeIdentifier()
{
    static const QString word = QStringLiteral("highlight");
    return word;
}

bool Highlight::isValid() const
{
    return m_valid && d->dataValid && d->motifId > 0 && d->questionId > 0 && d->sourceId > 0;
}

int Highlight::getId() const
{
    return d->highlightId;
}

QStringList Highlight::toJsonStringList() const
{
    using F = HighlightField;
    return {
        FieldExtractor::toString(key(F::highlightId), d->highlightId),
        FieldExtractor::toString(key(F::motifId), d->motifId),
        FieldExtractor::toString(key(F::sourceId), d->sourceId),
        FieldExtractor::toString(key(F::questionId), d->questionId),
        FieldExtractor::toString(key(F::start), d->start),
        FieldExtractor::toString(key(F::length), d->length),
        FieldExtractor::toString(key(F::author), d->author),
    };
}

QVariant Highlight::getFieldValue(int field, ValueMode mode) const
{
    switch (static_cast<HighlightField>(field)) {
    case HighlightField::highlightId:
        return d->highlightId;
    case HighlightField::motifId:
        return d->motifId;
    case HighlightField::sourceId:
        return d->sourceId;
    case HighlightField::questionId:
        return d->questionId;
    case HighlightField::color:
        return d->color;
    case HighlightField::start:
        return d->start;
    case HighlightField::length:
        return d->length;
    case HighlightField::end:
        return d->end;
    case HighlightField::author:
        return d->author;
    case HighlightField::timestamp:
        if (mode == ValueMode::Now)
            return QDateTime::currentMSecsSinceEpoch() / 1000;
        return d->timestamp;
    case HighlightField::column:
        return d->column;
    case HighlightField::y1:
        return d->y1;
    case HighlightField::y2:
        return d->y2;
    case HighlightField::overlapping:
        return d->overlapping;
    case HighlightField::isValid:
        return isValid();
    }
    return QVariant();
}

int Highlight::highlightId() const
{
    return d->highlightId;
}
int Highlight::motifId() const
{
    return d->motifId;
}
QColor Highlight::color() const
{
    return d->color;
}
int Highlight::column() const
{
    return d->column;
}
bool Highlight::overlapping() const
{
    return d->overlapping;
}

void Highlight::setHighlightId(int highlightId)
{
    setField(d, &HighlightPrivate::highlightId, highlightId);
}

void Highlight::setMotifId(int motifId)
{
    setField(d, &HighlightPrivate::motifId, motifId);
}

void Highlight::setColor(const QColor &color)
{
    setField(d, &HighlightPrivate::color, color);
}

void Highlight::setColumn(int column)
{
    setField(d, &HighlightPrivate::column, column);
}

void Highlight::setOverlapping(bool overlapping)
{
    setField(d, &HighlightPrivate::overlapping, overlapping);
}
