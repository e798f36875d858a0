#include "sourcemetadataproxymodel.h"

#include "modelcontext.h"
#include "sourcemetadatamodel.h"

SourceMetadataProxyModel::SourceMetadataProxyModel(QObject *parent)
    : BaseProxyModel(parent)
    , m_links(ModelContext::current()->getSourceMetadataModel())
{
    setSortRole(static_cast<int>(SourceMetadataField::metadataId));
    sort(0, Qt::AscendingOrder);
    setSourceModel(m_links);
}

void SourceMetadataProxyModel::setSourceId(int sourceId)
{
    if (sourceId == m_sourceId)
        return;
    m_sourceId = sourceId;
    if (m_links)
        m_filteredRows = m_links->items();
    invalidateFilter();
    m_filteredRows.clear();
    emit sourceIdChanged();
}

void SourceMetadataProxyModel::setKeyId(int keyId)
{
    if (keyId == m_keyId)
        return;
    m_keyId = keyId;
    if (m_links)
        m_filteredRows = m_links->items();
    invalidate();
    m_filteredRows.clear();
    emit keyIdChanged();
}

bool SourceMetadataProxyModel::accepts(const SourceMetadata &link) const
{
    return link.sourceId() == m_sourceId && link.keyId() == m_keyId;
}

bool SourceMetadataProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    if (m_sourceId == 0 && m_keyId == 0)
        return true;
    if (sourceRow < m_filteredRows.size())
        return accepts(m_filteredRows.at(sourceRow));
    return m_links && accepts(m_links->get(sourceRow));
}
