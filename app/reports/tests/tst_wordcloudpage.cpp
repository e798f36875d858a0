// The word-cloud page in the report viewer's word-cloud mode, on the shared display: the word
// list and table, the stop words, the drawing options handed to wordcloud2.js (recorded by a
// wrapper around WordCloud), the empty cloud, and the viewer's PNG download.

#include "viewerfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// Each row names a file and the folder under the page folder it belongs in. makeFolder hands the
// rows to fillPageFolder with the data text, which is why no data file is listed here. The "." row
// puts wordcloud.html at the top of the folder, where openViewer looks for it, so that path and
// this row must change together.
const char *const pageFiles[][2] = {
    {"angular.min.js", "data/js"},     {"jquery.js", "data/js"},      {"app.js", "data/js"},
    {"bootstrap.min.js", "data/js"},   {"wordcloud2.js", "data/js"},  {"stopwords.js", "data/js"},
    {"bootstrap.min.css", "data/css"}, {"wordcloud.css", "data/css"}, {"wordcloud.html", "."},
    {"tessaro_logo.png", "data"},
};

// Three sources; the third has no counts. "Cat", "cat" and "cat;" of the first source, "The" and
// "the" stopped at the start.
const char *const kData
    = "var sources = [{\"sourceId\": 1, \"title\": \"One\"}, {\"sourceId\": 2, \"title\": \"Two\"},\n"
      "               {\"sourceId\": 3, \"title\": \"Three\"}];\n"
      "var wordCountBySource = [\n"
      "  {\"sourceId\": 1, \"wordCount\": [{\"count\": 3, \"word\": \"Cat\"}, {\"count\": 60, \"word\": \"The\"},\n"
      "    {\"count\": 100, \"word\": \"cat\"}, {\"count\": 5, \"word\": \"cat;\"}, {\"count\": 40, \"word\": \"dog\"},\n"
      "    {\"count\": 51, \"word\": \"fish\"}]},\n"
      "  {\"sourceId\": 2, \"wordCount\": [{\"count\": 20, \"word\": \"bird\"}, {\"count\": 10, \"word\": \"the\"}]}\n"
      "];\n"
      "var wordCloudTimestamp = 1700000000000;\n"
      "var wordCloudAuthor = \"ann\";\n"
      "var wordCloudFile = \"Cloud \\\"fixture\\\".tpj\";\n";

} // namespace

// Each test builds a page folder, opens it in a viewer and waits for the first drawing to end. A
// script injected ahead of the page's own scripts records each WordCloud call, the words drawn
// since the last call and the number of finished runs. A test then notes the call count, changes
// something through a click or the Angular scope, and waits for a later call to finish before it
// compares the recorded options, the scope's lists or the canvas.
class WordCloudPageTest : public QObject, private ViewerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void wordsAndTable();
    void stopWords();
    void drawingOptions();
    void initialWordSize_data();
    void initialWordSize();
    void sourcesChangeTheCloudOnly();
    void emptyCloud();
    void savePng();

private:
    // Without an argument the folder gets kData; tests that need another top count or no words
    // pass their own script text, which must define the same five variables.
    QString makeFolder(const QString &data = QString::fromUtf8(kData));
    void openViewer(const QString &folder);
    // The options of the last drawing and the words it drew, once a drawing after `calls`
    // earlier ones has stopped.
    QJsonObject waitForDrawing(int calls);
    int drawings();
    QStringList words(const QString &listExpression);
};

void WordCloudPageTest::initTestCase()
{
    startViewerTests();
}

void WordCloudPageTest::cleanupTestCase()
{
    endViewerTests();
}

// Qt Test runs this after each test function and each data row, failed ones included, so the rows
// of initialWordSize do not share a viewer.
void WordCloudPageTest::cleanup()
{
    closeViewer();
}

// The controller creates the folder, and openViewer checks the returned path for being empty
// before it builds the page's address from it.
QString WordCloudPageTest::makeFolder(const QString &data)
{
    return fillPageFolder(m_controller.createWordCloudFolder(), QStringLiteral(":/wordcloud/"),
                          pageFiles, data.toUtf8());
}

