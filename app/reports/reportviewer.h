#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <memory>

class QPrinter;
class QWebEngineDownloadItem;
class Ui_ReportViewer;

// The modal window that shows a report (mode 1) or word cloud (mode 2) folder's page and prints
// it, saves it as PDF or PNG, as HTML and as a Word document, and stores the page's downloads.
// Destroying the viewer removes the folder. The page never navigates outside the folder, and
// "Save HTML" asks before it replaces files that are not an earlier report's.
class ReportViewer : public QDialog
{
    Q_OBJECT

public:
    ReportViewer(const QString &pagePath, const QString &folder, int mode,
                 QWidget *parent = nullptr);
    ~ReportViewer() override;

private slots:
    void on_openInBrowser_clicked();
    void saveImage();
    void on_print_clicked();
    void on_savePDF_clicked();
    void on_fullscreen_clicked();
    void on_saveHTML_clicked();
    void on_saveDOCX_clicked();
    void onDownloadRequested(QWebEngineDownloadItem *download);
    void onDownloadFinished(QWebEngineDownloadItem *download);

private:
    std::unique_ptr<Ui_ReportViewer> m_form;
    int m_mode;
    QUrl m_pageUrl;
    QString m_folder;
    QPrinter *m_printer = nullptr;
    QWebEngineDownloadItem *m_downloadItem = nullptr;
};
