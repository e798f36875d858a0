#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QVariant>
#include <QVariantMap>

class DataHelper;
class QThreadPool;

// The part of every entity list model that does not depend on the entity type: the session's
// service client, the hooks on the project's open and close, the reload protocol (fetch, hand
// over through asyncDataFetched, install), the flag that says whether rows arrived since the
// last reset, and read access for QML. The rows live in the template IModelList.
class IModelListBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY modelUpdated)

public:
    IModelListBase(DataHelper &dataHelper, QObject *parent);

    // The number of rows.
    int count() const { return rowCount(QModelIndex()); }
    // The value of one role of a row, by role name; invalid outside the rows or for a name that
    // is not a role of this model.
    Q_INVOKABLE QVariant get(int index, const QByteArray &roleName) const;
    // Role name to value for one row; empty outside the rows.
    Q_INVOKABLE QVariantMap get(int index) const;

    virtual bool hasInitialDataSet() const { return m_initialDataSet; }
    virtual bool canReload() const { return true; }
    // Fetches every row and installs it before returning; nothing when canReload() says no.
    virtual void asyncReload();
    // Clears the initial-data flag.
    virtual void internalReset();
    virtual void onFileClosed() {}
    virtual void onFileOpened() {}
    // Runs the list query on the calling thread and emits asyncDataFetched with the rows.
    virtual void fetchAll() = 0;
    virtual void doAsyncReload();
    // Installs the rows that a value of asyncDataFetched carries.
    virtual void setDataFromVariant(const QVariant &data) = 0;
    // The session's one-thread pool.
    virtual QThreadPool *tp() const;

signals:
    void initialDataSet();
    void asyncDataFetched(const QVariant &data);
    // Any change of rows or of their values.
    void modelUpdated();
    void modelDeleted();

private slots:
    void onFileClosedInternal();
    void onFileOpenedInternal();
    void onAsyncDataFetched(const QVariant &data);

protected:
    DataHelper &m_dataHelper;
    bool m_initialDataSet = false;
};
