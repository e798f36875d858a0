#pragma once

#include <QAbstractProxyModel>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class DelayedSignalTrigger;

// A flat proxy that puts one placeholder row (a "none" entry or an action) in front of its
// source's rows for a drop-down list. Changes of the source are announced by one reset, 200 ms
// after the last change of a burst; until then the proxy keeps the row count of its last reset
// (rows the source no longer has read as empty), so views always see a consistent model.
class ComboBoxProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString dummyEntryText READ dummyEntryText WRITE setDummyEntryText NOTIFY
                   dummyEntryTextChanged)

public:
    explicit ComboBoxProxyModel(const QString &dummyEntryText, QObject *parent = nullptr);
    ~ComboBoxProxyModel() override;

    QString dummyEntryText() const { return m_dummyEntryText; }
    void setDummyEntryText(const QString &text);

    // Role name to value for one row; empty outside the rows.
    Q_INVOKABLE QVariantMap get(int index) const;
    // get() of every row, the placeholder first.
    Q_INVOKABLE QVariantList getAllItems() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setSourceModel(QAbstractItemModel *model) override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

public slots:
    // Announces every row afresh.
    void reset();

signals:
    void dummyEntryTextChanged();

private:
    int currentSourceRowCount() const;

    QString m_dummyEntryText;
    DelayedSignalTrigger *m_resetTrigger;
    // The rows as of the last reset, the placeholder included.
    int m_rowCount = 1;
};
