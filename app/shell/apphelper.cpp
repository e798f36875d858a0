#include "apphelper.h"

#include "api.h"
#include "filemanipulationcommand.h"
#include "logcategories.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTouchDevice>

namespace {

QString &programFolderOverride()
{
    static QString folder;
    return folder;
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

    connect(m_clipboard, &QClipboard::changed, this, &AppHelper::clipboardDataChanged);
    m_clipboardContainsText = !m_clipboard->text().isEmpty();

    m_userInvokedFile = startupFileFromArguments(QCoreApplication::arguments());
}

void AppHelper::openSynonyms()
{
    if (QSqlDatabase::contains(QStringLiteral("synonyms")))
        return;
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                      QStringLiteral("synonyms"));
    const QFileInfo file(programFolder() + QStringLiteral("/../Resources/synonyms.db"));
    if (file.exists() && file.isFile() && file.isReadable()) {
        database.setDatabaseName(file.absoluteFilePath());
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
    if (arguments.size() < 2)
        return QString();
    const QFileInfo file(arguments.last());
    if (file.exists() && file.isFile() && file.isWritable()
        && file.suffix().toLower() == QLatin1String("tpj"))
        return file.absoluteFilePath();
    return QString();
}

QColor AppHelper::contrastFontColorStatic(const QColor &background)
{
    const double luminance = 1.0
                             - (0.299 * background.red() + 0.587 * background.green()
                                + 0.114 * background.blue())
                                   / 255.0;
    return luminance < 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QString AppHelper::programFolder()
{
    const QString &folder = programFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void AppHelper::setProgramFolderForTesting(const QString &folder)
{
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
    FileManipulationCommand::setCurrentAuthor(author);
}

void AppHelper::setClipboardText(const QString &text)
{
    m_clipboard->setText(text);
}

void AppHelper::processEvents()
{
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
    QFile licences(QStringLiteral(":/other/licences.txt"));
    if (!licences.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(licences.readAll());
}

void AppHelper::clipboardDataChanged()
{
    const bool containsText = !m_clipboard->text().isEmpty();
    if (containsText == m_clipboardContainsText)
        return;
    m_clipboardContainsText = containsText;
    emit clipboardContainsTextChanged();
}
