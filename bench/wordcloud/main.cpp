// Prints:
//   word count 10 MB: ours X ms, tr sort uniq Y ms, ratio R
//   first cloud: ours X ms, wordcloud2 alone Y ms, ratio R
//
// Medians of 3 on the xcb platform (an Xvfb of its own when DISPLAY is unset), with a generated
// project of 1,000 sources holding one answer of 10,000 characters each (10 MB of text), opened
// through the session on the real local service.
// Word count: ours is the word cloud's counter, which fetches every source's answers from the
// service, splits and counts them and writes the JSON; the reference splits the same texts, put
// in one file beforehand, with tr on the same characters, then sorts them bytewise on one thread
// and counts them with uniq.
// First cloud: ours loads the word-cloud page on the folder that the writer filled for a project
// of the same shape with answers of 300 characters (the 10 MB project's top count asks for fonts
// far larger than the canvas at the initial word size, which wordcloud2.js cannot draw), from
// the start of the load until wordcloud2.js reports the end of its drawing; the reference loads a
// bare page with the same data.js and wordcloud2.js that calls WordCloud with the same list and
// options. Both in one view, warmed by an untimed first load of each.

#include "benchsupport.h"
#include "projectgenerator.h"
#include "sessionbench.h"
#include "tpjfile.h"
#include "wordclouddatafile.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cstdio>
#include <vector>

#include <unistd.h>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 3;

int fail(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    return 1;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A page that ends the waiting loop when a drawing has stopped.
class CloudPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    QEventLoop *loop = nullptr;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        if (message == QLatin1String("wordcloudstop") && loop)
            loop->quit();
    }
};

// Loads `url` and waits for the end of the first drawing; the milliseconds taken, negative when
// no drawing ended within a minute.
double timedCloud(QWebEngineView &view, CloudPage &page, const QUrl &url)
{
    QEventLoop loop;
    page.loop = &loop;
    bool stopped = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(60000);
    const Clock::time_point start = Clock::now();
    view.load(url);
    loop.exec();
    const double elapsed = millisecondsSince(start);
    stopped = bound.isActive();
    page.loop = nullptr;
    return stopped ? elapsed : -1;
}

