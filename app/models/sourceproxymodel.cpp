/*
 * Presents the session's source model to views in a chosen order and filtered by title. The
 * constructor takes the model from the current ModelContext, so that context must exist before a
 * proxy is made. One integer, the sort mode, picks both role and direction, and getSortModes hands
 * out the same integer as the key of each label. Row changes and changes of the global coded share
 * are passed on as this class's own signals, which keeps bound properties current.
 */
#include "sourceproxymodel.h"

#include "intkeystringvaluepair.h"
#include "modelcontext.h"
#include "sourcemodel.h"

#include <QCoreApplication>

namespace {

// The position is the mode: entry 5, Author - Descending, belongs to case 5 in getSortRole.
// Reordering the labels needs the same change there, with ascending entries at even positions.
const char *const sortModeLabels[] = {
    QT_TRANSLATE_NOOP("SourceProxyModel", "Default - Ascending"),
    QT_TRANSLATE_NOOP("SourceProxyModel", "Default - Descending"),
    QT_TRANSLATE_NOOP("SourceProxyModel", "Title - Ascending"),
    QT_TRANSLATE_NOOP("SourceProxyModel", "Title - Descending"),
    QT_TRANSLATE_NOOP("SourceProxyModel", "Author - Ascending"),
    QT_TRANSLATE_NOOP("SourceProxyModel", "Author - Descending"),
    QT_TRANSLATE_NOOP("SourceProxyModel", "Percentage Coded - Ascending"),
    QT_TRANSLATE_NOOP("SourceProxyModel", "Percentage Coded - Descending"),
};

} // namespace

SourceProxyModel::SourceProxyModel(QObject *parent)
    : BaseProxyModel(parent)
    , m_sourceModel(ModelContext::current()->getSourceModel())
{
    setFilterRole(static_cast<int>(SourceField::title));
    setSourceModel(m_sourceModel);
    connect(this, &QAbstractItemModel::rowsInserted, this, &SourceProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &SourceProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &SourceProxyModel::countChanged);
    if (m_sourceModel) {
        connect(m_sourceModel, &SourceModel::globalPercentageCodedChanged, this,
                &SourceProxyModel::globalPercentageCodedChanged);
    }
}

int SourceProxyModel::count() const
{
    return rowCount(QModelIndex());
}

void SourceProxyModel::setSortMode(int mode)
{
    if (mode == m_sortMode)
        return;
    m_sortMode = mode;
    setSortRole(getSortRole(mode));
    sort(0, (mode & 1) ? Qt::DescendingOrder : Qt::AscendingOrder);
    emit sortModeChanged();
}

int SourceProxyModel::getSortRole(int mode) const
{
    switch (mode) {
    case 2:
    case 3:
        return static_cast<int>(SourceField::title);
    case 4:
    case 5:
        return static_cast<int>(SourceField::author);
    case 6:
    case 7:
        return SourceModel::SOURCE_PERCENTAGE_CODED_ROLE();
    // Modes 0 and 1 land here, as does a number outside 0 to 7.
    default:
        return static_cast<int>(SourceField::sourceId);
    }
}

int SourceProxyModel::globalPercentageCoded() const
{
    // The QPointer turns null when the model is destroyed, and the share then reads 0.
    return m_sourceModel ? m_sourceModel->globalPercentageCoded() : 0;
}

QVariantList SourceProxyModel::getSortModes() const
{
    qRegisterMetaType<IntKeyStringValuePair>("IntKeyStringValuePair");
    QVariantList modes;
    int key = 0;
    for (const char *label : sortModeLabels) {
        modes.append(QVariant::fromValue(
            IntKeyStringValuePair(key++, QCoreApplication::translate("SourceProxyModel", label))));
    }
    return modes;
}

QVariant SourceProxyModel::get(int index, const QByteArray &roleName) const
{
    const int role = roleNames().key(roleName, -1);
    // Rows are counted after filtering and sorting, so the same index can mean another source once
    // the mode changes.
    if (role == -1 || index < 0 || index >= rowCount())
        return QVariant();
    return data(this->index(index, 0), role);
}
