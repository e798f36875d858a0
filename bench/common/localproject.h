#pragma once

#include "benchsupport.h"
#include "datahelper.h"

#include <QJsonObject>
#include <QString>

namespace tessaro::bench {

// Starts the local service for the client and opens the project file, with the client's log
// output dropped; false when either fails.
inline bool connectAndOpen(DataHelper &helper, const QString &path)
{
    bool opened = false;
    quietly([&] {
        opened = helper.connectToServer(false)
                 && helper.openProject(QJsonObject{{QStringLiteral("name"), path}});
    });
    return opened;
}

} // namespace tessaro::bench
