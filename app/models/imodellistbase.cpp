/*
 * Ties each list model to the session's open and close and to its own reload path: asyncReload
 * asks canReload, fetchAll runs the query, and asyncDataFetched brings the rows back to
 * setDataFromVariant. Inserts, removals, resets and value changes all end in modelUpdated, which
 * tells QML that count may have changed. The session is looked up once, at construction, so a
 * context installed later is not heard.
 */
#include "imodellistbase.h"

#include "guithread.h"
#include "modelcontext.h"
#include "rowmaps.h"

#include <QDebug>

IModelListBase::IModelListBase(DataHelper &dataHelper, QObject *parent)
    : QAbstractListModel(parent)
    , m_dataHelper(dataHelper)
{
    ModelContext *session = ModelContext::current();
    connect(session, &ModelContext::fileOpened, this, &IModelListBase::onFileOpenedInternal);
    connect(session, &ModelContext::fileClosed, this, &IModelListBase::onFileClosedInternal);
    connect(this, &IModelListBase::asyncDataFetched, this, &IModelListBase::onAsyncDataFetched);
    connect(this, &QAbstractItemModel::dataChanged, this, &IModelListBase::modelUpdated);
    connect(this, &QAbstractItemModel::modelReset, this, &IModelListBase::modelUpdated);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &IModelListBase::modelUpdated);
    connect(this, &QAbstractItemModel::rowsInserted, this, &IModelListBase::modelUpdated);
}

QVariant IModelListBase::get(int index, const QByteArray &roleName) const
{
    // The -1 is needed because key() would otherwise answer 0 for an unknown name, and 0 is
    // Qt::DisplayRole.
    const int role = roleNames().key(roleName, -1);
    if (role == -1)
        return QVariant();
    return data(this->index(index, 0), role);
}

QVariantMap IModelListBase::get(int index) const
{
    return rowAsMap(*this, index);
}

void IModelListBase::asyncReload()
{
    assertOnGuiThread("IModelListBase::asyncReload");
    if (!canReload())
        return;
    doAsyncReload();
}

void IModelListBase::internalReset()
{
    m_initialDataSet = false;
}

void IModelListBase::doAsyncReload()
{
    fetchAll();
}

QThreadPool *IModelListBase::tp() const
{
    return ModelContext::current()->singleWorkerPool();
}

void IModelListBase::onFileClosedInternal()
{
    // The hook runs first, so a subclass still sees the initial-data flag as it was before the
    // close.
    onFileClosed();
    internalReset();
}

void IModelListBase::onFileOpenedInternal()
{
    onFileOpened();
}

void IModelListBase::onAsyncDataFetched(const QVariant &data)
{
    qDebug() << "onAsyncDataFetched";
    setDataFromVariant(data);
}
