#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "sourcemetadatakey.h"

// The metadata keys of the open project; reloaded when a project opens and after every
// metadata batch.
class SourceMetadataKeyModel : public IModelList<SourceMetadataKey, int, SourceMetadataKeyField>
{
    Q_OBJECT

public:
    explicit SourceMetadataKeyModel(DataHelper &dataHelper, QObject *parent = nullptr);

    void onFileOpened() override;
    // The id of the last row whose name equals key exactly; -1 when none (or its id is not 1 or
    // more).
    int findKeyId(const QString &key) const;
};
