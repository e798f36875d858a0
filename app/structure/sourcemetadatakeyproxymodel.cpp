/*
 * Sorts the key model's rows by switching the sort role between name and id, and looks keys up in
 * two ways. Lookups by name go through the proxy's own rows and share lastRowWithKey(), whereas
 * the lookup by id asks the key model directly and does not depend on the sorting.
 */
#include "sourcemetadatakeyproxymodel.h"

#include "modelcontext.h"
#include "sourcemetadatakeymodel.h"

#include <QVariantMap>

namespace {

constexpr int KeyIdRole = static_cast<int>(SourceMetadataKeyField::keyId);
constexpr int KeyRole = static_cast<int>(SourceMetadataKeyField::key);

} // namespace

SourceMetadataKeyProxyModel::SourceMetadataKeyProxyModel(QObject *parent)
    : BaseProxyModel(parent)
    , m_keys(ModelContext::current()->getSourceMetadataKeyModel())
{
    // No sort yet: the rows stand in the key model's order until a sort type is chosen.
    setSortRole(KeyIdRole);
    setSourceModel(m_keys);
}

void SourceMetadataKeyProxyModel::setSortType(SortType type)
{
    // Choosing SortDefault on a new proxy ends here, so the rows stay unsorted; the default's sort
    // by id takes effect only on returning from another type.
    if (type == m_sortType)
        return;
    // Stored before the signal, so that a handler reading sortType gets the new value. The rows
    // are sorted only after the signal.
    m_sortType = type;
    emit sortTypeChanged();
    switch (type) {
    case SortAlphaNumericDescending:
        setSortRole(KeyRole);
        sort(0, Qt::DescendingOrder);
        break;
    case SortAlphaNumericAscending:
        setSortRole(KeyRole);
        sort(0, Qt::AscendingOrder);
        break;
    // Covers SortDefault and any value outside the enum: ascending by id.
    default:
        setSortRole(KeyIdRole);
        sort(0, Qt::AscendingOrder);
        break;
    }
}

int SourceMetadataKeyProxyModel::lastRowWithKey(const QString &key) const
{
    // Walks the rows as they are sorted now, so among equal names the last one can change with the
    // sort type.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (data(index(row, 0), KeyRole).toString() == key)
            return row;
    }
    return -1;
}

bool SourceMetadataKeyProxyModel::hasKey(const QString &key) const
{
    return lastRowWithKey(key) >= 0;
}

int SourceMetadataKeyProxyModel::findKeyId(const QString &key) const
{
    const int row = lastRowWithKey(key);
    if (row < 0)
        return -1;
    // A value that is no number becomes 0 here and so ends as -1 too.
    const int keyId = data(index(row, 0), KeyIdRole).toInt();
    return keyId >= 1 ? keyId : -1;
}

SourceMetadataKey SourceMetadataKeyProxyModel::findKeyWithId(int keyId) const
{
    return m_keys ? m_keys->findItemWithId(keyId) : SourceMetadataKey();
}

QVariantList SourceMetadataKeyProxyModel::getSortTypesDropDown() const
{
    // Built once, so that the names are translated once.
    static const QVariantList sortTypes = [] {
        // The value is stored as a plain int, the enum's number, which can be handed back as a
        // sort type.
        const auto entry = [](const QString &name, SortType value) {
            return QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("value"), static_cast<int>(value)}};
        };
        // The entries stand in the order of the enum values 0, 1 and 2, so an entry's position
        // equals its value.
        return QVariantList{entry(tr("Default", "sort type"), SortDefault),
                            entry(tr("Alpha-Numerical - Ascending ", "sort type"),
                                  SortAlphaNumericAscending),
                            entry(tr("Alpha-Numerical - Descending", "sort type"),
                                  SortAlphaNumericDescending)};
    }();
    return sortTypes;
}
