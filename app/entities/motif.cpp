#include "motif.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class MotifPrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int motifId = -1;
    int parentMotifId = -1;
    QColor color;
    QString title;
    QString description;
    QDateTime timestamp;
    QString author;
    int x = 1;
    int y = 1;
    bool visibleInGroup = true;
    bool visibleInSearch = true;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<Motif>("Motif")
                                             + qRegisterMetaType<QList<Motif>>("QList<Motif>");

QString key(MotifField field)
{
    return Motif::getFieldName(field);
}

} // namespace

template<>
IModel<int, MotifField>::FieldTable IModel<int, MotifField>::initAllFields()
{
    using F = MotifField;
    const QVariant none;
    FieldTable fields;
    fields.insert(F::motifId, row("motifId", "id", false, false, -1));
    fields.insert(F::parentMotifId, row("parentMotifId", "parentMotifId", false, false, -1));
    fields.insert(F::color, row("color", "color", false, false, QColor(Qt::white)));
    fields.insert(F::title, row("title", "title", false, false, none));
    fields.insert(F::description, row("description", "description", false, false, none));
    fields.insert(F::timestamp, row("timestamp", "timestamp", false, false, none));
    fields.insert(F::author, row("author", "author", false, false, none));
    fields.insert(F::x, row("x", "x", false, false, 1));
    fields.insert(F::y, row("y", "y", false, false, 1));
    fields.insert(F::visible, row("visible", "visible", false, true, true));
    return fields;
}

bool MotifPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = MotifField;
    JsonFieldReader<Motif> reader(json, queryId);
    motifId = reader.read(F::motifId, -1);
    parentMotifId = reader.read(F::parentMotifId, -1);
    color = reader.read(F::color, QColor());
    title = reader.read(F::title, QString());
    description = reader.read(F::description, QString());
    timestamp = reader.read(F::timestamp, QDateTime());
    author = reader.read(F::author, QString());
    x = reader.read(F::x, 1);
    y = reader.read(F::y, 1);
    return reader.allRead();
}

Motif::Motif()
    : d(new MotifPrivate)
{
}

Motif::Motif(int motifId, int parentMotifId, const QColor &color, const QString &title,
             const QString &description, const QDateTime &timestamp, const QString &author, int x,
             int y)
    : d(new MotifPrivate)
{
    d->motifId = motifId;
    d->parentMotifId = parentMotifId;
    d->color = color;
    d->title = title;
    d->description = description;
    d->timestamp = timestamp;
    d->author = author;
    d->x = x;
    d->y = y;
}

Motif::Motif(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new MotifPrivate)
{
    m_valid = d->fromJson(json, queryId);
}

Motif::Motif(const Motif &other)
    : IModel(other)
    , d(other.d)
{
}

Motif &Motif::operator=(const Motif &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

Motif::~Motif() = default;

QString Motif::getTypeIdentifier()
{
    static const QString word = QStringLiteral("motif");
    return word;
}

bool Motif::isValid() const
{
    return getId() > 0;
}

int Motif::getId() const
{
    return d->motifId;
}

QStringList Motif::toJsonStringList() const
{
    using F = MotifField;
    return {
        FieldExtractor::toString(key(F::motifId), d->motifId),
        FieldExtractor::toString(key(F::parentMotifId), d->parentMotifId),
        FieldExtractor::toString(key(F::color), d->color.name()),
        FieldExtractor::toString(key(F::title), d->title),
        FieldExtractor::toString(key(F::description), d->description),
        FieldExtractor::toString(key(F::author), d->author),
        FieldExtractor::toString(key(F::x), d->x),
        FieldExtractor::toString(key(F::y), d->y),
    };
}

QVariant Motif::getFieldValue(int field, ValueMode mode) const
{
    switch (static_cast<MotifField>(field)) {
    case MotifField::motifId:
        return d->motifId;
    case MotifField::parentMotifId:
        return d->parentMotifId;
    case MotifField::color:
        return d->color;
    case MotifField::title:
        return d->title;
    case MotifField::description:
        return d->description;
    case MotifField::timestamp:
        if (mode == ValueMode::Now)
            return QDateTime::currentMSecsSinceEpoch() / 1000;
        return d->timestamp;
    case MotifField::author:
        return d->author;
    case MotifField::x:
        return d->x;
    case MotifField::y:
        return d->y;
    case MotifField::visible:
        return visible();
    }
    return QVariant();
}

int Motif::motifId() const
{
    return d->motifId;
}
int Motif::parentMotifId() const
{
    return d->parentMotifId;
}
QColor Motif::color() const
{
    return d->color;
}
QString Motif::title() const
{
    return d->title;
}
QString Motif::description() const
{
    return d->description;
}
QDateTime Motif::timestamp() const
{
    return d->timestamp;
}
QString Motif::author() const
{
    return d->author;
}
int Motif::x() const
{
    return d->x;
}
int Motif::y() const
{
    return d->y;
}
bool Motif::visible() const
{
    return d->visibleInGroup && d->visibleInSearch;
}

void Motif::setMotifId(int motifId)
{
    setField(d, &MotifPrivate::motifId, motifId);
}
void Motif::setParentMotifId(int parentMotifId)
{
    setField(d, &MotifPrivate::parentMotifId, parentMotifId);
}
void Motif::setColor(const QColor &color)
{
    setField(d, &MotifPrivate::color, color);
}
void Motif::setTitle(const QString &title)
{
    setField(d, &MotifPrivate::title, title);
}
void Motif::setDescription(const QString &description)
{
    setField(d, &MotifPrivate::description, description);
}
void Motif::setTimestamp(const QDateTime &timestamp)
{
    setField(d, &MotifPrivate::timestamp, timestamp);
}
void Motif::setAuthor(const QString &author)
{
    setField(d, &MotifPrivate::author, author);
}
void Motif::setX(int x)
{
    setField(d, &MotifPrivate::x, x);
}
void Motif::setY(int y)
{
    setField(d, &MotifPrivate::y, y);
}
void Motif::setVisibleInGroup(bool visible)
{
    setField(d, &MotifPrivate::visibleInGroup, visible);
}
void Motif::setVisibleInSearch(bool visible)
{
    setField(d, &MotifPrivate::visibleInSearch, visible);
}