QString evaluate(QWebEngineView &view, const QString &script)
{
    QEventLoop loop;
    QString result;
    view.page()->runJavaScript(script, [&](const QVariant &value) {
        result = value.toString();
        loop.quit();
    });
    loop.exec();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    XvfbDisplay display;
    if (!display.isReady())
        return fail("no X display and no Xvfb");
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // The counter's progress lines go to the debug log, which the application discards.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QTemporaryDir dir(QStringLiteral("/tmp/tessaro-bench-wordcloud-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder");
    const QString path = dir.filePath(QStringLiteral("cloud.tpj"));
    ProjectSize size;
    size.sources = 1000;
    size.questions = 1;
    size.answerLength = 10000;
    size.codings = 100;
    size.memos = 10;
    size.motifs = 10;
    size.chatMessages = 0;
    generateProject(path.toStdString(), size);

    // The same texts in one file for the reference, read from the project file before it is opened: the generated
    // answers are plain text, their own plain text.
    QByteArray texts;
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {path, QStringLiteral("select answer from tbl_question_answer;")});
        if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
            return fail("cannot read the answers with sqlite3");
        texts = sqlite.readAllStandardOutput();
    }
    if (!openOnSession(path))
        return fail("cannot open the project");
    TPJFile *session = TPJFile::instance();

    if (texts.size() < 10000000)
        return fail("the project's texts are too short");
    const QString textFile = dir.filePath(QStringLiteral("texts.txt"));
    if (!writeFile(textFile, texts))
        return fail("cannot write the texts");
    const QString pipeline = QStringLiteral(
                                 "tr -s '.!?, :\"\\n\\r' '\\n\\n\\n\\n\\n\\n\\n\\n\\n' < '%1'"
                                 " | LC_ALL=C sort --parallel=1 | uniq -c > /dev/null")
                                 .arg(textFile);

    std::vector<double> ours, reference;
    QByteArray json;
    for (int run = 0; run < Runs; ++run) {
        Clock::time_point start = Clock::now();
        quietly([&] { json = _getWordCountBySourceJSON(session); });
        ours.push_back(millisecondsSince(start));
        start = Clock::now();
        QProcess shell;
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), pipeline});
        if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
            return fail("the reference pipeline failed");
        reference.push_back(millisecondsSince(start));
    }
    if (json.size() < 1000)
        return fail("the counter found no words");
    printComparison("word count 10 MB", "tr sort uniq", ours, reference);

    // The first cloud, on a project of the same shape with 1,000 answers of 300 characters: with
    // 10 MB the top count of about 100,000 asks wordcloud2.js for a font of 20,000 pixels at the
    // initial word size, which it cannot draw. The writer fills the folder; no viewer.
    const QString small = dir.filePath(QStringLiteral("small.tpj"));
    size.answerLength = 300;
    generateProject(small.toStdString(), size);
    bool opened = false;
    quietly([&] {
        opened = session->openProject(QJsonObject{{QStringLiteral("name"), small}}, false,
                                      QString(), false, true);
    });
    if (!opened)
        return fail("cannot open the small project");
    const QString folder = dir.filePath(QStringLiteral("cloud"));
    ReportWriterHost host;
    host.createPath = [](const QString &p) { return QDir().mkpath(p); };
    bool written = false;
    quietly([&] { written = writeWordCloudDataFile(session, folder, host); });
    if (!written)
        return fail("the word cloud was not written");

    QWebEngineView view;
    CloudPage page(QWebEngineProfile::defaultProfile(), &view);
    view.setPage(&page);
    QWebEngineScript recorder;
    recorder.setInjectionPoint(QWebEngineScript::DocumentCreation);
    recorder.setWorldId(QWebEngineScript::MainWorld);
    recorder.setSourceCode(QStringLiteral("document.addEventListener('wordcloudstop', function () {"
                                          " console.log('wordcloudstop'); }, true);"));
    page.scripts().insert(recorder);
    view.resize(1280, 800);
    view.show();
    const QUrl ourPage = QUrl::fromLocalFile(folder + QStringLiteral("/wordcloud.html"));
    if (timedCloud(view, page, ourPage) < 0)
        return fail("the page drew no cloud");
    // The bare page: the same data and library, the page's own list and options.
    const QString options = evaluate(view, QStringLiteral("JSON.stringify(wordCloudDrawOptions())"));
    if (options.isEmpty())
        return fail("the page gave no options");
    if (!writeFile(folder + QStringLiteral("/data/js/options.js"),
                   QByteArrayLiteral("var options = ") + options.toUtf8() + ";\n")
        || !writeFile(folder + QStringLiteral("/bare.html"),
                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                      "<script src=\"data/js/data.js\"></script>"
                      "<script src=\"data/js/wordcloud2.js\"></script>"
                      "<script src=\"data/js/options.js\"></script></head><body>"
                      "<canvas id=\"canvas\" width=\"800\" height=\"600\"></canvas>"
                      "<script>WordCloud(document.getElementById('canvas'), options);</script>"
                      "</body></html>"))
        return fail("cannot write the bare page");
    const QUrl barePage = QUrl::fromLocalFile(folder + QStringLiteral("/bare.html"));
    if (timedCloud(view, page, barePage) < 0)
        return fail("the bare page drew no cloud");
    std::vector<double> cloud, bare;
    for (int run = 0; run < Runs; ++run) {
        const double ourTime = timedCloud(view, page, ourPage);
        const double bareTime = timedCloud(view, page, barePage);
        if (ourTime < 0 || bareTime < 0)
            return fail("a cloud was not drawn");
        cloud.push_back(ourTime);
        bare.push_back(bareTime);
    }
    printComparison("first cloud", "wordcloud2 alone", cloud, bare);
    quietly([&] { session->closeAndReset(); });
    return 0;
}
