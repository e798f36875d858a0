#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QVariantList>

// The manual order of the canvas's auto-arranged circles: keeping an earlier arrangement when
// rows come and go, and the place a circle dropped at a point takes in it.
class MotifCanvasOrder : public QObject
{
    Q_OBJECT

public:
    explicit MotifCanvasOrder(QObject *parent = nullptr);

    // The remembered order without the ids that are gone (dropped from the end backwards), then
    // every id of the current order not yet in it, in the current order.
    Q_INVOKABLE static QList<int> keptOrder(const QList<int> &remembered, const QList<int> &current);

    // The index an item at ownIndex takes when dropped at (x, y) among the positions (maps with
    // "x" and "y", one per index): the nearest position (the first on ties), one less when x is
    // left of it, never below 0. -1 when the item keeps its place.
    Q_INVOKABLE static int rearrangedIndex(const QVariantList &positions, int ownIndex, qreal x,
                                           qreal y);
};
