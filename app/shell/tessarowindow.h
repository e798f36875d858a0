#pragma once

#include <QQuickWindow>

class QTimer;

// The window type of the main QML window. It tells QML while the user is resizing it, so that
// the window's content is laid out once after a drag instead of at every step, and it lets QML
// refuse a close.
//
// Ctrl+Z and Ctrl+Y are the window's shortcuts wherever the keyboard focus is, except in a text
// being typed that has a step of its own to undo or redo: there the text undoes its typing. A
// text with nothing of its own to undo does not take the keys from the window's shortcuts.
class TessaroWindow : public QQuickWindow
{
    Q_OBJECT
    Q_PROPERTY(bool isResizing READ isResizing NOTIFY isResizingChanged)

public:
    explicit TessaroWindow(QWindow *parent = nullptr);

    // True from the first resize that the window system makes until 5 ms after the last one.
    bool isResizing() const { return m_isResizing; }

signals:
    void isResizingChanged();
    // The close event of closing() (a QQuickCloseEvent, whose class Qt keeps private); a handler
    // that sets close.accepted to false keeps the window open.
    void windowClosing(QObject *close);

public slots:
    void resizeTimerTimeout();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTimer *m_resizeTimer;
    bool m_isResizing = false;
};
