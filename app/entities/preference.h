#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QMetaType>
#include <QSharedDataPointer>

class PreferencePrivate;

template<>
IModel<QString, PreferenceField>::FieldTable IModel<QString, PreferenceField>::initAllFields();

// One project setting, keyed by its text. Implicitly shared; valid when the key is not empty.
class Preference : public IModel<QString, PreferenceField>
{
    Q_GADGET
    Q_PROPERTY(QString key READ key WRITE setKey)
    Q_PROPERTY(QVariant value READ value WRITE setValue)

public:
    Preference();
    Preference(const QString &key, const QVariant &value);
    Preference(const QJsonObject &json, const char *queryId);
    Preference(const Preference &other);
    Preference &operator=(const Preference &other);
    ~Preference() override;

    bool operator==(const Preference &other) const { return getId() == other.getId(); }
    bool operator!=(const Preference &other) const { return !(*this == other); }

    static QString getTypeIdentifier();

    bool isValid() const override;
    QString getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    QString key() const;
    QVariant value() const;

    void setKey(const QString &key);
    void setValue(const QVariant &value);

private:
    QSharedDataPointer<PreferencePrivate> d;
};

Q_DECLARE_METATYPE(Preference)
