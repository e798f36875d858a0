#pragma once

// What the motif model tests share: the session, with its models, on a generated project that has
// two sources with one answer each and no motifs, open on the real local service.

// Found beside this header for the tests that link no project testkit.
#include "../../testsupport/projectfixture.h"
#include "tpjfile.h"

#include <QJsonObject>
#include <QString>

// Generates the project at path, creates the session's models, opens the project and announces
// it as the session does; whether the project opened.
inline bool openMotiflessProject(const QString &path)
{
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 2;
    const QJsonObject project = generateTestProject(path, size);

    TPJFile *session = TPJFile::instance();
    session->init();
    if (!openTestProject(session->dataHelper(), project))
        return false;
    emit session->fileOpened();
    return true;
}

// Closes the project and the connection.
inline void closeProject()
{
    DataHelper &helper = TPJFile::instance()->dataHelper();
    helper.closeProject();
    helper.closeConnection();
}
