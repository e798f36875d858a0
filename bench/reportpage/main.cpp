// bench_reportpage: report.html with a data file of 1,000 sources and 5,000 quotes under the
// default options (50,000 quotes take about a minute per load, beyond the two minutes that a
// benchmark may run), from the start of the load until the first digest has rendered every quote
// and the page is laid out, against the page's own rendered DOM (saved once, scripts removed)
// loaded as a static file. One view, warmed by an untimed first load; medians of 3.

#include "benchsupport.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <string>

#include <unistd.h>

using namespace tessaro::bench;

namespace {

// The three counts fix the size of the page: 50 motifs of 100 quotes make 5,000 quotes, and
// quote() spreads them evenly over the 1,000 sources, five to a source. The checks in main() use
// the same product, so changing a count here moves the expected number with it.
constexpr int sourceCount = 1000;
constexpr int motifCount = 50;
constexpr int quotesPerMotif = 100;

// Pairs of a resource name and the folder, relative to the scratch folder, that receives it.
// report.html goes to the root and the rest below data. data.js is absent because main() writes it
// from dataFile().
const char *const bundleFiles[][2] = {
    {"angular.min.js", "data/js"},
    {"angular-sanitize.min.js", "data/js"},
    {"jquery.js", "data/js"},
    {"app.js", "data/js"},
    {"docx-bundle.js", "data/js"},
    {"bootstrap.min.js", "data/js"},
    {"bootstrap.min.css", "data/css"},
    {"report.css", "data/css"},
    {"report.html", "."},
    {"tessaro_logo.png", "data"},
};

// Builds one quote as a JSON object by plain concatenation. Nothing is escaped, which works
// because the inserted values are integers and the fixed text has no stray quotes or backslashes;
// keep that in mind when changing the wording. With withMotif false the object carries no motifId,
// and dataFile() puts the id on the enclosing group instead.
std::string quote(int motif, int index, bool withMotif)
{
    // Number the quotes through all motifs and wrap at the source count: motif 12, index 34 is
    // quote 1234 and belongs to source 234. The unwrapped number also serves as highlightId, so
    // ids stay unique from 0 to 4999.
    const int source = (motif * quotesPerMotif + index) % sourceCount;
    std::string text = "{\"answer\": \"Passage " + std::to_string(index)
                       + " of the <b>interview</b> about motif " + std::to_string(motif)
                       + "\", \"author\": \"Ann\", \"global_percentage\": 0.002, \"highlightId\": "
                       + std::to_string(motif * quotesPerMotif + index)
                       + ", \"source_percentage\": 0.5, \"sourceId\": " + std::to_string(source)
                       + ", \"start\": " + std::to_string(index)
                       + ", \"timestamp\": \"2026-02-01T10:00:00.000\"";
    if (withMotif)
        text += ", \"motifId\": " + std::to_string(motif);
    // The brace is added last so that the optional motifId can still be appended inside the
    // object.
    return text + "}";
}

// Writes the page's data as JavaScript global variables, not as one JSON document. The output
// depends on the constants alone, so repeated runs load the same bytes.
std::string dataFile()
{
    std::string text = "var generateHierarchyViews = 1\nvar generateOverlapViews = 1\n";
    text += "\nvar motifs = [";
    // The separator goes in front of an element, with no comma for element 0, so the array has no
    // trailing comma.
    for (int m = 0; m < motifCount; ++m)
        text += std::string(m ? ",\n" : "\n") + "{\"motifId\": " + std::to_string(m)
                + ", \"parentMotifId\": -1, \"title\": \"Motif " + std::to_string(m)
                + "\", \"description\": \"\", \"author\": \"Ann\", \"timestamp\": "
                  "\"2026-01-01T10:00:00.000\", \"color\": \"#0069b7\", \"textColor\": "
                  "\"#ffffff\"}";
    text += "]\n\nvar sources = [";
    // The metadata value cycles through v0 to v6, so source 9 gets v2. Its keyId 1 is the key
    // declared in metadataKeys below.
    for (int s = 0; s < sourceCount; ++s)
        text += std::string(s ? ",\n" : "\n") + "{\"sourceId\": " + std::to_string(s)
                + ", \"title\": \"Source " + std::to_string(s)
                + "\", \"author\": \"Ann\", \"timestamp\": \"2026-01-01T10:00:00.000\", "
                  "\"length\": 5000, \"highlightsCount\": 50, \"metadata\": [{\"keyId\": 1, "
                  "\"value\": \"v"
                + std::to_string(s % 7) + "\"}]}";
    text += "]\n\nvar criteria = []\n\nvar metadataKeys = [{\"keyId\": 1, \"key\": \"Group\", "
            "\"metadataOverview\": [{\"value\": \"v0\", \"keyFactor\": 1, \"valueFactor\": 1}]}]\n";
    text += "\nvar highlightsCoverageByAuthor = [{\"author\": \"Ann\", \"coverage\": 50, "
            "\"share\": 100, \"count\": 50000}]\n\nvar highlightsCoverageByMotif = []\n"
            "\nvar highlightsCoverageByMotifAndAuthor = []\n\nvar questions = [{\"questionId\": "
            "1, \"question\": \"Q\"}]\n\nvar motifsWithOverlaps = []\n\nvar motifsWithHierarchy "
            "= []\n";
    text += "\nvar textSortedByCode = [";
    // The quotes are grouped by motif here, with the motifId once per group, hence the false
    // passed to quote().
    for (int m = 0; m < motifCount; ++m) {
        text += std::string(m ? ",\n" : "\n") + "{\"motifId\": " + std::to_string(m)
                + ", \"quotes\": [";
        for (int q = 0; q < quotesPerMotif; ++q)
            text += std::string(q ? ",\n" : "\n") + quote(m, q, false);
        text += "]}";
    }
    // The lists without content are still declared: a script that reads one gets an empty array,
    // where an undeclared name would raise a reference error.
    text += "]\n\nvar textSortedBySource = []\n\nvar textSortedByQuestion = [{\"questionId\": 1, "
            "\"question\": \"Q\", \"quotes\": []}]\n\nvar textSortedByCodeSummary = []\n"
            "\nvar memosSortedBySource = []\n";
    text += "\nvar reportTimestamp = 1767225600000;\n\nvar reportAuthor = \"Ann\";\n"
            "\nvar reportFile = \"/home/ann/study.tpj\";\n";
    return text;
}

// Creates or replaces the file and reports false when it can't be opened or takes fewer bytes than
// given. The file closes on return, before a caller loads it into the view.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Loads `url` and waits until the page has loaded and been laid out; returns the time taken and
// the number of rendered quotes in `quotes`.
double timedLoad(QWebEngineView &view, const QUrl &url, int *quotes)
{
    QEventLoop loop;
    double elapsed = 0;
    // The clock starts before load() is called, so the figure covers navigation, parsing, script
    // work and layout.
    const Clock::time_point start = Clock::now();
    // The success flag is ignored. A failed load shows up as a wrong quote count, which main()
    // checks.
    const auto connection = QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool) {
        view.page()
            ->runJavaScript(QStringLiteral(
                                "document.body.offsetHeight >= 0 ? "
                                "document.querySelectorAll('#text-by-theme blockquote').length : 0"),
                            [&](const QVariant &count) {
                                // Reading offsetHeight in the script forces a pending layout to be
                                // done before the count returns, so this time includes it. It also
                                // includes the round trip to the page's process.
                                elapsed = millisecondsSince(start);
                                *quotes = count.toInt();
                                loop.quit();
                            });
    });
    view.load(url);
    // Bounds the wait at 110 seconds. The loop is the timer's context object, so a timer still
    // pending when this function returns is dropped with it.
    QTimer::singleShot(110000, &loop, &QEventLoop::quit);
    loop.exec();
    // The handler refers to this call's local variables, and the page outlives them. Left
    // connected, it would run again on the next load with dangling references.
    QObject::disconnect(connection);
    return elapsed;
}

