/*
 * Shifts the source's rows down by one, so proxy row 0 is the placeholder and proxy row n shows
 * source row n - 1. Values are read live from the source through mapToSource(), while the row
 * count comes from m_rowCount, which changes only inside a model reset. Signals of the source
 * merely restart m_resetTrigger; its timeout runs reset(), which takes over the new count.
 */
#include "comboboxproxymodel.h"

#include "delayedsignaltrigger.h"
#include "rowmaps.h"

#include <QFont>

ComboBoxProxyModel::ComboBoxProxyModel(const QString &dummyEntryText, QObject *parent)
    : QAbstractProxyModel(parent)
    , m_dummyEntryText(dummyEntryText)
    , m_resetTrigger(new DelayedSignalTrigger(200, nullptr))
{
    connect(m_resetTrigger, &QTimer::timeout, this, &ComboBoxProxyModel::reset);
}

ComboBoxProxyModel::~ComboBoxProxyModel()
{
    // The trigger was created without a parent, so it has to be deleted here.
    delete m_resetTrigger;
}

void ComboBoxProxyModel::setDummyEntryText(const QString &text)
{
    if (text == m_dummyEntryText)
        return;
    m_dummyEntryText = text;
    emit dummyEntryTextChanged();
    // Row 0 exists even without a source, so this index is valid. The empty role list means that
    // all roles may have changed.
    emit dataChanged(index(0, 0), index(0, 0), {});
}

QVariantMap ComboBoxProxyModel::get(int index) const
{
    return rowAsMap(*this, index);
}

QVariantList ComboBoxProxyModel::getAllItems() const
{
    return allRowsAsMaps(*this);
}

QModelIndex ComboBoxProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // The bounds are those of the last reset, not of the live source: with m_rowCount 4, rows 0 to
    // 3 in column 0 get an index.
    Q_UNUSED(parent)
    if (row < 0 || row >= rowCount() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ComboBoxProxyModel::parent(const QModelIndex &index) const
{
    Q_UNUSED(index)
    return QModelIndex();
}

QModelIndex ComboBoxProxyModel::sibling(int row, int column, const QModelIndex &index) const
{
    Q_UNUSED(index)
    return this->index(row, column);
}

int ComboBoxProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int ComboBoxProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool ComboBoxProxyModel::hasChildren(const QModelIndex &parent) const
{
    // The root has children even with an empty or absent source, because the placeholder is there.
    return !parent.isValid();
}

QVariant ComboBoxProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.row() > 0)
        return QAbstractProxyModel::data(index, role);
    switch (role) {
    case Qt::FontRole: {
        QFont font;
        font.setItalic(true);
        return font;
    }
    // These roles stay empty so that a view does not take the text below for an icon, a size or a
    // colour. The remaining roles, custom ones of the source included, get the placeholder text.
    case Qt::DecorationRole:
    case Qt::SizeHintRole:
    case Qt::TextAlignmentRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::CheckStateRole:
        return QVariant();
    default:
        return m_dummyEntryText;
    }
}

Qt::ItemFlags ComboBoxProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Answered here because the base class asks the source, and row 0 has no source index.
    if (index.row() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(index);
}

void ComboBoxProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Cuts only the links to the trigger; the base class manages its own connections to the old
    // source.
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, m_resetTrigger, nullptr);
    beginResetModel();
    QAbstractProxyModel::setSourceModel(model);
    // Has to follow the base call, since the count is read through sourceModel(). A null source
    // gives 0 + 1 = 1 row.
    m_rowCount = currentSourceRowCount() + 1;
    endResetModel();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, m_resetTrigger,
            &DelayedSignalTrigger::restart);
    connect(model, &QAbstractItemModel::rowsRemoved, m_resetTrigger, &DelayedSignalTrigger::restart);
    connect(model, &QAbstractItemModel::rowsMoved, m_resetTrigger, &DelayedSignalTrigger::restart);
    connect(model, &QAbstractItemModel::modelReset, m_resetTrigger, &DelayedSignalTrigger::restart);
    // Changed values also end in a full reset, not in a dataChanged of the proxy.
    connect(model, &QAbstractItemModel::dataChanged, m_resetTrigger, &DelayedSignalTrigger::restart);
}

QModelIndex ComboBoxProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.row() == 0 || !sourceModel())
        return QModelIndex();
    // Proxy row 3 reads source row 2.
    return sourceModel()->index(proxyIndex.row() - 1, proxyIndex.column());
}

QModelIndex ComboBoxProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid())
        return QModelIndex();
    // A source row added since the last reset may lie beyond the count: with m_rowCount 4, source
    // row 3 becomes row 4 and yields an invalid index until reset() runs.
    return index(sourceIndex.row() + 1, sourceIndex.column());
}

void ComboBoxProxyModel::reset()
{
    beginResetModel();
    m_rowCount = currentSourceRowCount() + 1;
    endResetModel();
}

int ComboBoxProxyModel::currentSourceRowCount() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}
