#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickWindow;
class TPJFile;

// Lets a screen show an opened project before the project's models load: while the gate has the
// session, the session's motif list and list models wait after an open, and the gate loads them
// once the window has shown a frame that began with the project open, or after a second when the
// window shows none (hidden or minimised). A session object that is not the application's session
// (a test's stand-in) leaves the gate idle.
class ModelLoadGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit ModelLoadGate(QObject *parent = nullptr);
    // Lets the session's models load as projects open again, and loads those that wait.
    ~ModelLoadGate() override;

    QObject *session() const;
    void setSession(QObject *session);
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

signals:
    void sessionChanged();
    void windowChanged();

private:
    void release();
    void onFileOpened();
    void onFrameSwapped();
    void load();

    QPointer<TPJFile> m_session;
    QPointer<QQuickWindow> m_window;
    QTimer m_fallback;
    bool m_frameBegun = false;
};