// Turns the asynchronous script call into a blocking one: the nested loop delivers the callback,
// which stores the result and ends the loop. The result is converted to a string, so scripts
// passed here should return one.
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
    // The display has to exist before QApplication, whose xcb platform plugin connects to it in
    // the constructor.
    XvfbDisplay display;
    if (!display.isReady()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // Chromium, on which the web engine is built, refuses to start as root with its sandbox on. A
    // value that the caller has already set is kept.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    // This attribute takes effect only when set before the application object is constructed.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    return runInScratchFolder("reportpage", [](const std::filesystem::path &scratch) {
        const QString folder = QString::fromStdString(scratch.string());
        for (const auto &file : bundleFiles) {
            const QString target = folder + QLatin1Char('/') + QLatin1String(file[1]);
            // mkpath also succeeds for an existing folder, so files that share data/js can repeat
            // it.
            QDir().mkpath(target);
            // QFile::copy doesn't overwrite, so an existing target would fail here just like a
            // missing resource.
            if (!QFile::copy(QStringLiteral(":/report/") + QLatin1String(file[0]),
                             target + QLatin1Char('/') + QLatin1String(file[0])))
                throw std::runtime_error("the report bundle is missing");
        }
        if (!writeFile(folder + QStringLiteral("/data/js/data.js"),
                       QByteArray::fromStdString(dataFile())))
            throw std::runtime_error("cannot write data.js");

        QWebEngineView view;
        view.resize(1280, 760);
        view.show();
        const QUrl page = QUrl::fromLocalFile(folder + QStringLiteral("/report.html"));
        int quotes = 0;
        // The untimed load warms the view and also leaves the finished DOM in it, which the script
        // below clones. No other load may come in between.
        timedLoad(view, page, &quotes);
        if (quotes != motifCount * quotesPerMotif)
            throw std::runtime_error("the page rendered " + std::to_string(quotes) + " quotes");
        // The page's own DOM without its scripts, as a static page in the same folder.
        const QString html
            = evaluate(view,
                       QStringLiteral(
                           "(function () { var copy = document.documentElement.cloneNode(true);"
                           " Array.prototype.forEach.call(copy.querySelectorAll('script'),"
                           "  function (s) { s.parentNode.removeChild(s); });"
                           " return '<!DOCTYPE html>' + copy.outerHTML; })()"));
        // Saved next to report.html so that relative links to styles and images resolve the same
        // way. outerHTML leaves out the doctype, so the script puts it back; without it the static
        // page would be laid out in quirks mode.
        if (!writeFile(folder + QStringLiteral("/static.html"), html.toUtf8()))
            throw std::runtime_error("cannot write static.html");
        const QUrl staticPage = QUrl::fromLocalFile(folder + QStringLiteral("/static.html"));

        std::vector<double> ours;
        std::vector<double> theirs;
        // The two pages alternate in one view, so slow drift of the machine touches both sides
        // alike.
        for (int run = 0; run < 3; ++run) {
            ours.push_back(timedLoad(view, page, &quotes));
            if (quotes != motifCount * quotesPerMotif)
                throw std::runtime_error("the page rendered " + std::to_string(quotes));
            // The static page keeps the element ids, so the selector in timedLoad() finds the same
            // 5,000 quotes there.
            theirs.push_back(timedLoad(view, staticPage, &quotes));
            if (quotes != motifCount * quotesPerMotif)
                throw std::runtime_error("the static page holds " + std::to_string(quotes));
        }
        printComparison("report page", "same DOM as static HTML", ours, theirs);
        return 0;
    });
}
