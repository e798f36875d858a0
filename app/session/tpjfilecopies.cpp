// New projects made from the open one: the local and the cloud copy that take its place, the
// structure and the sources copies that leave it open, and the time of its latest change.

#include "tpjfile.h"

#include "dataaccess.h"
#include "guithread.h"
#include "message.h"
#include "project.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace {

QJsonObject localProject(const QString &path)
{
    return QJsonObject{{QStringLiteral("name"), path}, {QStringLiteral("project_uuid"), QString()}};
}

QVariantList result(bool success, const QString &message = QString())
{
    return QVariantList{success, message};
}

} // namespace

bool TPJFile::saveAs(const QString &outputFile)
{
    assertOnGuiThread("TPJFile::saveAs");
    if (!isOpened())
        return false;
    QString target = outputFile;
    if (!target.toLower().endsWith(QLatin1String(".tpj")))
        target += QStringLiteral(".tpj");
    const QString current = m_dataHelper.projectName();
    if (QFileInfo(target) == QFileInfo(current)) {
        qDebug() << "Attempted to overwrite itself! Aborting 'save as' op.";
        return false;
    }
    qDebug() << "save as" << QFileInfo(target).absoluteFilePath() << "from"
             << QFileInfo(current).absoluteFilePath();
    // The service answers requests in order: once this one is answered, every earlier change of
    // the open project is in its file.
    getPreference(QStringLiteral("___db_version"), QVariant());
    if (!QFile::copy(current, target)) {
        qDebug() << "Failed to copy opened TPJ file to save as" << target;
        return false;
    }
    // The copy opens as the project did: with the same password, and with the open lock, which
    // the copy holds already when the original held it.
    const QByteArray passwordHash = m_passwordHash;
    const bool singleQuestion = m_singleQuestionMode;
    close();
    if (!openCopy(localProject(target), passwordHash, singleQuestion))
        return false;
    m_openLockHeld = savePreference(QStringLiteral("___db_open_lock"), true);
    return true;
}

QVariantList TPJFile::saveAsRemote(const QString &newName)
{
    assertOnGuiThread("TPJFile::saveAsRemote");
    if (!isOpened())
        return result(false, QStringLiteral("Original file is not open."));
    const Message copied = m_dataHelper.saveAsProject(newName);
    if (!copied.status)
        return result(false, copied.message);
    const QByteArray passwordHash = m_passwordHash;
    const bool singleQuestion = m_singleQuestionMode;
    close();
    if (!openCopy(copied.data.value(QLatin1String("project")).toObject(), passwordHash,
                  singleQuestion))
        return result(false, QStringLiteral("Unable to open new project."));
    return result(true);
}

QVariantList TPJFile::exportTPJStructure(const QString &outputFile)
{
    assertOnGuiThread("TPJFile::exportTPJStructure");
    return exportFilteredCopy(outputFile, true);
}

QVariantList TPJFile::exportTPJSources(const QString &outputFile)
{
    assertOnGuiThread("TPJFile::exportTPJSources");
    return exportFilteredCopy(outputFile, false);
}

QStringList TPJFile::copyTables(bool structure, bool singleQuestion)
{
    if (!structure)
        return QStringList{"preferences",
                           "sources",
                           "source_metadatas",
                           "source_metadata_keys",
                           "source_metadata_values",
                           "questions",
                           "question_answers"};
    QStringList tables{"preferences",          "groups",
                       "group_motifs",         "motifs",
                       "source_metadata_keys", "source_metadata_values"};
    if (singleQuestion)
        tables.append(QStringLiteral("questions"));
    return tables;
}

QVariantList TPJFile::exportFilteredCopy(const QString &outputFile, bool structure)
{
    // The document waits for every change sent before it (Project's fetch).
    const QSharedPointer<Project> project = getAsProject();
    if (!project->parseProject())
        return result(false, structure ? QStringLiteral("Unable to collect structure to export.")
                                       : QStringLiteral("Unable to collect sources to export."));
    // Both copies keep the password: the answers of a protected project are never written in
    // clear.
    const Message written = project->writeFilteredProject(localProject(outputFile), true,
                                                          copyTables(structure,
                                                                     m_singleQuestionMode));
    return written.status ? result(true) : result(false, written.message);
}

qlonglong TPJFile::getLastModification() const
{
    const auto failed = [] {
        qWarning() << "Could not execute query for last modification!";
        return qlonglong(-1);
    };
    if (!isOpened())
        return failed();
    const QJsonObject data = m_dataHelper.rawData(QStringLiteral(
        "{motifQueryList{timestamp} sourceQueryList{timestamp} highlightQueryList{timestamp} "
        "sourceMetadataQueryList{timestamp}}"));
    qlonglong latest = 0;
    for (const char *list :
         {"motifQueryList", "sourceQueryList", "highlightQueryList", "sourceMetadataQueryList"}) {
        const QJsonValue rows = data.value(QLatin1String(list));
        if (!rows.isArray())
            return failed();
        for (const QJsonValue &row : rows.toArray()) {
            const QDateTime time
                = QDateTime::fromString(row.toObject().value(QLatin1String("timestamp")).toString(),
                                        Qt::ISODate);
            if (time.isValid())
                latest = std::max(latest, time.toMSecsSinceEpoch());
        }
    }
    return latest;
}
