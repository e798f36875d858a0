/*
 * Works out the canvas order from its arguments alone, without state: one function merges a
 * remembered order with the current ids, the other turns a drop point into an index.
 */
#include "motifcanvasorder.h"

#include <QVariantMap>

#include <limits>

MotifCanvasOrder::MotifCanvasOrder(QObject *parent)
    : QObject(parent)
{
}

QList<int> MotifCanvasOrder::keptOrder(const QList<int> &remembered, const QList<int> &current)
{
    QList<int> order = remembered;
    // Backwards, so that a removal does not shift the entries still to be checked.
    for (int i = order.size() - 1; i >= 0; --i) {
        if (!current.contains(order.at(i)))
            order.removeAt(i);
    }
    for (int id : current) {
        if (!order.contains(id))
            order.append(id);
    }
    return order;
}

int MotifCanvasOrder::rearrangedIndex(const QVariantList &positions, int ownIndex, qreal x, qreal y)
{
    int closest = -1;
    qreal closestX = 0;
    qreal best = std::numeric_limits<qreal>::max();
    for (int i = 0; i < positions.size(); ++i) {
        const QVariantMap position = positions.at(i).toMap();
        const qreal px = position.value(QStringLiteral("x")).toReal();
        const qreal dx = px - x;
        const qreal dy = position.value(QStringLiteral("y")).toReal() - y;
        const qreal distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            closest = i;
            closestX = px;
        }
    }
    if (closest < 0 || closest == ownIndex)
        return -1;
    // With circles at x 0, 100 and 200 in one line, item 0 dropped at 190 gets index 1, and at 210
    // index 2.
    const int index = x < closestX ? closest - 1 : closest;
    return qMax(0, index);
}
