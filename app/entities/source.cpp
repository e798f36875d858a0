#include "source.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class SourcePrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int sourceId = -1;
    QString title;
    QString icon;
    QString author;
    QDateTime timestamp;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<Source>("Source")
                                             + qRegisterMetaType<QList<Source>>("QList<Source>");

QString key(SourceField field)
{
    return Source::getFieldName(field);
}

} // namespace

template<>
IModel<int, SourceField>::FieldTable IModel<int, SourceField>::initAllFields()
{
    using F = SourceField;
    const QVariant none;
    FieldTable fields;
    fields.insert(F::sourceId, row("sourceId", "id", false, false, -1));
    fields.insert(F::title, row("title", "title", false, false, none));
    fields.insert(F::icon, row("icon", "icon", false, false, none));
    fields.insert(F::author, row("author", "author", false, false, none));
    fields.insert(F::timestamp, row("timestamp", "timestamp", false, false, none));
    return fields;
}

bool SourcePrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = SourceField;
    JsonFieldReader<Source> reader(json, queryId);
    sourceId = reader.read(F::sourceId, -1);
    title = reader.read(F::title, QString());
    icon = reader.read(F::icon, QString());
    author = reader.read(F::author, QString());
    timestamp = reader.read(F::timestamp, QDateTime());
    return reader.allRead();
}

Source::Source()
    : d(new SourcePrivate)
{
}

Source::Source(int sourceId, const QString &title, const QString &icon, const QString &author,
               const QDateTime &timestamp)
    : d(new SourcePrivate)
{
    d->sourceId = sourceId;
    d->title = title;
    d->icon = icon;
    d->author = author;
    d->timestamp = timestamp;
}

Source::Source(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new SourcePrivate)
{
    m_valid = d->fromJson(json, queryId);
}

Source::Source(const Source &other)
    : IModel(other)
    , d(other.d)
{
}

Source &Source::operator=(const Source &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

Source::~Source() = default;

QString Source::getTypeIdentifier()
{
    static const QString word = QStringLiteral("source");
    return word;
}

bool Source::isValid() const
{
    return d->sourceId > 0 && m_valid;
}

int Source::getId() const
{
    return d->sourceId;
}

QStringList Source::toJsonStringList() const
{
    using F = SourceField;
    return {
        FieldExtractor::toString(key(F::sourceId), d->sourceId),
        FieldExtractor::toString(key(F::title), d->title),
        FieldExtractor::toString(key(F::icon), d->icon),
        FieldExtractor::toString(key(F::author), d->author),
    };
}

QVariant Source::getFieldValue(int field, ValueMode mode) const
{
    switch (static_cast<SourceField>(field)) {
    case SourceField::sourceId:
        return d->sourceId;
    case SourceField::title:
        return d->title;
    case SourceField::icon:
        return d->icon;
    case SourceField::author:
        return d->author;
    case SourceField::timestamp:
        if (mode == ValueMode::Now)
            return QDateTime::currentMSecsSinceEpoch() / 1000;
        return d->timestamp;
    }
    return QVariant();
}

int Source::sourceId() const
{
    return d->sourceId;
}
QString Source::title() const
{
    return d->title;
}
QString Source::icon() const
{
    return d->icon;
}
QString Source::author() const
{
    return d->author;
}
QDateTime Source::timestamp() const
{
    return d->timestamp;
}

void Source::setSourceId(int sourceId)
{
    setField(d, &SourcePrivate::sourceId, sourceId);
}

void Source::setTitle(const QString &title)
{
    setField(d, &SourcePrivate::title, title);
}

void Source::setIcon(const QString &icon)
{
    setField(d, &SourcePrivate::icon, icon);
}

void Source::setAuthor(const QString &author)
{
    setField(d, &SourcePrivate::author, author);
}

void Source::setTimestamp(const QDateTime &timestamp)
{
    setField(d, &SourcePrivate::timestamp, timestamp);
}
