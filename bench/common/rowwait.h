#pragma once

#include <QAbstractItemModel>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace tessaro::bench {

// Runs events until the model holds that many rows (checked at every insertion, removal and
// reset), at most boundMs milliseconds; whether it does.
inline bool waitForRowCount(QAbstractItemModel *model, int rows, int boundMs = 120000)
{
    QEventLoop loop;
    const auto check = [&] {
        if (model->rowCount() == rows)
            loop.quit();
    };
    const QMetaObject::Connection inserted
        = QObject::connect(model, &QAbstractItemModel::rowsInserted, &loop, check);
    const QMetaObject::Connection removed
        = QObject::connect(model, &QAbstractItemModel::rowsRemoved, &loop, check);
    const QMetaObject::Connection reset = QObject::connect(model, &QAbstractItemModel::modelReset,
                                                           &loop, check);
    if (model->rowCount() != rows) {
        QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(inserted);
    QObject::disconnect(removed);
    QObject::disconnect(reset);
    return model->rowCount() == rows;
}

} // namespace tessaro::bench
