#pragma once

#include <QAbstractListModel>
#include <QVariant>
#include <QVariantList>

// A list of arbitrary values (numbers, texts, maps, entity values) for QML, shown through the
// one role "modelData". Assigning a whole new list notifies the fewest rows, so a view keeps its
// delegates for the rows that stay; with simplified item management every assignment resets.
class VariantListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString itemIdField READ itemIdField WRITE setItemIdField NOTIFY itemIdFieldChanged)
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(bool duplicatesAllowed READ duplicatesAllowed WRITE setDuplicatesAllowed NOTIFY
                   duplicatesAllowedChanged)
    Q_PROPERTY(bool dummy READ dummy WRITE setDummy NOTIFY dummyChanged)
    Q_PROPERTY(bool simplifiedItemManagement READ simplifiedItemManagement WRITE
                   setSimplifiedItemManagement NOTIFY simplifiedItemManagementChanged)

public:
    static constexpr int ModelDataRole = Qt::UserRole + 1;

    explicit VariantListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The row's value for the role "modelData"; an invalid value for every other role.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_items.size(); }
    QVariantList items() const { return m_items; }
    void setItems(const QVariantList &items);
    // Stored and notified only.
    QString itemIdField() const { return m_itemIdField; }
    void setItemIdField(const QString &itemIdField);
    // Stored and notified only: duplicates are always accepted.
    bool duplicatesAllowed() const { return m_duplicatesAllowed; }
    void setDuplicatesAllowed(bool duplicatesAllowed);
    bool dummy() const { return m_dummy; }
    void setDummy(bool dummy);
    bool simplifiedItemManagement() const { return m_simplifiedItemManagement; }
    void setSimplifiedItemManagement(bool simplifiedItemManagement);

    Q_INVOKABLE void toggleDummy();
    // Refreshes the first row equal to the item.
    Q_INVOKABLE void notifyItemChanged(const QVariant &item);
    Q_INVOKABLE void append(const QVariant &item);
    Q_INVOKABLE void append(const QVariantList &items);
    Q_INVOKABLE void insert(int i, const QVariant &item);
    Q_INVOKABLE void insert(int i, const QVariantList &items);
    Q_INVOKABLE void replace(int i, const QVariant &item);
    Q_INVOKABLE void move(int from, int to);
    Q_INVOKABLE void removeAt(int i, int count);
    Q_INVOKABLE void removeAt(int i);
    Q_INVOKABLE QVariant takeAt(int i);
    Q_INVOKABLE void clear();
    // Removes the first item equal to the value.
    Q_INVOKABLE bool remove(const QVariant &item);
    Q_INVOKABLE bool contains(const QVariant &item) const;
    // A negative start counts from the end.
    Q_INVOKABLE int indexOf(const QVariant &item, int from) const;
    Q_INVOKABLE int indexOf(const QVariant &item) const;
    // A negative start counts from the end, one past the end means the last row.
    Q_INVOKABLE int lastIndexOf(const QVariant &item, int from) const;
    Q_INVOKABLE int lastIndexOf(const QVariant &item) const;
    Q_INVOKABLE QVariant get(int i) const;

signals:
    void countChanged();
    void itemsChanged();
    void itemIdFieldChanged();
    void duplicatesAllowedChanged();
    void dummyChanged();
    void simplifiedItemManagementChanged();

private:
    void refreshRows(int first, int last);

    QVariantList m_items;
    QString m_itemIdField;
    bool m_duplicatesAllowed = false;
    bool m_dummy = false;
    bool m_simplifiedItemManagement = false;
};
