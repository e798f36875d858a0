#include "preference.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class PreferencePrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    QString key;
    QVariant value;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<Preference>("Preference")
                                             + qRegisterMetaType<QList<Preference>>(
                                                 "QList<Preference>");

QString fieldKey(PreferenceField field)
{
    return Preference::getFieldName(field);
}

} // namespace

template<>
IModel<QString, PreferenceField>::FieldTable IModel<QString, PreferenceField>::initAllFields()
{
    using F = PreferenceField;
    FieldTable fields;
    fields.insert(F::key, row("key", "key", false, false, QVariant()));
    fields.insert(F::value, row("value", "value", false, false, QVariant()));
    return fields;
}

bool PreferencePrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = PreferenceField;
    JsonFieldReader<Preference> reader(json, queryId);
    key = reader.read(F::key, QString());
    value = reader.read(F::value, QVariant());
    return reader.allRead() && value.isValid();
}

Preference::Preference()
    : d(new PreferencePrivate)
{
}

Preference::Preference(const QString &key, const QVariant &value)
    : d(new PreferencePrivate)
{
    d->key = key;
    d->value = value;
}

Preference::Preference(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new PreferencePrivate)
{
    m_valid = d->fromJson(json, queryId);
}

Preference::Preference(const Preference &other)
    : IModel(other)
    , d(other.d)
{
}

Preference &Preference::operator=(const Preference &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

Preference::~Preference() = default;

QString Preference::getTypeIdentifier()
{
    static const QString word = QStringLiteral("preference");
    return word;
}

bool Preference::isValid() const
{
    return !d->key.isEmpty();
}

QString Preference::getId() const
{
    return d->key;
}

QStringList Preference::toJsonStringList() const
{
    return {
        FieldExtractor::toString(fieldKey(PreferenceField::key), d->key),
        FieldExtractor::toString(fieldKey(PreferenceField::value), d->value),
    };
}

QVariant Preference::getFieldValue(int field, ValueMode) const
{
    switch (static_cast<PreferenceField>(field)) {
    case PreferenceField::key:
        return d->key;
    case PreferenceField::value:
        return d->value;
    }
    return QVariant();
}

QString Preference::key() const
{
    return d->key;
}
QVariant Preference::value() const
{
    return d->value;
}

void Preference::setKey(const QString &key)
{
    setField(d, &PreferencePrivate::key, key);
}

void Preference::setValue(const QVariant &value)
{
    setField(d, &PreferencePrivate::value, value);
}
