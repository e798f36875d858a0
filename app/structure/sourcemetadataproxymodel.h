#pragma once

#include "baseproxymodel.h"
#include "sourcemetadata.h"

#include <QList>

#include <utility>
#include <vector>

class SourceMetadataModel;

// The links of one source and one key for QML, by ascending link id. With both ids 0 it shows
// every link; with only one of them set it shows none.
class SourceMetadataProxyModel : public BaseProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)
    Q_PROPERTY(int keyId READ keyId WRITE setKeyId NOTIFY keyIdChanged)

public:
    explicit SourceMetadataProxyModel(QObject *parent = nullptr);

    int sourceId() const { return m_sourceId; }
    void setSourceId(int sourceId);
    int keyId() const { return m_keyId; }
    void setKeyId(int keyId);

signals:
    void sourceIdChanged();
    void keyIdChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool accepts(int sourceId, int keyId) const;
    void refreshRowKeys();

    SourceMetadataModel *m_links;
    int m_sourceId = 0;
    int m_keyId = 0;
    // The source and key id of every link row, read while this proxy filters them (all at once at
    // a switch to another source or key) from one contiguous array, without a lock, a variant or
    // a link's own storage per row. Kept from one switch to the next until the links change.
    std::vector<std::pair<int, int>> m_rowKeys;
    bool m_rowKeysCurrent = false;
};
