#pragma once

#include "baseproxymodel.h"
#include "sourcemetadatavalue.h"

class SourceMetadataValueModel;

// The session's metadata values for QML: those of one key (keyId 0 shows every key's, any other
// number that key's only), by ascending id or by text.
class SourceMetadataValueProxyModel : public BaseProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int keyId READ keyId WRITE setKeyId NOTIFY keyIdChanged)
    Q_PROPERTY(bool sortAlphabetically READ sortAlphabetically WRITE setSortAlphabetically NOTIFY
                   sortAlphabeticallyChanged)

public:
    explicit SourceMetadataValueProxyModel(QObject *parent = nullptr);

    int keyId() const { return m_keyId; }
    void setKeyId(int keyId);
    bool sortAlphabetically() const { return m_sortAlphabetically; }
    void setSortAlphabetically(bool alphabetically);

    // A visible value equals value (QVariant equality: texts exactly, letter case included).
    Q_INVOKABLE bool hasValue(const QVariant &value) const;
    // The value with that id among all values of the session, or the invalid value.
    Q_INVOKABLE SourceMetadataValue findValueWithId(int valueId) const;

signals:
    void keyIdChanged();
    void sortAlphabeticallyChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    SourceMetadataValueModel *m_values;
    int m_keyId = 0;
    bool m_sortAlphabetically = false;
};
