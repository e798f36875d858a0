/*
 * Leaves the loading to asyncReload(), which two triggers share, and finds ids by scanning a copy
 * of the rows.
 */
#include "sourcemetadatakeymodel.h"

#include "batchoperationmanager.h"
#include "modelcontext.h"

SourceMetadataKeyModel::SourceMetadataKeyModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
    connect(ModelContext::current()->operationManager(),
            &BatchOperationManager::metadataBatchUpdateFinished, this,
            &SourceMetadataKeyModel::asyncReload);
}

void SourceMetadataKeyModel::onFileOpened()
{
    asyncReload();
}

int SourceMetadataKeyModel::findKeyId(const QString &key) const
{
    const QList<SourceMetadataKey> rows = rowsCopy();
    // Runs backwards so that the last of several equal names wins. The first match ends the
    // search, even if its id is below 1.
    for (int row = rows.size() - 1; row >= 0; --row) {
        if (rows.at(row).key() == key)
            return rows.at(row).keyId() >= 1 ? rows.at(row).keyId() : -1;
    }
    return -1;
}
