#pragma once

// What the tests of the viewer's pages share: a folder holding a page's files, scripts run in the
// page and clicks on its elements.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <iterator>

#include <unistd.h>

// Copies the page's files, each {name, folder below `folder`}, from the resource folder
// (":/report/", ":/wordcloud/") into their places; false when a copy fails.
template<std::size_t Count>
bool copyPageFiles(const QString &resources, const char *const (&files)[Count][2],
                   const QString &folder)
{
    for (const auto &file : files) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(file[1]);
        QDir().mkpath(target);
        if (!QFile::copy(resources + QLatin1String(file[0]),
                         target + QLatin1Char('/') + QLatin1String(file[0])))
            return false;
    }
    return true;
}

// The script that collects the page's errors and console errors in window.__errors, to be run
// before the page's own.
inline QString errorRecorder()
{
    return QStringLiteral(
        "window.__errors = [];"
        "window.addEventListener('error', function (e) { window.__errors.push(String(e.message)); });"
        "(function () { var error = console.error; console.error = function () {"
        " window.__errors.push(Array.prototype.join.call(arguments, ' '));"
        " return error.apply(console, arguments); }; })();");
}

// The value of the script run in the view's page, once it has answered (at most ten seconds).
inline QVariant runPageScript(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done; }, 10000))
        qWarning("a page script did not answer");
    return result;
}

// What the body of a function returns in the view's page, as JSON.
inline QJsonValue runPageFunction(QWebEngineView *view, const QString &body)
{
    const QString text = runPageScript(view, QStringLiteral("JSON.stringify((function () { ") + body
                                                 + QStringLiteral(" })())"))
                             .toString();
    return QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8()).array().at(0);
}

// Scrolls the index-th element that the selector finds into view and clicks its centre.
inline void clickPageElement(QWebEngineView *view, const QString &selector, int index = 0)
{
    const QJsonObject box
        = runPageFunction(view, QStringLiteral(
                                    "var e = document.querySelectorAll('%1')[%2];"
                                    " e.scrollIntoView({block: 'center'});"
                                    " var r = e.getBoundingClientRect();"
                                    " return {x: r.left + r.width / 2, y: r.top + r.height / 2};")
                                    .arg(selector)
                                    .arg(index))
              .toObject();
    QWidget *target = view->focusProxy();
    QVERIFY(target);
    // The scrolled page reaches the screen before the click.
    QTest::qWait(300);
    QTest::mouseClick(target, Qt::LeftButton, {},
                      QPoint(int(box.value(QStringLiteral("x")).toDouble()),
                             int(box.value(QStringLiteral("y")).toDouble())));
    QTest::qWait(100);
}

// Runs the test object of a page in the viewer under an application as the viewer needs it:
// shared OpenGL contexts, and the web engine's sandbox off when the test runs as root.
template<typename Test>
int runPageTest(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
