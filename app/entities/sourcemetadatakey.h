#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QMetaType>
#include <QSharedDataPointer>
#include <QUuid>

class SourceMetadataKeyPrivate;

template<>
IModel<int, SourceMetadataKeyField>::FieldTable IModel<int, SourceMetadataKeyField>::initAllFields();

// A metadata property of the project's sources, such as an age group. Implicitly shared; valid
// when its key text is not empty (its id is not checked).
class SourceMetadataKey : public IModel<int, SourceMetadataKeyField>
{
    Q_GADGET
    Q_PROPERTY(int keyId READ keyId WRITE setKeyId)
    Q_PROPERTY(bool multipleChoice READ multipleChoice WRITE setMultipleChoice)
    Q_PROPERTY(bool sortValuesAlphabetically READ sortValuesAlphabetically WRITE
                   setSortValuesAlphabetically)
    Q_PROPERTY(QString key READ key WRITE setKey)

public:
    SourceMetadataKey();
    SourceMetadataKey(int keyId, bool multipleChoice, bool sortValuesAlphabetically,
                      const QString &key);
    SourceMetadataKey(const QJsonObject &json, const char *queryId);
    SourceMetadataKey(const SourceMetadataKey &other);
    SourceMetadataKey &operator=(const SourceMetadataKey &other);
    ~SourceMetadataKey() override;

    bool operator==(const SourceMetadataKey &other) const { return getId() == other.getId(); }
    bool operator!=(const SourceMetadataKey &other) const { return !(*this == other); }

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int keyId() const;
    bool multipleChoice() const;
    bool sortValuesAlphabetically() const;
    QString key() const;

    void setKeyId(int keyId);
    void setMultipleChoice(bool multipleChoice);
    void setSortValuesAlphabetically(bool sortValuesAlphabetically);
    void setKey(const QString &key);

    // The identifier of the key in an exchange file; null until the exporter sets it, never
    // copied to other values.
    QUuid exportGuid() const { return m_exportGuid; }
    void setExportGuid(const QUuid &guid) { m_exportGuid = guid; }

private:
    QSharedDataPointer<SourceMetadataKeyPrivate> d;
    QUuid m_exportGuid;
};

Q_DECLARE_METATYPE(SourceMetadataKey)
