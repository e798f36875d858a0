#pragma once

// Finding the items of a QML window by objectName and clicking them with the mouse, for the tests
// that drive QML with real events.

#include <QDir>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <functional>

// Every item under `root` that matches, in the order of the item tree (delegates are children
// there only). Hidden items, and everything under them, are passed over unless `hiddenToo`.
inline QList<QQuickItem *> itemsWhere(QQuickItem *root,
                                      const std::function<bool(QQuickItem *)> &matches,
                                      bool hiddenToo = false)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!hiddenToo && !child->isVisible())
            continue;
        if (matches(child))
            found.append(child);
        found.append(itemsWhere(child, matches, hiddenToo));
    }
    return found;
}

// Every shown item of that name under `root`.
inline QList<QQuickItem *> shownItems(QQuickItem *root, const QString &name)
{
    return itemsWhere(root, [&](QQuickItem *item) { return item->objectName() == name; });
}

// The first shown item of that name under `root`; null when there is none.
inline QQuickItem *findShownItem(QQuickItem *root, const QString &name)
{
    return shownItems(root, name).value(0);
}

// The first item of that name under `root`, shown or not; null when there is none.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    return itemsWhere(
               root, [&](QQuickItem *item) { return item->objectName() == name; }, true)
        .value(0);
}

// The item's centre in its window.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A click with the left button on the item's centre.
inline void clickCentre(QQuickWindow *window, QQuickItem *target)
{
    QVERIFY(target);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
}

// Saves the window's picture under that name into the screenshot folder, when the run names one.
inline void saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(window->grabWindow().save(QDir(folder).filePath(name)));
}