// The injected setter catches wordcloud2.js assigning window.WordCloud and keeps a wrapper in its
// place. The wrapper copies the options through JSON, so later changes to the object do not alter
// the record, while functions among the options are lost. It empties __drawn on each call, so that
// array holds the words of the latest run only. The library's own properties are copied onto the
// wrapper because the page sees the wrapper instead of the real function.
void WordCloudPageTest::openViewer(const QString &folder)
{
    QVERIFY(!folder.isEmpty());
    // The two listeners sit on the document in the capture phase, so they also see events sent to
    // the canvas that do not bubble.
    const QString page = folder + QStringLiteral("/wordcloud.html");
    // Errors, every WordCloud call's options and every drawn word, from the first script on.
    showViewer(
        page, folder, 2,
        errorRecorder()
            + QStringLiteral(
                "window.__calls = []; window.__drawn = []; window.__stops = 0;"
                "(function () { var wrapped;"
                " Object.defineProperty(window, 'WordCloud', { configurable: true,"
                "  get: function () { return wrapped; },"
                "  set: function (real) {"
                "   wrapped = function (element, options) {"
                "    window.__calls.push(JSON.parse(JSON.stringify(options))); window.__drawn = [];"
                "    return real.apply(this, arguments); };"
                "   Object.keys(real).forEach(function (k) { wrapped[k] = real[k]; }); } }); })();"
                "document.addEventListener('wordclouddrawn', function (e) {"
                " if (e.detail.drawn) window.__drawn.push(e.detail.item[0]); }, true);"
                "document.addEventListener('wordcloudstop', function () { window.__stops += 1; }, true);"),
        QSize(1280, 800));
    // A failed check inside showViewer returns from that helper only. Without this test the code
    // would go on to wait up to 20 seconds for a drawing on a page that may not have loaded.
    if (QTest::currentTestFailed())
        return;
    // The first drawing has run to its end.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate("window.__stops").toInt() >= 1, 20000);
}

// Take this count before the change under test. If it is taken afterwards, the new drawing may
// already be included and waitForDrawing would wait for one more that does not come.
int WordCloudPageTest::drawings()
{
    return evaluate(QStringLiteral("window.__calls.length")).toInt();
}

// Two waits follow each other: first for a call beyond the given count, then for that run to end.
// If either takes longer than 20 seconds, the result is an empty object without the "drawn" key.
QJsonObject WordCloudPageTest::waitForDrawing(int calls)
{
    if (!QTest::qWaitFor([&] { return drawings() > calls; }, 20000))
        return {};
    // The last run has stopped when the stops have caught up with the calls.
    if (!QTest::qWaitFor(
            [&] {
                // With three calls and two stops a run is still going and __drawn may be
                // incomplete. The test also holds when there are more stops than calls.
                return evaluate(QStringLiteral("window.__stops >= window.__calls.length")).toBool();
            },
            20000))
        return {};
    // Only the newest call is read, so when one change causes several drawings the caller gets the
    // options of the last.
    QJsonObject last = evaluateJson(
                           QStringLiteral("return window.__calls[window.__calls.length - 1];"))
                           .toObject();
    // The drawn words are added beside the recorded options. "list" is what the page asked for;
    // "drawn" is what the library managed to place, which can be less.
    last.insert(QStringLiteral("drawn"), evaluateJson(QStringLiteral("return window.__drawn;")));
    return last;
}

// Turns an array of [word, count] pairs into texts such as "cat=103" in the same order, so one
// comparison covers words, sums and sorting.
QStringList WordCloudPageTest::words(const QString &listExpression)
{
    return evaluate(QStringLiteral("(%1).map(function (p) { return p[0] + '=' + p[1]; })")
                        .arg(listExpression))
        .toStringList();
}

