#pragma once

#include "qmlregistration.h"
#include "tpjfile.h"

#include <QCoreApplication>

// What the canvas's QML tests share before their documents load: the settings' identity, the
// module's types and the session whose motif model the proxies read.
inline void startCanvasQml()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_canvas"));
    registerQmlTypes();
    TPJFile::instance()->init();
}
