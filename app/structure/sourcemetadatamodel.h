#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "sourcemetadata.h"
#include "sourcemetadatavalue.h"

class Source;

// The links of sources to metadata values of the open project, with the computed role "value"
// (the linked value's text, from the session's value model) kept fresh when a value's text or a
// link's value changes. Reloaded when a project opens and after every metadata batch.
class SourceMetadataModel : public IModelList<SourceMetadata, int, SourceMetadataField>
{
    Q_OBJECT

public:
    explicit SourceMetadataModel(DataHelper &dataHelper, QObject *parent = nullptr);

    static int VALUE_ROLE();

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void onFileOpened() override;
    void onModelUpdated(int row, const SourceMetadata &item, QVector<int> changedRoles) override;

    // A link of the source holds the value (its key and its id).
    bool contains(const SourceMetadataValue &value, int sourceId) const;
    // Copies of the links to the value, in row order.
    QList<SourceMetadata> findWithValue(const SourceMetadataValue &value) const;
    // The first link of that key and source, or the invalid link.
    SourceMetadata findFirstValue(int keyId, int sourceId) const;
    // The valid linked values of that source and key, in row order.
    QVariantList values(int sourceId, int keyId) const;
    // Copies of the source's links with that key, in row order.
    QList<SourceMetadata> findWithKeyAndSource(int keyId, const Source &source) const;
    QList<SourceMetadata> findWithKeyAndSource(int keyId, int sourceId) const;
    // The last row linking that value id; -1 when none.
    int findIndexWithValueId(int valueId) const;

private slots:
    // Refreshes role 263 of every link that holds the value.
    void onValueUpdated(const SourceMetadataValue &model);
};
