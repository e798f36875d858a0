#pragma once

#include <QString>
#include <QVector>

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
