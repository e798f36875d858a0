/*
 * Holds the session's metadata values and answers lookups by key, by id pair and by content. Each
 * lookup filters a copy of the rows, so results stay as they were when the model changes
 * afterwards. Changes of a value's text are passed on through valueUpdated, which the link model
 * uses to refresh its own rows.
 */
#include "sourcemetadatavaluemodel.h"

#include "batchoperationmanager.h"
#include "modelcontext.h"
#include "rowfilter.h"

SourceMetadataValueModel::SourceMetadataValueModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
    connect(ModelContext::current()->operationManager(),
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
    return valuesOfKey(key.keyId());
}

// The shared filter behind both findForKey overloads; an unknown key gives an empty list.
QList<SourceMetadataValue> SourceMetadataValueModel::valuesOfKey(int keyId) const
{
    return RowFilter::all(rowsCopy(), [keyId](const SourceMetadataValue &value) {
        return value.keyId() == keyId;
    });
}

QVariantList SourceMetadataValueModel::findForKey(int keyId) const
{
    QVariantList found;
    // Wrapping each value separately gives callers a plain variant list, in the same order as the
    // typed overload.
    for (const SourceMetadataValue &value : valuesOfKey(keyId))
        found.append(QVariant::fromValue(value));
    return found;
}

// Both ids must match, so an existing value id asked for under a different key counts as not
// found.
SourceMetadataValue SourceMetadataValueModel::findForKeyAndValue(int keyId, int valueId) const
{
    return RowFilter::first(
        rowsCopy(),
        [keyId, valueId](const SourceMetadataValue &value) {
            return value.keyId() == keyId && value.valueId() == valueId;
        },
        INVALID_INSTANCE);
}

bool SourceMetadataValueModel::hasValue(int keyId, const QVariant &value) const
{
    // The same text under another key doesn't count, so two keys may each hold it.
    return !RowFilter::all(rowsCopy(), [keyId, &value](const SourceMetadataValue &stored) {
                return stored.keyId() == keyId && stored.value() == value;
            }).isEmpty();
}
