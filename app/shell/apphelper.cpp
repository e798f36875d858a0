/*
 * Offers the interface a single object for desktop services, startup state and the online account.
 * Account and project calls go to the data helper of the session file, and most replies come back
 * as variant maps. Construction opens the synonyms database and records the clipboard state and
 * startup file; later changes are signalled only when the recorded value really differs. The
 * program folder, web site and manual address each have a process-wide override that takes
 * precedence while it is not empty.
 */
#include "apphelper.h"

#include "api.h"
#include "buildsettings.h"
#include "contrastcolor.h"
#include "datahelper.h"
#include "filemanipulationcommand.h"
#include "logcategories.h"
#include "message.h"
#include "tpjfile.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QTouchDevice>

namespace {

// Returns a reference to a function-local static, so the setter assigns through the same call that
// readers use. It is created on first use, and an empty string means no override.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

QString &webSiteOverride()
{
    static QString address;
    return address;
}

QString &manualUrlOverride()
{
    static QString address;
    return address;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

AppHelper::AppHelper(UndoManager *undoManager, TPJFile *file, QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_undoManager(undoManager)
    , m_eventLoop(new QEventLoop(this))
    , m_clipboard(QGuiApplication::clipboard())
{
    openSynonyms();
    installExportController();

    connect(m_clipboard, &QClipboard::changed, this, &AppHelper::clipboardDataChanged);
    // The starting state is recorded here so that the first clipboard change has something to
    // compare with.
    m_clipboardContainsText = !m_clipboard->text().isEmpty();

    // Assigned directly, without a signal; code that needs the startup file must read it once
    // after construction.
    m_userInvokedFile = startupFileFromArguments(QCoreApplication::arguments());

    if (m_file) {
        // Opening and closing both count upwards, so the counter tells that the project changed,
        // not whether one is open: an open followed by a close adds 2.
        connect(m_file, &TPJFile::fileOpened, this, [this] { ++m_projectChanges; });
        connect(m_file, &TPJFile::fileClosed, this, [this] { ++m_projectChanges; });
    }
}

void AppHelper::openSynonyms()
{
    // Connection names are shared by the whole process, and adding the same name again would
    // replace the existing connection, so a second helper leaves it alone.
    if (QSqlDatabase::contains(QStringLiteral("synonyms")))
        return;
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                      QStringLiteral("synonyms"));
    // The database sits beside the program folder, not in it: for a folder App/bin the path
    // resolves to App/Resources/synonyms.db.
    const QFileInfo file(programFolder() + QStringLiteral("/../Resources/synonyms.db"));
    if (file.exists() && file.isFile() && file.isReadable()) {
        database.setDatabaseName(file.absoluteFilePath());
        // Connection options take effect only if set before open. Read-only mode also keeps SQLite
        // from creating or changing the file.
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        database.open();
        return;
    }
    qCDebug(appHelper).noquote() << QStringLiteral("Failed to open synonyms db")
                                 << file.absoluteFilePath() << QStringLiteral("\n\texists:")
                                 << boolText(file.exists()) << QStringLiteral("\n\tisFile:")
                                 << boolText(file.isFile()) << QStringLiteral("\n\tisReadable:")
                                 << boolText(file.isReadable());
}

bool AppHelper::isTouchEnabledDevice() const
{
    const auto devices = QTouchDevice::devices();
    for (const QTouchDevice *device : devices) {
        // Touch pads are listed as touch devices too, so only the screen type counts.
        if (device->type() == QTouchDevice::TouchScreen)
            return true;
    }
    return false;
}

void AppHelper::setUserInvokedFile(const QString &path)
{
    if (path == m_userInvokedFile)
        return;
    m_userInvokedFile = path;
    emit userInvokedFileChanged();
}

QString AppHelper::startupFileFromArguments(const QStringList &arguments)
{
    // The first argument is the program itself; without this test, a start with no file would
    // examine the executable's own path.
    if (arguments.size() < 2)
        return QString();
    // Only the last argument is considered. It must be an existing, writable file, and the suffix
    // test ignores case, so "demo.TPJ" is accepted and "demo.tpj.bak" is not.
    const QFileInfo file(arguments.last());
    if (file.exists() && file.isFile() && file.isWritable()
        && file.suffix().toLower() == QLatin1String("tpj"))
        return file.absoluteFilePath();
    return QString();
}

QColor AppHelper::contrastFontColorStatic(const QColor &background)
{
    // The leading colons select the free function; without them the name would find the member of
    // this class, which itself calls this method.
    return ::contrastFontColor(background);
}

QString AppHelper::programFolder()
{
    const QString &folder = programFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void AppHelper::setProgramFolderForTesting(const QString &folder)
{
    // The constructor reads the program folder to locate the synonyms database, so an override
    // must be set before the helper is created to affect it.
    programFolderOverride() = folder;
}

int AppHelper::wsTimeout() const
{
    return API::WSTimeout;
}

QColor AppHelper::contrastFontColor(const QColor &background) const
{
    return contrastFontColorStatic(background);
}

QColor AppHelper::memoColor() const
{
    return QColor(255, 196, 67);
}

void AppHelper::dumpObject(const QVariant &o) const
{
    qDebug() << "dumpObject:" << o;
}

void AppHelper::setCurrentAuthor(const QString &author)
{
    // The author is set on the command class, not on this object, so it is not tied to one helper.
    FileManipulationCommand::setCurrentAuthor(author);
}

void AppHelper::setClipboardText(const QString &text)
{
    m_clipboard->setText(text);
}

void AppHelper::processEvents()
{
    // Slots and handlers can run inside this call, so the caller's state may have changed when it
    // returns.
    QCoreApplication::processEvents();
}

void AppHelper::clearUserInvokedFile()
{
    if (m_userInvokedFile.isEmpty())
        return;
    m_userInvokedFile.clear();
    emit userInvokedFileChanged();
}

QString AppHelper::applicationVersion() const
{
    return QCoreApplication::applicationVersion();
}

bool AppHelper::isDirectoryWritable(const QString &path) const
{
    const QFileInfo folder(path);
    return folder.isDir() && folder.isWritable();
}

QString AppHelper::aboutDialogContent() const
{
    // The text is read from the Qt resources built into the program. If it cannot be opened, the
    // dialog gets an empty string.
    QFile licences(QStringLiteral(":/other/licences.txt"));
    if (!licences.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(licences.readAll());
}

void AppHelper::clipboardDataChanged()
{
    const bool containsText = !m_clipboard->text().isEmpty();
    // The signal marks only a switch between text and no text. Replacing one copied text with
    // another emits nothing.
    if (containsText == m_clipboardContainsText)
        return;
    m_clipboardContainsText = containsText;
    emit clipboardContainsTextChanged();
}

QVariantMap AppHelper::login(const QString &email, const QString &password)
{
    Message result = m_file->dataHelper().login(email, password);
    // The tokens stay in the client: QML gets the account without them.
    QJsonObject account = result.data.value(QStringLiteral("account")).toObject();
    account.remove(QStringLiteral("access_token"));
    account.remove(QStringLiteral("refresh_token"));
    // The reply's data is replaced as a whole, so any field beside the account is dropped as well.
    // Without account fields left, the data stays empty.
    result.data = QJsonObject();
    if (!account.isEmpty())
        result.data.insert(QStringLiteral("account"), account);
    return result.toVariantMap(true);
}

QVariantMap AppHelper::projects()
{
    return m_file->dataHelper().projects().toVariantMap(true);
}

QVariantMap AppHelper::projectsShared()
{
    return m_file->dataHelper().projectsShared().toVariantMap(true);
}

QVariantMap AppHelper::createNewProject(const QString &title)
{
    return m_file->dataHelper().createNewProject(title).toVariantMap(true);
}

QVariantMap AppHelper::removeProject(const QString &uuid)
{
    return m_file->dataHelper().removeProject(uuid).toVariantMap(true);
}

QVariantMap AppHelper::uploadProject(const QString &path)
{
    // The path is converted as a local file. Parsed as a plain URL, "C:/a.tpj" would have "C"
    // taken for its scheme.
    return m_file->dataHelper().uploadProject(QUrl::fromLocalFile(path)).toVariantMap(true);
}

bool AppHelper::connectToServer(bool remote)
{
    return m_file->dataHelper().connectToServer(remote);
}

bool AppHelper::downloadProject(const QString &uuid, const QUrl &file)
{
    return m_file->dataHelper().downloadProject(uuid, file);
}

QString AppHelper::region() const
{
    return API::instance()->getCurrentRegion();
}

QString AppHelper::hostNotFoundErrorTr(const QString &host) const
{
    // The context and English text together form the translation key, so changing either one loses
    // the translation and shows the English text.
    return QCoreApplication::translate("QHttp", "Host %1 not found").arg(host);
}

void AppHelper::setWebSiteForTesting(const QString &address)
{
    webSiteOverride() = address;
}

void AppHelper::setManualUrlForTesting(const QString &address)
{
    manualUrlOverride() = address;
}

QUrl AppHelper::manualUrl() const
{
    const QString &address = manualUrlOverride();
    return QUrl(address.isEmpty() ? QStringLiteral(TESSARO_MANUAL_URL) : address);
}

// Opens a page below the site address and logs the given text if the desktop refuses. True means
// that the request was handed over, not that the page loaded.
bool AppHelper::openPage(const QString &path, const char *failure)
{
    const QString &site = webSiteOverride();
    const QString base = site.isEmpty() ? QStringLiteral(TESSARO_WEB_SITE) : site;
    // The parts are simply joined, so each path passed in begins with a slash and the base address
    // should not end with one.
    if (QDesktopServices::openUrl(QUrl(base + path)))
        return true;
    qDebug() << failure;
    return false;
}

void AppHelper::goToWebsite()
{
    // The result is dropped, so a failure shows up only in the log, whereas the account pages
    // return it.
    openPage(QStringLiteral("/support.html"), "Failed to open website url...");
}

bool AppHelper::manageAccount()
{
    return openPage(QStringLiteral("/account"), "Failed to open account page...");
}

bool AppHelper::manageProjects()
{
    return openPage(QStringLiteral("/account/projects"), "Failed to open project page...");
}

bool AppHelper::passwordReset()
{
    return openPage(QStringLiteral("/account/reset"), "Failed to open password reset page...");
}

bool AppHelper::openUrl(const QUrl &url)
{
    // Takes a complete address, so the web site override has no effect here, and a failure is
    // reported only by the return value.
    return QDesktopServices::openUrl(url);
}
