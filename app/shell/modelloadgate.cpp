#include "modelloadgate.h"

#include "tpjfile.h"

#include <QQuickWindow>

namespace {

// How long the models wait for a frame before they load all the same.
constexpr int FallbackMs = 1000;

} // namespace

ModelLoadGate::ModelLoadGate(QObject *parent)
    : QObject(parent)
{
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(FallbackMs);
    connect(&m_fallback, &QTimer::timeout, this, &ModelLoadGate::load);
}

ModelLoadGate::~ModelLoadGate()
{
    release();
}

QObject *ModelLoadGate::session() const
{
    return m_session;
}

void ModelLoadGate::setSession(QObject *session)
{
    auto *file = qobject_cast<TPJFile *>(session);
    if (file == m_session)
        return;
    release();
    m_session = file;
    if (m_session) {
        m_session->setModelsWaitForView(true);
        connect(m_session, &TPJFile::fileOpened, this, &ModelLoadGate::onFileOpened);
    }
    emit sessionChanged();
}

void ModelLoadGate::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        // Both come on the GUI thread: afterAnimating as a frame begins, frameSwapped (queued
        // from the render thread when there is one) once it is shown.
        connect(m_window, &QQuickWindow::afterAnimating, this, [this] { m_frameBegun = true; });
        connect(m_window, &QQuickWindow::frameSwapped, this, &ModelLoadGate::onFrameSwapped);
    }
    emit windowChanged();
}

void ModelLoadGate::release()
{
    m_fallback.stop();
    if (!m_session)
        return;
    disconnect(m_session, nullptr, this, nullptr);
    m_session->setModelsWaitForView(false);
}

void ModelLoadGate::onFileOpened()
{
    if (!m_session->modelsWaiting())
        return;
    m_frameBegun = false;
    m_fallback.start();
    if (m_window)
        m_window->update();
}

void ModelLoadGate::onFrameSwapped()
{
    // The load runs after the frame's own signal has been handled everywhere.
    if (m_frameBegun && m_session && m_session->modelsWaiting())
        QMetaObject::invokeMethod(this, &ModelLoadGate::load, Qt::QueuedConnection);
}

void ModelLoadGate::load()
{
    m_fallback.stop();
    if (m_session)
        m_session->loadModels();
}
