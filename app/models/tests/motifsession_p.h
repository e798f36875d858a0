#pragma once

// What the motif model tests share: the session, with its models, on a generated project that has
// two sources with one answer each and no motifs, open on the real local service.

#include "projectgenerator.h"
#include "tpjfile.h"

#include <QJsonObject>
#include <QString>

// Generates the project at path, creates the session's models, opens the project and announces
// it as the session does; whether the project opened.
inline bool openMotiflessProject(const QString &path)
{
    tessaro::bench::ProjectSize size;
    size.sources = 2;
    size.motifs = 0;
    size.codings = 0;
    size.memos = 0;
    size.answerLength = 200;
    size.metadataKeys = 0;
    size.groups = 0;
    size.chatMessages = 0;
    tessaro::bench::generateProject(path.toStdString(), size);

    TPJFile *session = TPJFile::instance();
    session->init();
    DataHelper &helper = session->dataHelper();
    if (!helper.connectToServer(false)
        || !helper.openProject(QJsonObject{{QStringLiteral("name"), path}}))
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
