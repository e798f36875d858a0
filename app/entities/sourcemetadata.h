#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>

class SourceMetadataPrivate;

template<>
IModel<int, SourceMetadataField>::FieldTable IModel<int, SourceMetadataField>::initAllFields();

// The link of one source to one value of a metadata key. Implicitly shared; valid when the
// source, key and value ids are all above 0 (its own id is not checked).
class SourceMetadata : public IModel<int, SourceMetadataField>
{
    Q_GADGET
    Q_PROPERTY(int metadataId READ metadataId WRITE setMetadataId)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId)
    Q_PROPERTY(int keyId READ keyId WRITE setKeyId)
    Q_PROPERTY(int valueId READ valueId WRITE setValueId)
    Q_PROPERTY(QString author READ author WRITE setAuthor)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp)

public:
    SourceMetadata();
    SourceMetadata(int metadataId, int sourceId, int keyId, int valueId, const QString &author,
                   const QDateTime &timestamp);
    SourceMetadata(const QJsonObject &json, const char *queryId);
    SourceMetadata(const SourceMetadata &other);
    SourceMetadata &operator=(const SourceMetadata &other);
    ~SourceMetadata() override;

    bool operator==(const SourceMetadata &other) const { return getId() == other.getId(); }
    bool operator!=(const SourceMetadata &other) const { return !(*this == other); }

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int metadataId() const;
    int sourceId() const;
    int keyId() const;
    int valueId() const;
    QString author() const;
    QDateTime timestamp() const;

    void setMetadataId(int metadataId);
    void setSourceId(int sourceId);
    void setKeyId(int keyId);
    void setValueId(int valueId);
    void setAuthor(const QString &author);
    void setTimestamp(const QDateTime &timestamp);

private:
    QSharedDataPointer<SourceMetadataPrivate> d;
};

Q_DECLARE_METATYPE(SourceMetadata)
