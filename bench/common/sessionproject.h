#pragma once

#include "benchsupport.h"
#include "tpjfile.h"

#include <QJsonObject>
#include <QString>

namespace tessaro::bench {

// The information that opens the project file as a local project.
inline QJsonObject localProjectInfo(const QString &path)
{
    return QJsonObject{{QStringLiteral("name"), path}, {QStringLiteral("project_uuid"), QString()}};
}

// Starts the session and opens the project file on it in the mode of structured questions, with
// the session's log output dropped; false when either fails.
inline bool openOnSession(const QString &path)
{
    TPJFile *session = TPJFile::instance();
    session->init();
    bool opened = false;
    quietly([&] {
        opened = session->dataHelper().connectToServer(false)
                 && session->openProject(QJsonObject{{QStringLiteral("name"), path}}, false,
                                         QString(), false, true);
    });
    return opened;
}

} // namespace tessaro::bench
