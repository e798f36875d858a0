/*
 * Adjusts the first row of the combo box so that the placeholder also answers the value entity's
 * own roles; every other row and role goes to the base class unchanged.
 */
#include "sourcemetadatavaluecomboboxproxymodel.h"

#include "entityfields.h"

SourceMetadataValueComboBoxProxyModel::SourceMetadataValueComboBoxProxyModel(QObject *parent)
    : ComboBoxProxyModel(tr("-- New Value --", "ComboBox - metdadata value"), parent)
{
}

QVariant SourceMetadataValueComboBoxProxyModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.row() == 0) {
        if (role == static_cast<int>(SourceMetadataValueField::valueId))
            return -1;
        // Repeats the row's display text under the value role.
        if (role == static_cast<int>(SourceMetadataValueField::value))
            return ComboBoxProxyModel::data(index, Qt::DisplayRole);
    }
    return ComboBoxProxyModel::data(index, role);
}
