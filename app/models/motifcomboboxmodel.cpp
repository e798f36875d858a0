/*
 * Stacks two proxies over the session's motif model: one sorts by title, the next adds the
 * placeholder as row 0, so motifs begin at row 1. The motif model is taken at construction and not
 * looked up again.
 */
#include "motifcomboboxmodel.h"

#include "modelcontext.h"
#include "motifmodel.h"

#include <QSortFilterProxyModel>

namespace {

constexpr int MotifIdRole = static_cast<int>(MotifField::motifId);

} // namespace

MotifComboBoxModel::MotifComboBoxModel(QObject *parent)
    : ComboBoxProxyModel(QString(), parent)
    , m_sortedMotifs(new QSortFilterProxyModel(this))
{
    m_sortedMotifs->setSortRole(static_cast<int>(MotifField::title));
    m_sortedMotifs->setSourceModel(ModelContext::current()->getMotifModel());
    m_sortedMotifs->sort(0, Qt::AscendingOrder);
    setSourceModel(m_sortedMotifs);
}

int MotifComboBoxModel::findIndex(int motifId) const
{
    const int rows = rowCount();
    // Starts behind the placeholder, which leaves 0 free to mean that no row shows the motif.
    for (int row = 1; row < rows; ++row) {
        const QVariant id = data(index(row, 0), MotifIdRole);
        if (id.isValid() && id.toInt() == motifId)
            return row;
    }
    return 0;
}

int MotifComboBoxModel::getMotifId(int index) const
{
    const QModelIndex modelIndex = this->index(index, 0);
    if (index <= 0 || !modelIndex.isValid())
        return -1;
    const QVariant id = data(modelIndex, MotifIdRole);
    return id.isValid() ? id.toInt() : -1;
}
