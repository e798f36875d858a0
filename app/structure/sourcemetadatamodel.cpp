/*
 * Serves rows that link a source to a metadata value and answers one computed role by looking the
 * linked value up in the session's value model at read time. The value itself isn't stored here,
 * so a change in the value model has to be turned into dataChanged for the rows that show it;
 * onValueUpdated and onModelUpdated do that from the two sides. The searches work on a copy of the
 * rows from rowsCopy() and compare ids. The constructor needs a current ModelContext, since it
 * connects to that session's value model and operation manager.
 */
#include "sourcemetadatamodel.h"

#include "batchoperationmanager.h"
#include "modelcontext.h"
#include "rowfilter.h"
#include "source.h"
#include "sourcemetadatavaluemodel.h"

namespace {

// Falls back to a default-constructed value when the session has no value model, so callers need
// no null check of their own.
SourceMetadataValue linkedValue(int valueId)
{
    const SourceMetadataValueModel *values = ModelContext::current()->getSourceMetadataValueModel();
    return values ? values->findItemWithId(valueId) : SourceMetadataValue();
}

} // namespace

SourceMetadataModel::SourceMetadataModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
    ModelContext *session = ModelContext::current();
    // The value model must already exist at this point: if it is null, no connection is made later
    // and edited texts are not announced on the link rows.
    if (SourceMetadataValueModel *values = session->getSourceMetadataValueModel())
        connect(values, &SourceMetadataValueModel::valueUpdated, this,
                &SourceMetadataModel::onValueUpdated);
    connect(session->operationManager(), &BatchOperationManager::metadataBatchUpdateFinished, this,
            &SourceMetadataModel::asyncReload);
}

int SourceMetadataModel::VALUE_ROLE()
{
    // The number is one above timestamp, so that it doesn't coincide with a field role. A field
    // numbered directly after timestamp would collide with it, and data() would then answer that
    // field with the linked value.
    static const int role = static_cast<int>(SourceMetadataField::timestamp) + 1;
    return role;
}

QVariant SourceMetadataModel::data(const QModelIndex &index, int role) const
{
    if (role != VALUE_ROLE())
        return IModelList::data(index, role);
    // The base class is bypassed for this role, so the row bounds are checked here before get() is
    // called.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    return linkedValue(get(index.row()).valueId()).value();
}

QHash<int, QByteArray> SourceMetadataModel::roleNames() const
{
    // Built once, on the first call, from the entity's own names plus the computed role; later
    // calls return the same hash.
    static const QHash<int, QByteArray> roles = [] {
        QHash<int, QByteArray> names = SourceMetadata::roleNamesForModel();
        names.insert(VALUE_ROLE(), QByteArrayLiteral("value"));
        return names;
    }();
    return roles;
}

void SourceMetadataModel::onFileOpened()
{
    asyncReload();
}

void SourceMetadataModel::onModelUpdated(int row, const SourceMetadata &item,
                                         QVector<int> changedRoles)
{
    Q_UNUSED(item)
    if (changedRoles.contains(static_cast<int>(SourceMetadataField::valueId)))
        emit dataChanged(index(row), index(row), {VALUE_ROLE()});
}

void SourceMetadataModel::onValueUpdated(const SourceMetadataValue &model)
{
    // Every link that holds the value shows its new text: one notice per run of such rows.
    const int valueId = model.valueId();
    const QList<SourceMetadata> rows = rowsCopy();
    int first = -1;
    // The loop runs one step past the last row so that a run reaching the end is closed too. With
    // five rows of which 1, 2 and 4 hold the value, it emits 1 to 2 at row 3, and 4 to 4 at row 5.
    for (int row = 0; row <= rows.size(); ++row) {
        const bool holds = row < rows.size() && rows.at(row).valueId() == valueId;
        if (holds && first < 0)
            first = row;
        if (!holds && first >= 0) {
            emit dataChanged(index(first), index(row - 1), {VALUE_ROLE()});
            first = -1;
        }
    }
}

bool SourceMetadataModel::contains(const SourceMetadataValue &value, int sourceId) const
{
    return !RowFilter::all(rowsCopy(), [&value, sourceId](const SourceMetadata &link) {
                return link.keyId() == value.keyId() && link.valueId() == value.valueId()
                       && link.sourceId() == sourceId;
            }).isEmpty();
}

QList<SourceMetadata> SourceMetadataModel::findWithValue(const SourceMetadataValue &value) const
{
    const int valueId = value.valueId();
    return RowFilter::all(rowsCopy(), [valueId](const SourceMetadata &link) {
        return link.valueId() == valueId;
    });
}

SourceMetadata SourceMetadataModel::findFirstValue(int keyId, int sourceId) const
{
    return RowFilter::first(
        rowsCopy(),
        [keyId, sourceId](const SourceMetadata &link) {
            return link.keyId() == keyId && link.sourceId() == sourceId;
        },
        INVALID_INSTANCE);
}

// The parameters are in the opposite order to findWithKeyAndSource. Both are ints, so the compiler
// won't notice a swap.
QVariantList SourceMetadataModel::values(int sourceId, int keyId) const
{
    QVariantList found;
    for (const SourceMetadata &link : findWithKeyAndSource(keyId, sourceId)) {
        const SourceMetadataValue value = linkedValue(link.valueId());
        // Drops links whose value can't be resolved or carries no content. The result can
        // therefore be shorter than the list of links, and its positions don't match theirs.
        if (value.keyId() > 0 && value.value().isValid())
            found.append(value.value());
    }
    return found;
}

QList<SourceMetadata> SourceMetadataModel::findWithKeyAndSource(int keyId,
                                                                const Source &source) const
{
    return findWithKeyAndSource(keyId, source.sourceId());
}

QList<SourceMetadata> SourceMetadataModel::findWithKeyAndSource(int keyId, int sourceId) const
{
    return RowFilter::all(rowsCopy(), [keyId, sourceId](const SourceMetadata &link) {
        return link.sourceId() == sourceId && link.keyId() == keyId;
    });
}

int SourceMetadataModel::findIndexWithValueId(int valueId) const
{
    const QList<SourceMetadata> rows = rowsCopy();
    // Searching from the end makes the first hit the highest row when several links share the
    // value.
    for (int row = rows.size() - 1; row >= 0; --row) {
        if (rows.at(row).valueId() == valueId)
            return row;
    }
    return -1;
}
