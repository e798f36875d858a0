#pragma once

#include "baseproxymodel.h"

#include <QByteArray>
#include <QPointer>
#include <QVariant>
#include <QVariantList>

class SourceModel;

// The session's sources for QML, sorted in one of eight modes (by id, title, author or coded
// share, each ascending or descending) and filtered on the title.
class SourceProxyModel : public BaseProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int sortMode READ sortMode WRITE setSortMode NOTIFY sortModeChanged)
    Q_PROPERTY(
        int globalPercentageCoded READ globalPercentageCoded NOTIFY globalPercentageCodedChanged)

public:
    explicit SourceProxyModel(QObject *parent = nullptr);

    int count() const;
    int sortMode() const { return m_sortMode; }
    void setSortMode(int mode);
    // The role a mode sorts by; bit 0 of the mode is the direction.
    int getSortRole(int mode) const;
    int globalPercentageCoded() const;

    // The eight modes as key and label, in key order.
    Q_INVOKABLE QVariantList getSortModes() const;
    using BaseProxyModel::get;
    // The value of the named role in a proxy row; invalid for an unknown name or row.
    Q_INVOKABLE QVariant get(int index, const QByteArray &roleName) const;

signals:
    void countChanged();
    void sortModeChanged();
    void globalPercentageCodedChanged();

private:
    QPointer<SourceModel> m_sourceModel;
    int m_sortMode = 0;
};
