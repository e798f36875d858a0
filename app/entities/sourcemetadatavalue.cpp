#include "sourcemetadatavalue.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class SourceMetadataValuePrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int valueId = -1;
    int keyId = -1;
    QVariant value;
};

namespace {

[[maybe_unused]] const int registeredTypes
    = qRegisterMetaType<SourceMetadataValue>("SourceMetadataValue")
      + qRegisterMetaType<QList<SourceMetadataValue>>("QList<SourceMetadataValue>");

QString key(SourceMetadataValueField field)
{
    return SourceMetadataValue::getFieldName(field);
}

} // namespace

template<>
IModel<int, SourceMetadataValueField>::FieldTable IModel<int,
                                                         SourceMetadataValueField>::initAllFields()
{
    using F = SourceMetadataValueField;
    FieldTable fields;
    fields.insert(F::valueId, row("valueId", "id", false, false, -1));
    fields.insert(F::keyId, row("keyId", "keyId", false, false, -1));
    fields.insert(F::value, row("value", "value", false, false, QVariant()));
    return fields;
}

bool SourceMetadataValuePrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = SourceMetadataValueField;
    JsonFieldReader<SourceMetadataValue> reader(json, queryId);
    valueId = reader.read(F::valueId, -1);
    keyId = reader.read(F::keyId, -1);
    value = reader.read(F::value, QVariant());
    return reader.allRead() && value.isValid();
}

SourceMetadataValue::SourceMetadataValue()
    : d(new SourceMetadataValuePrivate)
{
}

SourceMetadataValue::SourceMetadataValue(int valueId, int keyId, const QVariant &value)
    : d(new SourceMetadataValuePrivate)
{
    d->valueId = valueId;
    d->keyId = keyId;
    d->value = value;
}

SourceMetadataValue::SourceMetadataValue(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new SourceMetadataValuePrivate)
{
    m_valid = d->fromJson(json, queryId);
}

SourceMetadataValue::SourceMetadataValue(const SourceMetadataValue &other)
    : IModel(other)
    , d(other.d)
{
}

SourceMetadataValue &SourceMetadataValue::operator=(const SourceMetadataValue &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

SourceMetadataValue::~SourceMetadataValue() = default;

QString SourceMetadataValue::getTypeIdentifier()
{
    static const QString word = QStringLiteral("sourceMetadataValue");
    return word;
}

bool SourceMetadataValue::isValid() const
{
    return d->keyId > 0 && d->value.isValid();
}

int SourceMetadataValue::getId() const
{
    return d->valueId;
}

QStringList SourceMetadataValue::toJsonStringList() const
{
    using F = SourceMetadataValueField;
    return {
        FieldExtractor::toString(key(F::valueId), d->valueId),
        FieldExtractor::toString(key(F::keyId), d->keyId),
        FieldExtractor::toString(key(F::value), d->value),
    };
}

QVariant SourceMetadataValue::getFieldValue(int field, ValueMode) const
{
    switch (static_cast<SourceMetadataValueField>(field)) {
    case SourceMetadataValueField::valueId:
        return d->valueId;
    case SourceMetadataValueField::keyId:
        return d->keyId;
    case SourceMetadataValueField::value:
        return d->value;
    }
    return QVariant();
}

int SourceMetadataValue::valueId() const
{
    return d->valueId;
}
int SourceMetadataValue::keyId() const
{
    return d->keyId;
}
QVariant SourceMetadataValue::value() const
{
    return d->value;
}

void SourceMetadataValue::setValueId(int valueId)
{
    setField(d, &SourceMetadataValuePrivate::valueId, valueId);
}

void SourceMetadataValue::setKeyId(int keyId)
{
    setField(d, &SourceMetadataValuePrivate::keyId, keyId);
}

void SourceMetadataValue::setValue(const QVariant &value)
{
    setField(d, &SourceMetadataValuePrivate::value, value);
}
