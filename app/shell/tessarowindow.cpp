#include "tessarowindow.h"

#include <QResizeEvent>
#include <QTimer>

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
