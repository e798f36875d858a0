// The controller's REFI-QDA export, and what the exports see of the controller.

#include "apphelper.h"

#include "buildsettings.h"
#include "chooserhook.h"
#include "exportcontroller.h"
#include "logcategories.h"
#include "qdpxexporter.h"
#include "tpjfile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The controller as the exports see it; the DOCX export of the sources is the controller's own.
class ControllerExports final : public QObject, public ExportController
{
public:
    ControllerExports(AppHelper *controller, TPJFile *session)
        : QObject(controller)
        , m_controller(controller)
        , m_session(session)
    {
        install(this);
    }
    ~ControllerExports() override
    {
        if (current() == this)
            install(nullptr);
    }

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
    new ControllerExports(this, m_file);
}

bool AppHelper::exportQDPX(QString path)
{
    path = localPath(path);
    if (!path.toLower().endsWith(QLatin1String(".qdpx")))
        path += QLatin1String(".qdpx");
    // An existing file is replaced only by a complete archive, so it is not removed here; one
    // that could not be removed is refused.
    const QFileInfo target(path);
    if (target.exists() && (target.isDir() || !QFileInfo(target.absolutePath()).isWritable())) {
        qCDebug(appHelper).noquote()
            << path + QLatin1String(" already exists and cannot be removed!");
        return false;
    }
    QDPXExporter exporter(ExportController::current());
    return exporter.exportQDPX(path);
}

QString AppHelper::chooseFileToSave(const QString &caption, const QString &filter) const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (ChooserHook::isSet())
        return ChooserHook::answer({ChooserHook::Kind::SaveFile, caption, documents, filter})
            .value(0);
    return QFileDialog::getSaveFileName(nullptr, caption, documents, filter);
}

QUrl AppHelper::qdaStandardUrl() const
{
    return QUrl(QStringLiteral(TESSARO_QDA_STANDARD_SITE));
}
