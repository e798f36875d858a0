#pragma once

// What the tests of the viewer's pages share around the page: the viewer shown on a folder's page
// with a script of the test's run before the page's own, the file chooser answered from a list
// with its requests recorded, the URLs that the viewer opens recorded, and downloads into a
// folder of the test's own. A test class derives from it beside QObject.

#include "apphelper.h"
#include "chooserhook.h"
#include "pagefixture.h"
#include "reportviewer.h"
#include "shellreportfolders.h"
#include "urlrecorder.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QJsonValue>
#include <QList>
#include <QPushButton>
#include <QSignalSpy>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

class ViewerFixture
{
protected:
    // For initTestCase: the shell's report folders, the opened URLs and the downloads recorded, and
    // the chooser answered with the first of m_answers (an empty one, or none, cancels).
    void startViewerTests()
    {
        installShellReportFolders();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "openUrl");
        QWebEngineProfile::defaultProfile()->setDownloadPath(m_downloads.path());
        ChooserHook::setAnswerForTesting([this](const ChooserHook::Request &request) {
            m_requests.append(request);
            if (m_answers.isEmpty())
                return QStringList();
            const QString answer = m_answers.takeFirst();
            return answer.isEmpty() ? QStringList() : QStringList{answer};
        });
    }

    // For cleanupTestCase.
    void endViewerTests()
    {
        ChooserHook::setAnswerForTesting({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // For cleanup: the viewer closes.
    void closeViewer()
    {
        m_viewer.reset();
        m_view = nullptr;
    }

    // Shows a viewer in the mode (1 the report, 2 the word cloud) on the page of the folder at that
    // size, with `firstScript` run before the page's own scripts, and waits until the page has
    // loaded.
    void showViewer(const QString &page, const QString &folder, int mode,
                    const QString &firstScript, const QSize &size)
    {
        m_viewer = std::make_unique<ReportViewer>(page, folder, mode);
        m_view = m_viewer->findChild<QWebEngineView *>(QStringLiteral("webView"));
        QVERIFY(m_view);
        QWebEngineScript script;
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setSourceCode(firstScript);
        m_view->page()->scripts().insert(script);
        QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
        m_view->load(QUrl::fromLocalFile(page));
        m_viewer->resize(size);
        m_viewer->show();
        QVERIFY(loaded.wait(20000) || !loaded.isEmpty());
        QCOMPARE(loaded.last().first().toBool(), true);
    }

    QVariant evaluate(const QString &script) { return runPageScript(m_view, script); }
    QJsonValue evaluateJson(const QString &script) { return runPageFunction(m_view, script); }
    // Clicks the index-th element that the selector finds.
    void clickElement(const QString &selector, int index = 0)
    {
        clickPageElement(m_view, selector, index);
    }

    // Clicks the viewer's first save button with the path as the chooser's answer, and waits until
    // the viewer has opened the saved file's URL; the chooser asked with that caption.
    void saveThroughViewer(const QString &path, const QString &caption)
    {
        m_answers = QStringList{path};
        m_urls.urls.clear();
        QTest::mouseClick(m_viewer->findChild<QPushButton *>(QStringLiteral("savePDF")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_urls.urls.isEmpty(), 20000);
        QCOMPARE(m_requests.last().caption, caption);
        QCOMPARE(m_urls.urls.last(), QUrl::fromLocalFile(path));
    }

    // Copies the page's files from the resource folder into the folder and writes its data file
    // there; the folder, or empty when the folder is empty or a file could not be written.
    template<std::size_t Count>
    static QString fillPageFolder(const QString &folder, const QString &resources,
                                  const char *const (&files)[Count][2], const QByteArray &data)
    {
        if (folder.isEmpty() || !copyPageFiles(resources, files, folder))
            return QString();
        QFile out(folder + QStringLiteral("/data/js/data.js"));
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            return QString();
        return folder;
    }

    // Applies a change to the page's scope, as an option of the page would.
    static QString apply(const QString &change)
    {
        return QStringLiteral(
                   "var s = angular.element(document.body).scope(); s.$apply(function () { ")
               + change + QStringLiteral(" });");
    }

    AppHelper m_controller{nullptr, nullptr};
    UrlRecorder m_urls;
    std::unique_ptr<ReportViewer> m_viewer;
    QWebEngineView *m_view = nullptr;
    QList<ChooserHook::Request> m_requests;
    QStringList m_answers;
    QTemporaryDir m_downloads;
};
