#pragma once

#include "comboboxproxymodel.h"

class QSortFilterProxyModel;

// The rows of a motif drop-down: a placeholder for "no motif", then every motif of the session
// sorted by title (case-sensitive, ascending), with the mapping between rows and motif ids.
class MotifComboBoxModel : public ComboBoxProxyModel
{
    Q_OBJECT

public:
    explicit MotifComboBoxModel(QObject *parent = nullptr);

    // The row that shows the motif; 0, the placeholder, when none does.
    Q_INVOKABLE int findIndex(int motifId) const;
    // The motif id of a row; -1 for the placeholder and for rows outside the model.
    Q_INVOKABLE int getMotifId(int index) const;

private:
    QSortFilterProxyModel *m_sortedMotifs;
};