// The sums run over both sources and ignore case: "cat" is 3 + 100 = 103 and "the" is 60 + 10 =
// 70. The expected lists go from the highest count to the lowest.
void WordCloudPageTest::wordsAndTable()
{
    openViewer(makeFolder());
    const QString scope = QStringLiteral("angular.element(document.body).scope()");
    // "Cat" and "cat" are one entry, "cat;" another; "The" and "the" are stopped.
    QCOMPARE(words(scope + ".state.wordList"),
             QStringList({"cat=103", "fish=51", "dog=40", "bird=20", "cat;=5"}));
    // The table keeps the stopped words until told otherwise.
    QCOMPARE(words(scope + ".state.wordTable"),
             QStringList({"cat=103", "the=70", "fish=51", "dog=40", "bird=20", "cat;=5"}));
    // One table row for each of the six entries above, which shows that the page has rendered the
    // list and not just computed it.
    QCOMPARE(evaluate("document.querySelectorAll('#word-table tbody tr').length").toInt(), 6);
    clickElement(QStringLiteral("#panel-words .panel-heading"));
    clickElement(QStringLiteral("#opt-includeStopped"));
    // With the stopped words left out, the table equals the cloud's word list.
    QCOMPARE(words(scope + ".state.wordTable"),
             QStringList({"cat=103", "fish=51", "dog=40", "bird=20", "cat;=5"}));
    // The quotes are escaped in kData's script and must arrive on the page as plain characters.
    QCOMPARE(evaluate("document.querySelector('#wordcloud-file').textContent").toString(),
             QStringLiteral("Cloud \"fixture\".tpj"));
    // The page's offers to the viewer.
    const QJsonObject canvas
        = evaluateJson(
              "var c = document.getElementById('canvas'); var a = document.getElementById('downloader');"
              " return {w: c.width, h: c.height, download: a.hasAttribute('download'),"
              " href: a.getAttribute('href'), stopWords: stopWords.length,"
              " labels: Array.prototype.map.call(document.querySelectorAll('#opt-shape option'),"
              "  function (o) { return o.textContent.trim(); })};")
              .toObject();
    QCOMPARE(canvas.value("w").toInt(), 800);
    QCOMPARE(canvas.value("h").toInt(), 600);
    QVERIFY(canvas.value("download").toBool());
    // A missing attribute comes back as JSON null, which also reads as an empty string, so this
    // accepts both an absent and an empty href.
    QCOMPARE(canvas.value("href").toString(), QString());
    // The stopWords test expects the same number, so a change to the page's stop word list means
    // changing both.
    QCOMPARE(canvas.value("stopWords").toInt(), 46);
    QCOMPARE(canvas.value("labels").toArray(),
             QJsonArray({"Circle", "Diamond", "Star", "Triangle forward", "Triangle up-right"}));
    QCOMPARE(evaluate("window.__errors").toStringList(), QStringList());
    const QString shots = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(shots);
    // The clicks may have scrolled the panes; both go back to the top so that the picture starts
    // at the same place.
    evaluate("document.getElementById('report').scrollTop = 0;"
             " document.getElementById('options').scrollTop = 0;");
    // Gives the page time to repaint before the screen is grabbed.
    QTest::qWait(300);
    QVERIFY(m_viewer->screen()->grabWindow(m_viewer->winId()).save(shots + "/wordcloud-page.png"));
}

