#pragma once

// What the motif view tests share: the QML types and the session on a seeded project of the real
// local service, a recording undo manager, and small helpers to find items and click them with
// real mouse events.

#include "highlight.h"
#include "modelinstantiator.h"
#include "qmlregistration.h"
#include "tpjfile.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QtTest>

// Stands in for "undoManager": records what the views hand it.
class UndoRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index MEMBER m_index CONSTANT)
    Q_PROPERTY(bool canUndo MEMBER m_false CONSTANT)
    Q_PROPERTY(bool canRedo MEMBER m_false CONSTANT)

public:
    Q_INVOKABLE void deleteMotif(int motifId) { deletedMotifs.append(motifId); }
    Q_INVOKABLE void addHighlight(const Highlight &highlight) { addedHighlights.append(highlight); }
    Q_INVOKABLE void duplicateMotif(int motifId) { Q_UNUSED(motifId) }
    Q_INVOKABLE void updateMotif(const QVariant &motif) { Q_UNUSED(motif) }

    QList<int> deletedMotifs;
    QList<Highlight> addedHighlights;

private:
    int m_index = 0;
    bool m_false = false;
};

// Registers the QML types and loads the host document into a new view whose "tpjFile" is the
// session; null when the document has errors.
inline QQuickView *hostView(const QString &host, QObject *undoManager, QObject *instantiator)
{
    registerQmlTypes();
    auto *view = new QQuickView;
    QQmlContext *context = view->rootContext();
    context->setContextProperty(QStringLiteral("tpjFile"), TPJFile::instance());
    context->setContextProperty(QStringLiteral("undoManager"), undoManager);
    context->setContextProperty(QStringLiteral("instantiator"), instantiator);
    view->setSource(QUrl::fromLocalFile(host));
    if (view->status() != QQuickView::Ready) {
        delete view;
        return nullptr;
    }
    return view;
}

// The item with that object name below root (depth first), or null.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The centre of the item in the window's coordinates.
inline QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Waits until the item has stopped moving in the window: its place and size the same over a few
// frames (the circles animate their place and scale after a layout change). False after 5 s.
inline bool waitUntilStill(const QQuickItem *item)
{
    QRectF last;
    int stillFor = 0;
    for (int i = 0; i < 250 && stillFor < 5; ++i) {
        const QRectF now = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        stillFor = now == last ? stillFor + 1 : 0;
        last = now;
        QTest::qWait(20);
    }
    return stillFor >= 5;
}

inline void clickAt(QQuickWindow *window, const QPoint &point,
                    Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseMove(window, point);
    QTest::mouseClick(window, button, Qt::NoModifier, point);
}

// Drags the host's text-drag stand-in (objectName "textDrag", hot spot at its (4, 4)) so that its
// hot spot reaches the point, and lets it go there, in small steps of real mouse moves.
inline void dragTextTo(QQuickWindow *window, QQuickItem *textDrag, const QPoint &target)
{
    const QPoint start = centreOf(textDrag);
    const QPoint hotSpot = textDrag->mapToScene(QPointF(4, 4)).toPoint();
    const QPoint end = target + (start - hotSpot);
    QTest::mouseMove(window, start);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    const int steps = 20;
    for (int step = 1; step <= steps; ++step) {
        QTest::mouseMove(window, start + (end - start) * step / steps);
        QTest::qWait(15);
    }
    // The last move again, so that the drop area has seen the drag at the point.
    QTest::mouseMove(window, end + QPoint(1, 0));
    QTest::qWait(30);
    QTest::mouseMove(window, end);
    QTest::qWait(50);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    QTest::qWait(50);
}

// Grabs the window and, when the shared display's test run names a folder, saves the picture.
inline QImage grabAndSave(QQuickWindow *window, const QString &name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        image.save(folder + QLatin1Char('/') + name);
    return image;
}
