/*
 * Runs the window that shows a generated page from its folder and gets its contents out as print,
 * PDF, image, HTML or Word document. The web view's page object refuses navigation outside the
 * folder. Printing and PDF go through the web engine and finish later in callbacks; images and
 * documents come from scripts in the page and arrive as downloads, for which onDownloadRequested
 * asks for a name. Mode 2 turns the PDF button into an image button. The folder has to last as
 * long as the window, whose destructor removes it through ReportFolders.
 */
#include "reportviewer.h"

#include "chooserhook.h"
#include "reportfolders.h"
#include "ui_reportviewer.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <cstdio>

namespace {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A file name to save under, from the save dialog (or the chooser answer of a test); empty
// when cancelled.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    if (ChooserHook::isSet()) {
        const QStringList answer = ChooserHook::answer(
            {ChooserHook::Kind::SaveFile, caption, documentsFolder(), filter});
        return answer.isEmpty() ? QString() : answer.first();
    }
    return QFileDialog::getSaveFileName(parent, caption, documentsFolder(), filter);
}

QString askFolder(QWidget *parent, const QString &caption)
{
    if (ChooserHook::isSet()) {
        const QStringList answer = ChooserHook::answer(
            {ChooserHook::Kind::Folder, caption, documentsFolder(), {}});
        return answer.isEmpty() ? QString() : answer.first();
    }
    return QFileDialog::getExistingDirectory(parent, caption, documentsFolder(),
                                             QFileDialog::ShowDirsOnly);
}

// The page of the viewer, which goes nowhere outside the viewer's folder: a link in a quote does
// not load another page, local or remote, into the window that prints and saves.
class FolderPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // The canonical path is taken once, with symbolic links resolved, so the folder must exist by
    // now: for a missing one it is empty, and every navigation is then refused.
    FolderPage(const QString &folder, QObject *parent)
        : QWebEnginePage(parent)
        , m_folder(QFileInfo(folder).canonicalFilePath())
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (url.isLocalFile() && !m_folder.isEmpty()) {
            // Both sides are canonical, so ".." and symbolic links are resolved before the
            // comparison, and a file that does not exist gives an empty path and is refused. The
            // slash keeps siblings out: with "/tmp/report" as the folder, "/tmp/report2/a.html"
            // does not match.
            const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
            if (path.startsWith(m_folder + QLatin1Char('/')))
                return true;
        }
        qDebug() << "Navigation outside the report folder refused:" << url.toString();
        return false;
    }

private:
    QString m_folder;
};

// A missing or unreadable file counts as different, so filesToReplace lists an existing file that
// it cannot read. Sizes are compared first, which spares reading; then both files advance in steps
// of 65536 bytes, so large files need not fit into memory.
bool sameContents(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    while (!a.atEnd()) {
        if (a.read(1 << 16) != b.read(1 << 16))
            return false;
    }
    return true;
}

// The files (relative paths) that copying `folder` into `target` would replace although they
// hold something else and are no earlier report's: a target whose page file is the same as the
// folder's holds an earlier report, whose files are replaced.
QStringList filesToReplace(const QString &folder, const QString &target, const QString &pageName)
{
    const QDir from(folder);
    const QDir to(target);
    if (sameContents(from.filePath(pageName), to.filePath(pageName)))
        return {};
    QStringList replaced;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = from.relativeFilePath(path);
        const QFileInfo existing(to.filePath(relative));
        // Anything at the path that is not a file, such as a folder of that name, is listed as
        // well; files with equal contents are not, since copying over them changes nothing.
        if (existing.exists() && (!existing.isFile() || !sameContents(path, existing.filePath())))
            replaced.append(relative);
    }
    // QDirIterator promises no order; sorting makes the question to the user list the names the
    // same way each time.
    replaced.sort();
    return replaced;
}

