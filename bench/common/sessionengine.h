#pragma once

#include "incubationcontroller.h"
#include "modelinstantiator.h"
#include "tpjfile.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>

namespace tessaro::bench {

// An engine for documents of the application hosted on their own: the session and an entity
// factory published as start-up publishes them, the undo manager and the controller only when
// given (null otherwise), and asynchronous loads run by the application's incubation controller.
class SessionEngine
{
public:
    explicit SessionEngine(TPJFile *session, QObject *undoManager = nullptr,
                           QObject *controller = nullptr)
    {
        m_engine.setIncubationController(&m_incubation);
        QQmlContext *context = m_engine.rootContext();
        context->setContextProperty(QStringLiteral("tpjFile"), session);
        context->setContextProperty(QStringLiteral("instantiator"), &m_instantiator);
        context->setContextProperty(QStringLiteral("undoManager"), undoManager);
        context->setContextProperty(QStringLiteral("appHelper"), controller);
    }
    SessionEngine(const SessionEngine &) = delete;
    SessionEngine &operator=(const SessionEngine &) = delete;

    QQmlEngine &engine() { return m_engine; }

private:
    ModelInstantiator m_instantiator;
    IncubationController m_incubation;
    QQmlEngine m_engine;
};

} // namespace tessaro::bench
