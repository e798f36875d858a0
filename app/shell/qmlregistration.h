#pragma once

#include <QString>
#include <QVector>

class QObject;
class QQmlContext;

// One row of the QML module "Tessaro": a type, the version that introduced it and, for a type
// that QML may not create, the reason it gives.
struct QmlTypeRow
{
    const char *name;
    int majorVersion;
    int minorVersion;
    // Empty for a creatable type.
    QString uncreatableReason;
    void (*registerType)(const QmlTypeRow &row);
};

// The rows of the module, in the order of registration.
const QVector<QmlTypeRow> &qmlTypeRows();

// Registers the module's types, in the order of qmlTypeRows().
void registerQmlTypes();

// Registers by name the meta-types that must exist before the application object.
void registerEarlyMetaTypes();
// Registers by name the model pointer types that travel through signals and QML.
void registerModelMetaTypes();

// The objects that the QML documents reach through context properties.
struct ContextObjects
{
    QObject *file;          // "tpjFile": the project session
    QObject *controller;    // "appHelper"
    QObject *undoManager;   // "undoManager"
    QObject *instantiator;  // "instantiator": the entity factory
    QObject *projectMerger; // "projectMerger"
};

// Sets the six context properties, in their order; the last, "idManager", is the process-wide
// id manager.
void publishContextObjects(QQmlContext *context, const ContextObjects &objects);
