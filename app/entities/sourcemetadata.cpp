#include "sourcemetadata.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class SourceMetadataPrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int metadataId = -1;
    int sourceId = -1;
    int keyId = -1;
    int valueId = -1;
    QString author;
    QDateTime timestamp;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<SourceMetadata>("SourceMetadata")
                                             + qRegisterMetaType<QList<SourceMetadata>>(
                                                 "QList<SourceMetadata>");

QString key(SourceMetadataField field)
{
    return SourceMetadata::getFieldName(field);
}

} // namespace

template<>
IModel<int, SourceMetadataField>::FieldTable IModel<int, SourceMetadataField>::initAllFields()
{
    using F = SourceMetadataField;
    FieldTable fields;
    fields.insert(F::metadataId, row("metadataId", "id", false, false, -1));
    fields.insert(F::sourceId, row("sourceId", "sourceId", false, false, -1));
    fields.insert(F::keyId, row("keyId", "keyId", false, false, -1));
    fields.insert(F::valueId, row("valueId", "valueId", false, false, -1));
    fields.insert(F::author, row("author", "author", false, false, QVariant()));
    fields.insert(F::timestamp, row("timestamp", "timestamp", false, false, QVariant()));
    return fields;
}

bool SourceMetadataPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = SourceMetadataField;
    JsonFieldReader<SourceMetadata> reader(json, queryId);
    metadataId = reader.read(F::metadataId, -1);
    sourceId = reader.read(F::sourceId, -1);
    keyId = reader.read(F::keyId, -1);
    valueId = reader.read(F::valueId, -1);
    author = reader.read(F::author, QString());
    timestamp = reader.read(F::timestamp, QDateTime());
    return reader.allRead();
}

SourceMetadata::SourceMetadata()
    : d(new SourceMetadataPrivate)
{
}

SourceMetadata::SourceMetadata(int metadataId, int sourceId, int keyId, int valueId,
                               const QString &author, const QDateTime &timestamp)
    : d(new SourceMetadataPrivate)
{
    d->metadataId = metadataId;
    d->sourceId = sourceId;
    d->keyId = keyId;
    d->valueId = valueId;
    d->author = author;
    d->timestamp = timestamp;
}

SourceMetadata::SourceMetadata(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new SourceMetadataPrivate)
{
    m_valid = d->fromJson(json, queryId);
}

SourceMetadata::SourceMetadata(const SourceMetadata &other)
    : IModel(other)
    , d(other.d)
{
}

SourceMetadata &SourceMetadata::operator=(const SourceMetadata &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

SourceMetadata::~SourceMetadata() = default;

QString SourceMetadata::getTypeIdentifier()
{
    static const QString word = QStringLiteral("sourceMetadata");
    return word;
}

bool SourceMetadata::isValid() const
{
    return d->sourceId > 0 && d->keyId > 0 && d->valueId > 0;
}

int SourceMetadata::getId() const
{
    return d->metadataId;
}

QStringList SourceMetadata::toJsonStringList() const
{
    using F = SourceMetadataField;
    return {
        FieldExtractor::toString(key(F::metadataId), d->metadataId),
        FieldExtractor::toString(key(F::sourceId), d->sourceId),
        FieldExtractor::toString(key(F::keyId), d->keyId),
        FieldExtractor::toString(key(F::valueId), d->valueId),
        FieldExtractor::toString(key(F::author), d->author),
    };
}

QVariant SourceMetadata::getFieldValue(int field, ValueMode mode) const
{
    switch (static_cast<SourceMetadataField>(field)) {
    case SourceMetadataField::metadataId:
        return d->metadataId;
    case SourceMetadataField::sourceId:
        return d->sourceId;
    case SourceMetadataField::keyId:
        return d->keyId;
    case SourceMetadataField::valueId:
        return d->valueId;
    case SourceMetadataField::author:
        return d->author;
    case SourceMetadataField::timestamp:
        if (mode == ValueMode::Now)
            return QDateTime::currentMSecsSinceEpoch() / 1000;
        return d->timestamp;
    }
    return QVariant();
}

int SourceMetadata::metadataId() const
{
    return d->metadataId;
}
int SourceMetadata::sourceId() const
{
    return d->sourceId;
}
int SourceMetadata::keyId() const
{
    return d->keyId;
}
int SourceMetadata::valueId() const
{
    return d->valueId;
}
QString SourceMetadata::author() const
{
    return d->author;
}
QDateTime SourceMetadata::timestamp() const
{
    return d->timestamp;
}

void SourceMetadata::setMetadataId(int metadataId)
{
    setField(d, &SourceMetadataPrivate::metadataId, metadataId);
}

void SourceMetadata::setSourceId(int sourceId)
{
    setField(d, &SourceMetadataPrivate::sourceId, sourceId);
}

void SourceMetadata::setKeyId(int keyId)
{
    setField(d, &SourceMetadataPrivate::keyId, keyId);
}

void SourceMetadata::setValueId(int valueId)
{
    setField(d, &SourceMetadataPrivate::valueId, valueId);
}

void SourceMetadata::setAuthor(const QString &author)
{
    setField(d, &SourceMetadataPrivate::author, author);
}

void SourceMetadata::setTimestamp(const QDateTime &timestamp)
{
    setField(d, &SourceMetadataPrivate::timestamp, timestamp);
}
