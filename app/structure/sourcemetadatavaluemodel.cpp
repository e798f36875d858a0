#include "sourcemetadatavaluemodel.h"

#include "batchoperationmanager.h"
#include "tpjfile.h"

SourceMetadataValueModel::SourceMetadataValueModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
    connect(TPJFile::instance()->operationManager(),
            &BatchOperationManager::metadataBatchUpdateFinished, this,
            &SourceMetadataValueModel::asyncReload);
}

void SourceMetadataValueModel::onFileOpened()
{
    asyncReload();
}

void SourceMetadataValueModel::onModelUpdated(int row, const SourceMetadataValue &item,
                                              QVector<int> changedRoles)
{
    Q_UNUSED(row)
    if (changedRoles.contains(static_cast<int>(SourceMetadataValueField::value)))
        emit valueUpdated(item);
}

QList<SourceMetadataValue> SourceMetadataValueModel::findForKey(const SourceMetadataKey &key) const
{
    QList<SourceMetadataValue> found;
    for (const SourceMetadataValue &value : rowsCopy()) {
        if (value.keyId() == key.keyId())
            found.append(value);
    }
    return found;
}

QVariantList SourceMetadataValueModel::findForKey(int keyId) const
{
    QVariantList found;
    for (const SourceMetadataValue &value : rowsCopy()) {
        if (value.keyId() == keyId)
            found.append(QVariant::fromValue(value));
    }
    return found;
}

SourceMetadataValue SourceMetadataValueModel::findForKeyAndValue(int keyId, int valueId) const
{
    for (const SourceMetadataValue &value : rowsCopy()) {
        if (value.keyId() == keyId && value.valueId() == valueId)
            return value;
    }
    return INVALID_INSTANCE;
}

bool SourceMetadataValueModel::hasValue(int keyId, const QVariant &value) const
{
    for (const SourceMetadataValue &stored : rowsCopy()) {
        if (stored.keyId() == keyId && stored.value() == value)
            return true;
    }
    return false;
}
