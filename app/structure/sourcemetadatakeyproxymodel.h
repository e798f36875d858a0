#pragma once

#include "baseproxymodel.h"
#include "sourcemetadatakey.h"

class SourceMetadataKeyModel;

// The session's metadata keys for QML: in the key model's order until a sort type is chosen, then
// kept sorted by name or by id. It filters nothing.
class SourceMetadataKeyProxyModel : public BaseProxyModel
{
    Q_OBJECT
    Q_PROPERTY(SortType sortType READ sortType WRITE setSortType NOTIFY sortTypeChanged)

public:
    enum SortType {
        SortDefault = 0,
        SortAlphaNumericAscending = 1,
        SortAlphaNumericDescending = 2,
    };
    Q_ENUM(SortType)

    explicit SourceMetadataKeyProxyModel(QObject *parent = nullptr);

    SortType sortType() const { return m_sortType; }
    void setSortType(SortType type);

    // A visible key's name equals key exactly.
    Q_INVOKABLE bool hasKey(const QString &key) const;
    // The id of the last visible key whose name equals key exactly; -1 when none (or its id is
    // not 1 or more).
    Q_INVOKABLE int findKeyId(const QString &key) const;
    // The key with that id among all keys of the session, or the invalid key.
    Q_INVOKABLE SourceMetadataKey findKeyWithId(int keyId) const;
    // The sort types as maps of "name" and "value", for the order drop-down.
    Q_INVOKABLE QVariantList getSortTypesDropDown() const;

signals:
    void sortTypeChanged();

private:
    // The last visible row whose name equals key; -1 when none.
    int lastRowWithKey(const QString &key) const;

    SourceMetadataKeyModel *m_keys;
    SortType m_sortType = SortDefault;
};
