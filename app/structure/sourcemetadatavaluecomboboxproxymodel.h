#pragma once

#include "comboboxproxymodel.h"

// The value drop-down of a key: "-- New Value --" in front of the values of the source model
// (a value proxy filtered to that key); the placeholder's valueId is -1.
class SourceMetadataValueComboBoxProxyModel : public ComboBoxProxyModel
{
    Q_OBJECT

public:
    explicit SourceMetadataValueComboBoxProxyModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
