// The report viewer as the application shows it, on the shared display: loaded from its library
// once the application object exists (the program's start-up loads no web engine), it draws its
// page, and closing it removes the folder through the operations that the shell installed.

#include "apphelper.h"
#include "reportviewerloader.h"
#include "shellreportfolders.h"
#include "startup.h"
#include "support/guitest.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>

namespace {

bool webEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5WebEngineCore");
}

QDialog *shownViewer()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->inherits("ReportViewer") && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class ReportViewerLoaderTest : public QObject
{
    Q_OBJECT

private slots:
    void viewerLoadsOnFirstUseAndShowsThePage();
};

void ReportViewerLoaderTest::viewerLoadsOnFirstUseAndShowsThePage()
{
    QVERIFY(!webEngineLoaded());
    installShellReportFolders();
    const AppHelper controller(nullptr, nullptr);
    const QString folder = controller.createReportFolder();
    QVERIFY(QFileInfo(folder).isDir());
    const QString page = QDir(folder).filePath(QStringLiteral("report.html"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body style=\"background: #c03030\"><h1>Report</h1></body></html>");
    file.close();

    // The viewer runs its own event loop: a timer looks at its page until the page's colour shows
    // in the middle of the view, takes the picture and closes it.
    const QColor pageColour(0xc0, 0x30, 0x30);
    QColor seen;
    QTimer looker;
    looker.setInterval(200);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&looker, &QTimer::timeout, [&] {
        QDialog *viewer = shownViewer();
        if (!viewer)
            return;
        auto *view = viewer->findChild<QWidget *>(QStringLiteral("webView"));
        const QImage picture = view ? view->grab().toImage() : QImage();
        if (!picture.isNull())
            seen = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        if (seen == pageColour || clock.elapsed() > 30000) {
            looker.stop();
            viewer->grab().save(screenshotPath(QStringLiteral("report-viewer-loaded.png")));
            viewer->reject();
        }
    });
    looker.start();
    runReportViewer(page, folder, 1);

    QCOMPARE(seen, pageColour);
    QVERIFY(webEngineLoaded());
    QVERIFY(!QFileInfo::exists(folder));
}

int main(int argc, char *argv[])
{
    // As the program does before its application object exists.
    Startup::prepareProcess();
    QApplication application(argc, argv);
    ReportViewerLoaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportviewerloader.moc"
