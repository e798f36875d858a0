#include "tessarowindow.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QQuickItem>
#include <QResizeEvent>
#include <QTimer>

namespace {

// Whether the focused item is a text being typed that can take the step back (or forward)
// itself: editable, with its own undo (or redo) step.
bool focusTextTakes(const QQuickItem *focus, const char *ability)
{
    if (!focus)
        return false;
    const QVariant readOnly = focus->property("readOnly");
    const QVariant able = focus->property(ability);
    return readOnly.isValid() && !readOnly.toBool() && able.isValid() && able.toBool();
}

} // namespace

TessaroWindow::TessaroWindow(QWindow *parent)
    : QQuickWindow(parent)
    , m_resizeTimer(new QTimer(this))
{
    setFlags(flags() | Qt::WindowFullscreenButtonHint);
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(5);
    connect(m_resizeTimer, &QTimer::timeout, this, &TessaroWindow::resizeTimerTimeout);
    // Qt keeps QQuickCloseEvent's declaration private, so neither a typed connection nor a cast
    // can name it here. The event derives from QObject alone (its address is that of its QObject
    // part), so a direct connection by method index hands the same pointer on.
    const QMetaObject *meta = metaObject();
    QMetaObject::connect(this, meta->indexOfSignal("closing(QQuickCloseEvent*)"), this,
                         meta->indexOfSignal("windowClosing(QObject*)"), Qt::DirectConnection);
}

void TessaroWindow::resizeTimerTimeout()
{
    if (!m_isResizing)
        return;
    m_isResizing = false;
    emit isResizingChanged();
}

bool TessaroWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->modifiers() | key->key());
        const bool undo = pressed == QKeySequence(Qt::CTRL | Qt::Key_Z);
        const bool redo = pressed == QKeySequence(Qt::CTRL | Qt::Key_Y);
        // Not handed to the focused item: the shortcut of the window runs.
        if ((undo && !focusTextTakes(activeFocusItem(), "canUndo"))
            || (redo && !focusTextTakes(activeFocusItem(), "canRedo"))) {
            event->ignore();
            return true;
        }
    }
    return QQuickWindow::event(event);
}

void TessaroWindow::resizeEvent(QResizeEvent *event)
{
    if (event->spontaneous()) {
        if (!m_isResizing) {
            m_isResizing = true;
            emit isResizingChanged();
        }
        m_resizeTimer->start();
    }
    QQuickWindow::resizeEvent(event);
}
