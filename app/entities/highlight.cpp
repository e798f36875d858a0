#include "highlight.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"
#include "textrange_p.h"

#include <QSharedData>

class HighlightPrivate : public QSharedData, public TextRange
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int highlightId = -1;
    int motifId = -1;
    int sourceId = -1;
    int questionId = -1;
    QColor color;
    QString author;
    QDateTime timestamp;
    int column = 0;
    int y1 = 0;
    int y2 = 0;
    bool overlapping = false;
    bool dirty = false;
};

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
    sourceId = reader.read(F::sourceId, -1);
    questionId = reader.read(F::questionId, -1);
    color = reader.read(F::color, QColor(Qt::black));
    start = reader.read(F::start, -1);
    length = reader.read(F::length, -1);
    author = reader.read(F::author, QString());
    timestamp = reader.read(F::timestamp, QDateTime());
    end = start + length;
    dataValid = reader.allRead();
    return dataValid;
}

Highlight::Highlight()
    : d(new HighlightPrivate)
{
}

Highlight::Highlight(int highlightId, int motifId, int sourceId, int questionId,
                     const QColor &color, int start, int length, int end, const QString &author,
                     const QDateTime &timestamp, int column, int y1, int y2, bool overlapping)
    : IModel(false, true)
    , d(new HighlightPrivate)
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
    : IModel(true, false)
    , d(new HighlightPrivate)
{
    m_valid = d->fromJson(json, queryId);
}

Highlight::Highlight(const Highlight &other)
    : IModel(other)
    , d(other.d)
{
}

Highlight::Highlight(const Highlight &other, int offset, int windowLength)
    : IModel(other)
    , d(new HighlightPrivate(*other.d))
{
    d->moveToWindow(offset, windowLength);
}

Highlight &Highlight::operator=(const Highlight &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

Highlight::~Highlight() = default;

bool Highlight::operator<(const Highlight &other) const
{
    return d->precedes(*other.d);
}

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

void Highlight::detach()
{
    d.detach();
}

int Highlight::highlightId() const
{
    return d->highlightId;
}
int Highlight::motifId() const
{
    return d->motifId;
}
int Highlight::sourceId() const
{
    return d->sourceId;
}
int Highlight::questionId() const
{
    return d->questionId;
}
QColor Highlight::color() const
{
    return d->color;
}
int Highlight::start() const
{
    return d->start;
}
int Highlight::length() const
{
    return d->length;
}
int Highlight::end() const
{
    return d->end;
}
QString Highlight::author() const
{
    return d->author;
}
QDateTime Highlight::timestamp() const
{
    return d->timestamp;
}
int Highlight::column() const
{
    return d->column;
}
int Highlight::y1() const
{
    return d->y1;
}
int Highlight::y2() const
{
    return d->y2;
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

void Highlight::setSourceId(int sourceId)
{
    setField(d, &HighlightPrivate::sourceId, sourceId);
}

void Highlight::setQuestionId(int questionId)
{
    setField(d, &HighlightPrivate::questionId, questionId);
}

void Highlight::setColor(const QColor &color)
{
    setField(d, &HighlightPrivate::color, color);
}

void Highlight::setStart(int start)
{
    d->setStart(start);
}

void Highlight::setLength(int length)
{
    if (d->setLength(length))
        m_valid = length > 0;
}

void Highlight::setAuthor(const QString &author)
{
    setField(d, &HighlightPrivate::author, author);
}

void Highlight::setTimestamp(const QDateTime &timestamp)
{
    setField(d, &HighlightPrivate::timestamp, timestamp);
}

void Highlight::setColumn(int column)
{
    setField(d, &HighlightPrivate::column, column);
}

void Highlight::setY1(int y1)
{
    setField(d, &HighlightPrivate::y1, y1);
}

void Highlight::setY2(int y2)
{
    setField(d, &HighlightPrivate::y2, y2);
}

void Highlight::setOverlapping(bool overlapping)
{
    setField(d, &HighlightPrivate::overlapping, overlapping);
}

bool Highlight::isDirty() const
{
    return d->dirty;
}

void Highlight::markDirty(bool dirty)
{
    d->dirty = dirty;
}

bool Highlight::isOverlapping(const Highlight &other) const
{
    return d == other.d || d->overlaps(*other.d);
}

bool Highlight::isOverlapping(int from, int to) const
{
    return d->overlaps(from, to);
}

bool Highlight::isAfterRange(int, int to) const
{
    return d->isAfterRange(to);
}

bool Highlight::isBeforeRange(int from, int) const
{
    return d->isBeforeRange(from);
}

bool Highlight::extendRangeIfOverlapping(Range &range) const
{
    return d->extendIfOverlapping(range);
}

bool Highlight::extendRangeIfOverlapping(Range &range, const Highlight &other) const
{
    if (!isOverlapping(other))
        return false;
    d->extendToBoth(range, *other.d);
    return true;
}
