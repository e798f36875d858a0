#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"

// The metadata values of every key of the open project; reloaded when a project opens and
// after every metadata batch. valueUpdated tells the link model that a value's text changed.
class SourceMetadataValueModel :
    public IModelList<SourceMetadataValue, int, SourceMetadataValueField>
{
    Q_OBJECT

public:
    explicit SourceMetadataValueModel(DataHelper &dataHelper, QObject *parent = nullptr);

    void onFileOpened() override;
    void onModelUpdated(int row, const SourceMetadataValue &item,
                        QVector<int> changedRoles) override;

    // Copies of the key's values, in row order.
    QList<SourceMetadataValue> findForKey(const SourceMetadataKey &key) const;
    // The same for a key id, each value wrapped in a QVariant.
    QVariantList findForKey(int keyId) const;
    // The first value with both ids, or the invalid value.
    SourceMetadataValue findForKeyAndValue(int keyId, int valueId) const;
    // A value of the key equals value (exactly, letter case included).
    bool hasValue(int keyId, const QVariant &value) const;

signals:
    void valueUpdated(const SourceMetadataValue &model);
};
