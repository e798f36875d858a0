/*
 * Presents the session's metadata values filtered by key and sorted by id or by text. Changing the
 * key reruns the filter, while changing the sort flag only swaps the role that sorting reads.
 * hasValue looks at the rows that pass the filter, whereas findValueWithId asks the underlying
 * model and ignores the filter.
 */
#include "sourcemetadatavalueproxymodel.h"

#include "modelcontext.h"
#include "sourcemetadatavaluemodel.h"

namespace {

constexpr int ValueIdRole = static_cast<int>(SourceMetadataValueField::valueId);
constexpr int KeyIdRole = static_cast<int>(SourceMetadataValueField::keyId);
constexpr int ValueRole = static_cast<int>(SourceMetadataValueField::value);

} // namespace

SourceMetadataValueProxyModel::SourceMetadataValueProxyModel(QObject *parent)
    : BaseProxyModel(parent)
    , m_values(ModelContext::current()->getSourceMetadataValueModel())
{
    sort(0, Qt::AscendingOrder);
    setSortRole(ValueIdRole);
    setSourceModel(m_values);
}

void SourceMetadataValueProxyModel::setKeyId(int keyId)
{
    if (keyId == m_keyId)
        return;
    m_keyId = keyId;
    // Filtering again before the signal lets its handlers already see the rows of the new key.
    invalidateFilter();
    emit keyIdChanged();
}

void SourceMetadataValueProxyModel::setSortAlphabetically(bool alphabetically)
{
    if (alphabetically == m_sortAlphabetically)
        return;
    m_sortAlphabetically = alphabetically;
    emit sortAlphabeticallyChanged();
    setSortRole(alphabetically ? ValueRole : ValueIdRole);
}

bool SourceMetadataValueProxyModel::filterAcceptsRow(int sourceRow,
                                                     const QModelIndex &sourceParent) const
{
    if (m_keyId == 0)
        return true;
    // The key is read through the model's role interface; a row without a key id converts to 0 and
    // is rejected, since m_keyId isn't 0 here.
    return sourceModel()->index(sourceRow, 0, sourceParent).data(KeyIdRole).toInt() == m_keyId;
}

bool SourceMetadataValueProxyModel::hasValue(const QVariant &value) const
{
    // Walks the proxy's own rows, so the answer depends on the current key: a value hidden by the
    // filter isn't found.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (data(index(row, 0), ValueRole) == value)
            return true;
    }
    return false;
}

SourceMetadataValue SourceMetadataValueProxyModel::findValueWithId(int valueId) const
{
    return m_values ? m_values->findItemWithId(valueId) : SourceMetadataValue();
}