// The steps build on one another in a single viewer: "the" is freed and stopped again, "fish" is
// added, then all stop words are freed and stopped. Moving a step changes the lists expected after
// it.
void WordCloudPageTest::stopWords()
{
    openViewer(makeFolder());
    const QString scope = QStringLiteral("angular.element(document.body).scope()");
    const int stopCount = evaluate(scope + ".state.stopWords.length").toInt();
    QCOMPARE(stopCount, 46);
    // "Add" waits for text.
    QVERIFY(evaluate("document.getElementById('add-stop-word').disabled").toBool());
    // Untick "the": "The" and "the" join the cloud as one entry.
    const int theIndex = evaluate(scope
                                  + ".state.stopWords.map(function (e) { return e.word; })"
                                    ".indexOf('the')")
                             .toInt();
    // indexOf gives -1 for a missing word. The index then picks the checkbox, which relies on the
    // page showing the stop words in the order of state.stopWords.
    QVERIFY(theIndex >= 0);
    int calls = drawings();
    clickElement(QStringLiteral("#panel-stopwords .stop-word input"), theIndex);
    QJsonObject drawing = waitForDrawing(calls);
    QVERIFY(words(scope + ".state.wordList").contains("the=70"));
    QVERIFY(drawing.value("list").toArray().contains(QJsonArray({"the", 70})));

    // "THE" typed in capitals ticks the entry "the" and adds nothing.
    clickElement(QStringLiteral("#new-stop-word"));
    // The web view passes its focus to an inner widget that handles the input, so the keys go to
    // that widget and not to the view.
    QTest::keyClicks(m_view->focusProxy(), QStringLiteral("THE"));
    // The keys reach the page asynchronously, and the button is enabled only once the page has
    // taken in the text.
    QTest::qWait(200);
    QVERIFY(!evaluate("document.getElementById('add-stop-word').disabled").toBool());
    calls = drawings();
    clickElement(QStringLiteral("#add-stop-word"));
    drawing = waitForDrawing(calls);
    QCOMPARE(evaluate(scope + ".state.stopWords.length").toInt(), stopCount);
    QVERIFY(!words(scope + ".state.wordList").contains("the=70"));
    QVERIFY(!drawing.value("drawn").toArray().contains("the"));
    // The field keeps its text.
    QCOMPARE(evaluate("document.getElementById('new-stop-word').value").toString(),
             QStringLiteral("THE"));

    // A new word is stored in lower case, ticked, in code-unit order, and stops its word.
    evaluate(apply("s.state.newStopWord = 'Fish';"));
    calls = drawings();
    clickElement(QStringLiteral("#add-stop-word"));
    waitForDrawing(calls);
    const QStringList list
        = evaluate(scope + ".state.stopWords.map(function (e) { return e.word; })").toStringList();
    QCOMPARE(list.size(), stopCount + 1);
    QVERIFY(list.contains("fish"));
    QStringList sorted = list;
    // QString compares by UTF-16 code units, the same order as JavaScript's default sort, so the
    // two lists can be compared directly.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(list, sorted);
    QVERIFY(!words(scope + ".state.wordList").contains("fish=51"));

    // "Select All" unticked frees every stop word; ticked again stops them all.
    calls = drawings();
    clickElement(QStringLiteral("#opt-selectAll"));
    waitForDrawing(calls);
    // The six are cat, the, fish, dog, bird and "cat;", with "the" and the newly added "fish" back
    // among them.
    QCOMPARE(words(scope + ".state.wordList").size(), 6);
    calls = drawings();
    clickElement(QStringLiteral("#opt-selectAll"));
    waitForDrawing(calls);
    // "fish" is missing here although it began as an ordinary word: "Select All" covers added stop
    // words too.
    QCOMPARE(words(scope + ".state.wordList"),
             QStringList({"cat=103", "dog=40", "bird=20", "cat;=5"}));
    QCOMPARE(evaluate("window.__errors").toStringList(), QStringList());
}

