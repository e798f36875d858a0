/*
 * Filters the session's link model down to one source and key and sorts the result by link id. A
 * switch of either id first brings a flat array of id pairs up to date and then has the filter run
 * again over it. A change in the link model marks the array stale, and from then on rows are
 * judged by reading the links directly until the next switch.
 */
#include "sourcemetadataproxymodel.h"

#include "modelcontext.h"
#include "sourcemetadatamodel.h"

SourceMetadataProxyModel::SourceMetadataProxyModel(QObject *parent)
    : BaseProxyModel(parent)
    , m_links(ModelContext::current()->getSourceMetadataModel())
{
    // Connected before the proxy's own handlers, which filter new and changed rows one by one: those
    // read the links themselves until the next switch reads the ids anew.
    if (m_links) {
        // The flag is only lowered here; the array is rebuilt at the next switch, so a burst of
        // changes costs no rebuilding.
        const auto stale = [this] { m_rowKeysCurrent = false; };
        connect(m_links, &QAbstractItemModel::rowsInserted, this, stale);
        connect(m_links, &QAbstractItemModel::rowsRemoved, this, stale);
        connect(m_links, &QAbstractItemModel::rowsMoved, this, stale);
        connect(m_links, &QAbstractItemModel::dataChanged, this, stale);
        connect(m_links, &QAbstractItemModel::modelReset, this, stale);
        connect(m_links, &QAbstractItemModel::layoutChanged, this, stale);
    }
    // Sort role and order are set before the source model is attached, so its rows are ordered by
    // id from the start.
    setSortRole(static_cast<int>(SourceMetadataField::metadataId));
    sort(0, Qt::AscendingOrder);
    setSourceModel(m_links);
}

void SourceMetadataProxyModel::setSourceId(int sourceId)
{
    if (sourceId == m_sourceId)
        return;
    m_sourceId = sourceId;
    // Must come before the filter runs again: filterAcceptsRow is const and cannot rebuild the
    // array itself.
    refreshRowKeys();
    invalidateFilter();
    emit sourceIdChanged();
}

void SourceMetadataProxyModel::setKeyId(int keyId)
{
    if (keyId == m_keyId)
        return;
    m_keyId = keyId;
    refreshRowKeys();
    invalidate();
    emit keyIdChanged();
}

void SourceMetadataProxyModel::refreshRowKeys()
{
    // Setting the source and then the key reads the links once, as the second call finds the array
    // still current.
    if (m_rowKeysCurrent || !m_links)
        return;
    const QList<SourceMetadata> rows = m_links->items();
    m_rowKeys.clear();
    m_rowKeys.reserve(size_t(rows.size()));
    for (const SourceMetadata &link : rows)
        m_rowKeys.emplace_back(link.sourceId(), link.keyId());
    m_rowKeysCurrent = true;
}

bool SourceMetadataProxyModel::accepts(int sourceId, int keyId) const
{
    return sourceId == m_sourceId && keyId == m_keyId;
}

bool SourceMetadataProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    if (m_sourceId == 0 && m_keyId == 0)
        return true;
    if (m_rowKeysCurrent && size_t(sourceRow) < m_rowKeys.size()) {
        const auto &[sourceId, keyId] = m_rowKeys[size_t(sourceRow)];
        return accepts(sourceId, keyId);
    }
    if (!m_links)
        return false;
    const SourceMetadata link = m_links->get(sourceRow);
    return accepts(link.sourceId(), link.keyId());
}
