#pragma once

#include <QAbstractListModel>
#include <QPointer>

// The first rows of a source model, shown gradually: 20 at first, then up to 100 more on each
// fetchMore(). Row i is the source's row i with all its roles. Rows that the source inserts
// among the shown ones, or right after them while fewer than 20 are shown, are shown too; rows
// that it removes leave this model as well.
class FetchMoreListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel *sourceModel READ sourceModel WRITE setSourceModel NOTIFY
                   sourceModelChanged)

public:
    static constexpr int FirstRows = 20;
    static constexpr int FetchRows = 100;

    explicit FetchMoreListModel(QObject *parent = nullptr);
    FetchMoreListModel(QAbstractItemModel *sourceModel, QObject *parent = nullptr);

    QAbstractItemModel *sourceModel() const { return m_source; }
    void setSourceModel(QAbstractItemModel *sourceModel);

    using QAbstractListModel::canFetchMore;
    using QAbstractListModel::fetchMore;
    Q_INVOKABLE bool canFetchMore() const;
    Q_INVOKABLE void fetchMore();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceModelChanged();

public slots:
    // The source was reset: show its first rows again.
    void reset();

private:
    void onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void onRowsInserted(const QModelIndex &parent);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QVector<int> &roles);

    QPointer<QAbstractItemModel> m_source;
    int m_shown = 0;
    // Rows announced as inserted or removed, until the source reports them done.
    int m_pendingInserted = 0;
    int m_pendingRemoved = 0;
};
