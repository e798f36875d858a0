#include "sourcemetadatakey.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class SourceMetadataKeyPrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int keyId = -1;
    bool multipleChoice = false;
    bool sortValuesAlphabetically = false;
    QString key;
};

namespace {

[[maybe_unused]] const int registeredTypes
    = qRegisterMetaType<SourceMetadataKey>("SourceMetadataKey")
      + qRegisterMetaType<QList<SourceMetadataKey>>("QList<SourceMetadataKey>");

QString fieldKey(SourceMetadataKeyField field)
{
    return SourceMetadataKey::getFieldName(field);
}

} // namespace

template<>
IModel<int, SourceMetadataKeyField>::FieldTable IModel<int, SourceMetadataKeyField>::initAllFields()
{
    using F = SourceMetadataKeyField;
    FieldTable fields;
    fields.insert(F::keyId, row("keyId", "id", false, false, -1));
    fields.insert(F::multipleChoice, row("multipleChoice", "multipleChoice", false, false, false));
    fields.insert(F::sortValuesAlphabetically,
                  row("sortValuesAlphabetically", "sortValuesAlphabetically", false, false, false));
    fields.insert(F::key, row("key", "key", false, false, QVariant()));
    return fields;
}

bool SourceMetadataKeyPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = SourceMetadataKeyField;
    JsonFieldReader<SourceMetadataKey> reader(json, queryId);
    keyId = reader.read(F::keyId, -1);
    multipleChoice = reader.read(F::multipleChoice, false);
    sortValuesAlphabetically = reader.read(F::sortValuesAlphabetically, false);
    key = reader.read(F::key, QString());
    return reader.allRead();
}

SourceMetadataKey::SourceMetadataKey()
    : d(new SourceMetadataKeyPrivate)
{
}

SourceMetadataKey::SourceMetadataKey(int keyId, bool multipleChoice, bool sortValuesAlphabetically,
                                     const QString &key)
    : d(new SourceMetadataKeyPrivate)
{
    d->keyId = keyId;
    d->multipleChoice = multipleChoice;
    d->sortValuesAlphabetically = sortValuesAlphabetically;
    d->key = key;
}

SourceMetadataKey::SourceMetadataKey(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new SourceMetadataKeyPrivate)
{
    m_valid = d->fromJson(json, queryId);
}

SourceMetadataKey::SourceMetadataKey(const SourceMetadataKey &other)
    : IModel(other)
    , d(other.d)
{
}

SourceMetadataKey &SourceMetadataKey::operator=(const SourceMetadataKey &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

SourceMetadataKey::~SourceMetadataKey() = default;

QString SourceMetadataKey::getTypeIdentifier()
{
    static const QString word = QStringLiteral("sourceMetadataKey");
    return word;
}

bool SourceMetadataKey::isValid() const
{
    return !d->key.isEmpty();
}

int SourceMetadataKey::getId() const
{
    return d->keyId;
}

QStringList SourceMetadataKey::toJsonStringList() const
{
    using F = SourceMetadataKeyField;
    return {
        FieldExtractor::toString(fieldKey(F::keyId), d->keyId),
        FieldExtractor::toString(fieldKey(F::multipleChoice), d->multipleChoice),
        FieldExtractor::toString(fieldKey(F::sortValuesAlphabetically), d->sortValuesAlphabetically),
        FieldExtractor::toString(fieldKey(F::key), d->key),
    };
}

QVariant SourceMetadataKey::getFieldValue(int field, ValueMode) const
{
    switch (static_cast<SourceMetadataKeyField>(field)) {
    case SourceMetadataKeyField::keyId:
        return d->keyId;
    case SourceMetadataKeyField::multipleChoice:
        return d->multipleChoice;
    case SourceMetadataKeyField::sortValuesAlphabetically:
        return d->sortValuesAlphabetically;
    case SourceMetadataKeyField::key:
        return d->key;
    }
    return QVariant();
}

int SourceMetadataKey::keyId() const
{
    return d->keyId;
}
bool SourceMetadataKey::multipleChoice() const
{
    return d->multipleChoice;
}
bool SourceMetadataKey::sortValuesAlphabetically() const
{
    return d->sortValuesAlphabetically;
}
QString SourceMetadataKey::key() const
{
    return d->key;
}

void SourceMetadataKey::setKeyId(int keyId)
{
    setField(d, &SourceMetadataKeyPrivate::keyId, keyId);
}

void SourceMetadataKey::setMultipleChoice(bool multipleChoice)
{
    setField(d, &SourceMetadataKeyPrivate::multipleChoice, multipleChoice);
}

void SourceMetadataKey::setSortValuesAlphabetically(bool sortValuesAlphabetically)
{
    setField(d, &SourceMetadataKeyPrivate::sortValuesAlphabetically, sortValuesAlphabetically);
}

void SourceMetadataKey::setKey(const QString &key)
{
    setField(d, &SourceMetadataKeyPrivate::key, key);
}
