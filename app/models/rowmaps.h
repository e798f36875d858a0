#pragma once

#include <QVariantList>
#include <QVariantMap>

class QAbstractItemModel;

// How QML reads a flat model row by row: one map from role name (Latin-1) to value per row.

// The map of one row; empty outside the model's rows.
QVariantMap rowAsMap(const QAbstractItemModel &model, int row);
// rowAsMap() of every row, in row order.
QVariantList allRowsAsMaps(const QAbstractItemModel &model);