// Checks how the settings turn into WordCloud options. The first wait returns at once, since
// openViewer has already seen that drawing finish.
void WordCloudPageTest::drawingOptions()
{
    openViewer(makeFolder());
    // The initial drawing: top count 103 gives the word size 20.
    QJsonObject drawing = waitForDrawing(0);
    // A word size up to 50 is divided by 50, so 20 gives a factor of 0.4, and a count of 103 asks
    // for a font of about 41 pixels.
    QCOMPARE(drawing.value("weightFactor").toDouble(), 20 / 50.0);
    QCOMPARE(drawing.value("gridSize").toInt(), 16);
    QCOMPARE(drawing.value("fontFamily").toString(), QStringLiteral("Lato, serif"));
    QCOMPARE(drawing.value("rotateRatio").toDouble(), 0.5);
    QCOMPARE(drawing.value("rotationSteps").toInt(), 2);
    QCOMPARE(drawing.value("backgroundColor").toString(), QStringLiteral("white"));
    QCOMPARE(drawing.value("color").toString(), QStringLiteral("random-dark"));
    QCOMPARE(drawing.value("shape").toString(), QStringLiteral("circle"));
    // The smallest font drawn is the factor times the threshold in percent times the top count.
    // With the initial threshold of 1 that is 0.4 * 0.01 * 103 = 0.412.
    QCOMPARE(drawing.value("minSize").toDouble(), 0.4 * 1 / 100 * 103);

    // Threshold 50: only counts above half the top are drawn (fish at 51 of 103 is not).
    int calls = drawings();
    evaluate(apply("s.settings.threshold = 50;"));
    drawing = waitForDrawing(calls);
    // The limit is now 20.6. "fish" would get 51 * 0.4 = 20.4 and falls just below it, while "cat"
    // gets 41.2.
    QCOMPARE(drawing.value("minSize").toDouble(), 0.4 * 50 / 100 * 103);
    QCOMPARE(drawing.value("drawn").toArray(), QJsonArray({"cat"}));
    // One small word from here on: at a factor of 50 the top count of 103 would ask for a font
    // of 5,150 pixels, which takes the drawing a long time.
    evaluate(apply("s.settings.threshold = 1; s.state.sources[0].included = false;"));

    // Up to 50 the factor is the size divided by 50; above that it is the size minus 50. So 50 and
    // 51 both give 1, 25 gives 0.5 and 100 gives 50. Each size differs from the one before it, the
    // first from the initial 20, so each step is a real change to wait for.
    const QList<QPair<int, double>> factors = {{50, 1.0}, {51, 1.0}, {100, 50.0}, {25, 0.5}};
    for (const auto &factor : factors) {
        calls = drawings();
        evaluate(apply(QStringLiteral("s.settings.wordSize = %1;").arg(factor.first)));
        drawing = waitForDrawing(calls);
        QCOMPARE(drawing.value("weightFactor").toDouble(), factor.second);
    }

    // Rotation and shape through the page's own controls.
    calls = drawings();
    clickElement(QStringLiteral("#opt-rotate"));
    drawing = waitForDrawing(calls);
    QCOMPARE(drawing.value("rotationSteps").toInt(), 8);
    calls = drawings();
    // Setting selectedIndex from a script sends no change event, so the event is sent by hand for
    // the page to notice. Index 2 is "Star" in the order of the labels.
    evaluate("var e = document.getElementById('opt-shape'); e.selectedIndex = 2;"
             " e.dispatchEvent(new Event('change'));");
    drawing = waitForDrawing(calls);
    QCOMPARE(drawing.value("shape").toString(), QStringLiteral("star"));
    QCOMPARE(evaluate("window.__errors").toStringList(), QStringList());
}

// The rows sit on both sides of the limits at 50 and 200. The change from 40 to 20 lies somewhere
// above 50 and at or below 103, as kData's top count of 103 already gives 20.
void WordCloudPageTest::initialWordSize_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("wordSize");
    QTest::newRow("49") << 49 << 60;
    QTest::newRow("50") << 50 << 40;
    QTest::newRow("199") << 199 << 20;
    QTest::newRow("200") << 200 << 10;
}

// The larger of the two counts alone decides the starting size; the second word's count of 2 stays
// below every row's top.
void WordCloudPageTest::initialWordSize()
{
    QFETCH(int, top);
    QFETCH(int, wordSize);
    openViewer(makeFolder(
        QStringLiteral("var sources = [{\"sourceId\": 5, \"title\": \"S\"}];"
                       "var wordCountBySource = [{\"sourceId\": 5, \"wordCount\": ["
                       "{\"count\": %1, \"word\": \"top\"}, {\"count\": 2, \"word\": \"low\"}]}];"
                       "var wordCloudTimestamp = 0; var wordCloudAuthor = \"\";"
                       " var wordCloudFile = \"f\";")
            .arg(top)));
    QCOMPARE(evaluate("angular.element(document.body).scope().settings.wordSize").toInt(), wordSize);
    // The control must show the same value as the scope, or the first touch of it would start from
    // another size.
    QCOMPARE(evaluate("document.getElementById('opt-wordSize').value").toString(),
             QString::number(wordSize));
}

// Unticking the first source leaves only "bird" in the cloud, because the second source's other
// word, "the", is stopped. The table still sums all sources, so it must stay as it was.
void WordCloudPageTest::sourcesChangeTheCloudOnly()
{
    openViewer(makeFolder());
    const QString scope = QStringLiteral("angular.element(document.body).scope()");
    const QStringList table = words(scope + ".state.wordTable");
    const int calls = drawings();
    clickElement(QStringLiteral("#panel-sources .source-option input"));
    const QJsonObject drawing = waitForDrawing(calls);
    QCOMPARE(drawing.value("list").toArray(), QJsonArray({QJsonArray({"bird", 20})}));
    QCOMPARE(words(scope + ".state.wordTable"), table);
}

