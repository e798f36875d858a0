// The controller's REFI-QDA export, and what the exports see of the controller.

#include "apphelper.h"

#include "buildsettings.h"
#include "chooserhook.h"
#include "datahelper.h"
#include "exportcontroller.h"
#include "logcategories.h"
#include "qdpxexporter.h"
#include "qdpximporter.h"
#include "tpjfile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>

namespace {

// The controller as the exports see it; the DOCX export of the sources is the controller's own.
class ControllerExports final : public QObject, public ExportController
{
public:
    // The controller is the QObject parent and deletes this object with itself, so the raw pointer
    // back to it stays valid.
    ControllerExports(AppHelper *controller, TPJFile *session)
        : QObject(controller)
        , m_controller(controller)
        , m_session(session)
    {
        // Registers the object as the current export controller, taking the place of any installed
        // earlier.
        install(this);
    }
    ~ControllerExports() override
    {
        // Clears the registration only while it still points here, so destroying an older
        // controller leaves one installed later in force.
        if (current() == this)
            install(nullptr);
    }

    // A null session given at construction falls back to the shared instance on each call.
    TPJFile *session() const override { return m_session ? m_session : TPJFile::instance(); }

    bool exportDocxWithSeparateSources(const QUrl &folder, bool open, bool useGuid,
                                       bool includeTitle) override
    {
        return m_controller->exportDocxWithSeparateSources(folder, open, useGuid, includeTitle);
    }

private:
    AppHelper *m_controller;
    TPJFile *m_session;
};

} // namespace

void AppHelper::installExportController()
{
    // The pointer needs no keeping: the constructor installs the object and the parent deletes it.
    new ControllerExports(this, m_file);
}

bool AppHelper::exportQDPX(QString path)
{
    path = localPath(path);
    // The test ignores case, so "Study.QDPX" keeps its name while "Study" becomes "Study.qdpx".
    if (!path.toLower().endsWith(QLatin1String(".qdpx")))
        path += QLatin1String(".qdpx");
    // An existing file is replaced only by a complete archive, so it is not removed here; one
    // that could not be removed is refused.
    const QFileInfo target(path);
    // Replacing a file by another needs write permission on its folder, not on the file, hence the
    // check of the parent path. A path that does not exist yet skips the check.
    if (target.exists() && (target.isDir() || !QFileInfo(target.absolutePath()).isWritable())) {
        qCDebug(appHelper).noquote()
            << path + QLatin1String(" already exists and cannot be removed!");
        return false;
    }
    QDPXExporter exporter(ExportController::current());
    return exporter.exportQDPX(path);
}

QVariantMap AppHelper::importQDPX(const QString &archivePath, const QJsonObject &projectInfo,
                                  const QString &author, int canvasWidth, int canvasHeight,
                                  const QString &password)
{
    // Each refusal after this point logs the path and hands the interface the same failed message
    // with code 400.
    const auto refused = [](const QString &path) {
        qCDebug(appHelper).noquote()
            << path + QLatin1String(" already exists and cannot be removed!");
        Message message;
        message.code = 400;
        message.status = false;
        message.message = QStringLiteral("Unable to overwrite project.");
        return message.toVariantMap(true);
    };
    const DataHelper &service = m_file->dataHelper();
    // A remote connection has no local target, so the checks and the replacement below are
    // skipped.
    const bool cloud = service.connection() && service.connection()->isRemote();
    QJsonObject info = projectInfo;
    QString target;
    // Stays empty unless an existing file is to be replaced; the steps after the import rely on
    // that.
    QString partial;
    if (!cloud) {
        target = localPath(projectInfo.value(QLatin1String("name")).toString());
        const QFileInfo existing(target);
        // exists() follows links and is false for a dangling one, so the link itself is asked for
        // too.
        if (existing.exists() || existing.isSymLink()) {
            // Both paths are made absolute before they are compared, so the project now open is
            // recognised even if one was given relative to the working directory.
            const bool openProject = service.isOpen()
                                     && QFileInfo(localPath(m_file->fileName())).absoluteFilePath()
                                            == existing.absoluteFilePath();
            if (existing.isDir() || openProject || !QFileInfo(existing.absolutePath()).isWritable())
                return refused(target);
            // The existing file stays until the new project is complete beside it.
            partial = existing.absolutePath() + QLatin1String("/.")
                      + QUuid::createUuid().toString(QUuid::Id128) + QLatin1String(".tpj");
            // The importer is given the temporary name, while target keeps the real one for the
            // rename.
            info.insert(QStringLiteral("name"), partial);
        }
    }
    QDPXImporter importer(author, canvasWidth, canvasHeight);
    Message result = importer.importQDPX(localPath(archivePath), info, password);
    if (!partial.isEmpty()) {
        // The temporary file lies in the target's folder, so the rename stays within one file
        // system and needs no copy. QFile::rename would refuse an existing target; std::rename
        // replaces it on POSIX systems. On failure the new file is discarded and the old one
        // stays.
        if (result.status
            && std::rename(QFile::encodeName(partial).constData(),
                           QFile::encodeName(target).constData())
                   != 0) {
            QFile::remove(partial);
            return refused(target);
        }
        // A failed import may leave a half-written file, which goes; the old project was never
        // touched.
        if (!result.status)
            QFile::remove(partial);
    }
    QVariantMap map = result.toVariantMap(true);
    // What the import left out, for the interface to tell.
    if (result.status)
        map.insert(QStringLiteral("notice"), importer.notice());
    return map;
}

QString AppHelper::chooseFileToSave(const QString &caption, const QString &filter) const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A set hook answers in place of the dialog. An answer without entries gives an empty string,
    // just as a cancelled dialog does.
    if (ChooserHook::isSet())
        return ChooserHook::answer({ChooserHook::Kind::SaveFile, caption, documents, filter})
            .value(0);
    return QFileDialog::getSaveFileName(nullptr, caption, documents, filter);
}

QUrl AppHelper::qdaStandardUrl() const
{
    // QStringLiteral works at compile time, so the build setting has to expand to a string
    // literal.
    return QUrl(QStringLiteral(TESSARO_QDA_STANDARD_SITE));
}