void progress(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Writes the rendered PDF and opens it (or, failing that, its folder).
void writePdf(const QByteArray &bytes, const QString &fileName, QWidget *parent)
{
    // The web engine hands over an empty array when it could not produce the PDF; returning before
    // the open keeps an existing file from being truncated.
    if (bytes.isEmpty()) {
        progress(QStringLiteral("no data to write into the pdf file"));
        return;
    }
    progress(QStringLiteral("writing the pdf file ") + fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMessageBox::critical(parent, QObject::tr("Error"),
                              QObject::tr("Failed to save the output PDF. Make sure you have "
                                          "sufficient permissions to write in the directory."));
        return;
    }
    const qint64 written = file.write(bytes);
    file.close();
    progress(QString::number(written) + QStringLiteral(" bytes was written"));
    const QFileInfo saved(fileName);
    if (!saved.exists() || !saved.isReadable()) {
        QMessageBox::critical(parent, QObject::tr("Error"),
                              QObject::tr("Failed to save the output PDF."));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(saved.absoluteFilePath())))
        QDesktopServices::openUrl(QUrl::fromLocalFile(saved.absolutePath()));
}

} // namespace

ReportViewer::ReportViewer(const QString &pagePath, const QString &folder, int mode, QWidget *parent)
    : QDialog(parent)
    , m_form(new Ui_ReportViewer)
    , m_mode(mode)
    , m_pageUrl(QUrl::fromLocalFile(pagePath))
    , m_folder(folder)
{
    // setupUi connects slots such as on_print_clicked to the button named print by name, so
    // renaming a slot alone breaks the link without a compile error.
    m_form->setupUi(this);
    // The page reaches nothing outside its folder and opens no windows.
    m_form->webView->setPage(new FolderPage(folder, m_form->webView));
    // The settings belong to the page, so they are fetched after setPage and changed before the
    // load; taken earlier they would be those of the page just replaced.
    QWebEngineSettings *settings = m_form->webView->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    m_form->webView->load(m_pageUrl);
    if (m_mode == 2) {
        m_form->print->hide();
        m_form->saveDOCX->hide();
        m_form->savePDF->setText(QStringLiteral("Save PNG"));
    }
    connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested, this,
            &ReportViewer::onDownloadRequested);
}

// Defined here, where Ui_ReportViewer is complete, because unique_ptr needs the full type to
// delete the form. Without an installed ReportFolders the folder stays on disk.
ReportViewer::~ReportViewer()
{
    if (ReportFolders *folders = ReportFolders::instance())
        folders->deleteFolder(m_folder);
}

void ReportViewer::on_openInBrowser_clicked()
{
    QDesktopServices::openUrl(m_pageUrl);
}

// Clicking a download link from script makes the web engine emit downloadRequested, so the image
// is named and stored by onDownloadRequested. The page must have elements with the ids
// "downloader" and "canvas".
void ReportViewer::saveImage()
{
    m_form->webView->page()->runJavaScript(
        QStringLiteral("(function () {"
                       " var link = document.getElementById('downloader');"
                       " link.href = document.getElementById('canvas').toDataURL('image/png');"
                       " link.download = 'image.png';"
                       " link.click();"
                       "})();"));
}

void ReportViewer::on_print_clicked()
{
    // The printer lives on the heap because print only starts the job: the engine uses the printer
    // until the callback runs, which can be after this slot has returned.
    auto *printer = new QPrinter(QPrinter::ScreenResolution);
    m_printer = printer;
    QPrintDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        delete printer;
        m_printer = nullptr;
        return;
    }
    printer->setPageMargins(QMarginsF(10, 15, 10, 15), QPageLayout::Millimeter);
    QPointer<ReportViewer> viewer(this);
    // The callback deletes the printer in either case; when the window is gone, the QPointer reads
    // null and m_printer is not touched.
    m_form->webView->page()->print(printer, [viewer, printer](bool) {
        if (viewer && viewer->m_printer == printer)
            viewer->m_printer = nullptr;
        delete printer;
    });
}

