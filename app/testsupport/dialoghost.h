#pragma once

// The host of a dialog test on the real local service: the session, started under the test's own
// application name with the QML and model types registered, and the dialog's host document shown
// with the real undo manager and controller on that session.

#include "apphelper.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QCoreApplication>
#include <QQuickView>
#include <QString>

// What the host document sees of the application.
struct DialogHost
{
    UndoManager *undoManager = nullptr;
    AppHelper *appHelper = nullptr;
    QQuickView *view = nullptr;
};

// Names the test's settings, registers the QML and model types and starts the session.
inline void startDialogSession(const char *testName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QLatin1String(testName));
    registerQmlTypes();
    registerModelMetaTypes();
    TPJFile::instance()->init();
}

// The real undo manager and controller on the session, children of `owner`, and the host
// document in a shown view whose context carries them as "undoManager" and "appHelper", the
// session as "tpjFile", and the extra objects. The view is null when the document did not load
// or show.
inline DialogHost showDialogHost(const QString &document, QObject *owner,
                                 const QmlHostObjects &extra = {})
{
    TPJFile *session = TPJFile::instance();
    DialogHost host;
    host.undoManager = new UndoManager(session, owner);
    host.appHelper = new AppHelper(host.undoManager, session, owner);
    QmlHostObjects objects{{"tpjFile", session},
                           {"appHelper", host.appHelper},
                           {"undoManager", host.undoManager}};
    objects += extra;
    host.view = showQmlHost(document, objects);
    return host;
}

// Deletes the view and closes the session.
inline void closeDialogHost(DialogHost &host)
{
    delete host.view;
    host.view = nullptr;
    TPJFile::instance()->closeAndReset();
}