void WordCloudPageTest::emptyCloud()
{
    openViewer(makeFolder());
    int calls = drawings();
    // No source ticked: a white canvas, and every control still works.
    evaluate(apply("s.state.sources.forEach(function (x) { x.included = false; });"));
    QJsonObject drawing = waitForDrawing(calls);
    QCOMPARE(drawing.value("list").toArray(), QJsonArray());
    // The loop reads all four bytes of each pixel, alpha included, so a transparent canvas does
    // not pass as white. The background has to be painted even when no word is.
    const QString white = QStringLiteral(
        "var c = document.getElementById('canvas'); var d = c.getContext('2d')"
        ".getImageData(0, 0, c.width, c.height).data;"
        " for (var i = 0; i < d.length; ++i) if (d[i] !== 255) return false; return true;");
    QVERIFY(evaluateJson(white).toBool());
    // Each change is waited for before the next call count is taken, so a drawing cannot be
    // credited to the wrong setting.
    for (const char *change : {"s.settings.wordSize = 80;", "s.settings.threshold = 70;",
                               "s.settings.rotate = true;", "s.settings.shape = 'diamond';"}) {
        calls = drawings();
        evaluate(apply(QLatin1String(change)));
        waitForDrawing(calls);
    }
    clickElement(QStringLiteral("#opt-selectAll"));
    QVERIFY(evaluateJson(white).toBool());
    QCOMPARE(evaluate("window.__errors").toStringList(), QStringList());

    // A project without words.
    m_viewer.reset();
    // cleanup runs only at the end of the test, so the first viewer is closed by hand before this
    // one opens. openViewer waits for a finished run here too, so the page must call WordCloud
    // even with an empty list.
    openViewer(makeFolder(
        QStringLiteral("var sources = []; var wordCountBySource = []; var wordCloudTimestamp = 0;"
                       " var wordCloudAuthor = \"\"; var wordCloudFile = \"empty\";")));
    calls = drawings();
    evaluate(apply("s.settings.threshold = 40;"));
    waitForDrawing(calls);
    QVERIFY(evaluateJson(white).toBool());
    QCOMPARE(evaluate("window.__errors").toStringList(), QStringList());
}

// Saves through the viewer and judges the file by its size and by how many pixels are not
// background.
void WordCloudPageTest::savePng()
{
    openViewer(makeFolder());
    const QString png = m_downloads.path() + QStringLiteral("/cloud.png");
    saveThroughViewer(png, QStringLiteral("Save WordCloud as PNG"));
    // The checks inside saveThroughViewer end only that helper; going on would read an image that
    // may not exist.
    if (QTest::currentTestFailed())
        return;
    const QImage image(png);
    // The picture has the canvas's own size, the one wordsAndTable checks, not the size at which
    // the window shows it.
    QCOMPARE(image.size(), QSize(800, 600));
    // The limit of 220 lies between white, with a grey value of 255, and the palest word colour:
    // pure yellow gives (11 * 255 + 16 * 255) / 32 = 215.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The words' random dark colours reach a lightness of one half, yellow among them.
            if (qGray(image.pixel(x, y)) < 220)
                ++dark;
        }
    }
    // The image has 480,000 pixels, so 500 asks only for some visible text, since the random
    // layout and colours change the number from run to run. A failure prints the count.
    QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
    const QString shots = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(shots);
    // QFile::copy does not overwrite, so a picture left by an earlier run would make the copy
    // fail.
    QFile::remove(shots + "/wordcloud-saved.png");
    QVERIFY(QFile::copy(png, shots + "/wordcloud-saved.png"));
    // Closing the viewer removes its folder.
    const QString folder
        = QFileInfo(m_viewer->findChild<QWebEngineView *>()->url().toLocalFile()).absolutePath();
    // The folder's path is taken from the view's address first, because the view is gone once the
    // viewer is destroyed.
    m_viewer.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

// runPageTest stands in for QTEST_MAIN, and its result becomes the exit code of the process.
int main(int argc, char *argv[])
{
    return runPageTest<WordCloudPageTest>(argc, argv);
}

#include "tst_wordcloudpage.moc"
