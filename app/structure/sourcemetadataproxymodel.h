#pragma once

#include "baseproxymodel.h"
#include "sourcemetadata.h"

#include <QList>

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
    bool accepts(const SourceMetadata &link) const;

    SourceMetadataModel *m_links;
    int m_sourceId = 0;
    int m_keyId = 0;
    // The link model's rows while this proxy filters them all at once: each row is read from the
    // copy, without a lock or a variant per row.
    QList<SourceMetadata> m_filteredRows;
};