void ReportViewer::on_savePDF_clicked()
{
    if (m_mode == 2) {
        saveImage();
        return;
    }
    QString fileName = askSaveFileName(this, tr("Save Report as PDF"), QStringLiteral("*.pdf"));
    if (fileName.isEmpty())
        return;
    // The comparison ignores case: "report" becomes "report.pdf", while "Report.PDF" stays as
    // typed.
    if (!fileName.toLower().endsWith(QLatin1String(".pdf")))
        fileName += QStringLiteral(".pdf");
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(15, 20, 15, 20), QPageLayout::Millimeter,
                             QMarginsF(0, 0, 0, 0));
    QPointer<ReportViewer> viewer(this);
    // The callback holds its own copy of the name and a QPointer, so a window closed meanwhile
    // gives writePdf a null parent instead of a dangling one.
    m_form->webView->page()
        ->printToPdf([fileName, viewer](
                         const QByteArray &bytes) { writePdf(bytes, fileName, viewer.data()); },
                     layout);
}

void ReportViewer::on_fullscreen_clicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void ReportViewer::on_saveHTML_clicked()
{
    const QString target = askFolder(this, tr("Select HTML Report Folder"));
    if (target.isEmpty())
        return;
    // The user's own files of the same names are replaced only when the user says so.
    const QStringList replaced = filesToReplace(m_folder, target,
                                                QFileInfo(m_pageUrl.toLocalFile()).fileName());
    if (!replaced.isEmpty()) {
        // The question shows ten names at most: of 13 files it lists 10 and adds "and 3 more".
        constexpr int listed = 10;
        QString names = QStringList(replaced.mid(0, listed)).join(QLatin1Char('\n'));
        if (replaced.size() > listed)
            names += QLatin1Char('\n') + tr("and %1 more").arg(replaced.size() - listed);
        QMessageBox question(QMessageBox::Question, tr("Replace Files"),
                             tr("The selected folder already holds files of the same names that "
                                "are not an earlier report's:\n\n%1\n\nReplace them?")
                                 .arg(names),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setObjectName(QStringLiteral("replaceFilesQuestion"));
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes)
            return;
    }
    ReportFolders *folders = ReportFolders::instance();
    // A copy that is not complete, like an absent ReportFolders, ends in the warning below; the
    // target opens only after a full copy.
    if (folders && folders->copyRecursively(m_folder, target)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
        return;
    }
    QMessageBox::warning(this, tr("Error"),
                         tr("It was not possible to save the HTML report in the selected folder."));
}

// generateDocx belongs to the page; a file it offers for download comes back through
// onDownloadRequested.
void ReportViewer::on_saveDOCX_clicked()
{
    m_form->webView->page()->runJavaScript(QStringLiteral("generateDocx();"));
}

// Names and accepts a download. The web engine cancels an item that no handler accepts, and
// directory and file name can be set only before accept, hence the order below.
void ReportViewer::onDownloadRequested(QWebEngineDownloadItem *download)
{
    QString caption;
    QString filter;
    // A report page can offer images as well as its document, so the end of the address decides
    // which dialog is shown; in the other mode an image is assumed.
    if (m_mode == 1) {
        if (download->url().toString().toLower().endsWith(QLatin1String("png"))) {
            caption = tr("Save image as PNG");
            filter = QStringLiteral("*.png");
        } else {
            caption = tr("Save Report as docx");
            filter = QStringLiteral("*.docx");
        }
    } else {
        caption = tr("Save WordCloud as PNG");
        filter = QStringLiteral("*.png");
    }
    const QString fileName = askSaveFileName(this, caption, filter);
    // A cancelled dialog cancels the download: no file is written under an empty name.
    if (fileName.isEmpty()) {
        download->cancel();
        return;
    }
    // The chosen path is split because the item takes folder and name apart: "/home/u/cloud.png"
    // becomes "/home/u" and "cloud.png".
    const QFileInfo target(fileName);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
    m_downloadItem = download;
    // Each download opens its own file, and only once it has been written whole.
    connect(download, &QWebEngineDownloadItem::finished, this,
            [this, download] { onDownloadFinished(download); });
}

void ReportViewer::onDownloadFinished(QWebEngineDownloadItem *download)
{
    // The finished signal also comes for cancelled and interrupted downloads, so the state decides
    // whether there is a complete file to open.
    if (download->state() != QWebEngineDownloadItem::DownloadCompleted)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(
        QDir(download->downloadDirectory()).filePath(download->downloadFileName())));
}

#include "reportviewer.moc"
