#pragma once

#include "apphelper.h"
#include "modelinstantiator.h"
#include "projectmerger.h"
#include "qmlregistration.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QQmlEngine>

namespace tessaro::bench {

// What start-up publishes to the main window's engine: the session, the controller, the undo
// manager, the entity factory and the project merger, with the QML types registered and the
// session started.
class ShellObjects
{
public:
    ShellObjects() = default;
    ShellObjects(const ShellObjects &) = delete;
    ShellObjects &operator=(const ShellObjects &) = delete;

    // Sets the engine's context properties to these objects.
    void publishTo(QQmlEngine &engine)
    {
        publishContextObjects(engine.rootContext(),
                              {m_file, &m_controller, &m_undoManager, &m_instantiator, &m_merger});
    }

    TPJFile *file() const { return m_file; }
    ProjectMerger &merger() { return m_merger; }

private:
    // The session, once the QML types are registered and it is started.
    static TPJFile *startedSession()
    {
        registerQmlTypes();
        TPJFile *file = TPJFile::instance();
        file->init();
        return file;
    }

    TPJFile *m_file = startedSession();
    UndoManager m_undoManager{m_file};
    AppHelper m_controller{&m_undoManager, m_file};
    ModelInstantiator m_instantiator;
    ProjectMerger m_merger;
};

} // namespace tessaro::bench
