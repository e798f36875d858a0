/*
 * Reloads the rows asynchronously on opening and empties them on closing.
 */
#include "chatmodel.h"

ChatModel::ChatModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
}

void ChatModel::onFileOpened()
{
    asyncReload();
}

void ChatModel::onFileClosed()
{
    setData({});
}
