#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QMetaType>
#include <QSharedDataPointer>

class SourceMetadataValuePrivate;

template<>
IModel<int, SourceMetadataValueField>::FieldTable IModel<int,
                                                         SourceMetadataValueField>::initAllFields();

// One possible value of a metadata key. Implicitly shared; valid when its key id is above 0 and
// it holds a value of any type (an empty text included).
class SourceMetadataValue : public IModel<int, SourceMetadataValueField>
{
    Q_GADGET
    Q_PROPERTY(int valueId READ valueId WRITE setValueId)
    Q_PROPERTY(int keyId READ keyId WRITE setKeyId)
    Q_PROPERTY(QVariant value READ value WRITE setValue)

public:
    SourceMetadataValue();
    SourceMetadataValue(int valueId, int keyId, const QVariant &value);
    SourceMetadataValue(const QJsonObject &json, const char *queryId);
    SourceMetadataValue(const SourceMetadataValue &other);
    SourceMetadataValue &operator=(const SourceMetadataValue &other);
    ~SourceMetadataValue() override;

    bool operator==(const SourceMetadataValue &other) const { return getId() == other.getId(); }
    bool operator!=(const SourceMetadataValue &other) const { return !(*this == other); }

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int valueId() const;
    int keyId() const;
    QVariant value() const;

    void setValueId(int valueId);
    void setKeyId(int keyId);
    void setValue(const QVariant &value);

private:
    QSharedDataPointer<SourceMetadataValuePrivate> d;
};

Q_DECLARE_METATYPE(SourceMetadataValue)
