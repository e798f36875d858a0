// The report page in the report viewer, on the shared display: the page's sections, options and
// sorts read from its DOM, and the viewer's PDF, HTML and Word copies, downloads and folder.

#include "viewerfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// Each pair is a file of the bundle and the folder below the report folder where it goes, "."
// being the top. data.js is not listed because makeReportFolder builds its content from the
// fixture.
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

// A folder beside the build's programs, where the saved reports are left for a person to look
// at; the folders a test saves into are emptied first. The run stops unless its environment names
// the build's programs folder, so that it never empties folders next to wherever it was started.
QString outputFolder(const char *name)
{
    // An unset variable gives an empty path, which is not absolute and so stops the run below.
    const QString bin = QDir::cleanPath(qEnvironmentVariable("TESSARO_BIN_DIR"));
    // The root is refused too, since its parent is the root itself and the output folders would
    // land at the top of the file system.
    if (!QDir::isAbsolutePath(bin) || QDir(bin).isRoot())
        qFatal("Refusing to run: TESSARO_BIN_DIR must name the build's programs folder");
    // With TESSARO_BIN_DIR at /work/build/bin, "exchange/report-html" becomes
    // /work/build/exchange/report-html. cleanPath folds the ".." in the text alone, so the path
    // works even before the folder exists.
    const QString path = QDir::cleanPath(bin + QStringLiteral("/../") + QLatin1String(name));
    // Creates missing parents as well and leaves an existing folder as it is; emptying is left to
    // the tests that need it.
    QDir().mkpath(path);
    return path;
}

// Writes a small picture with a label, standing in for a rendered image of the report.
void writePicture(const QString &path, const QString &label, const QColor &colour)
{
    QImage image(360, 200, QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, so every pixel has to be set before the label is
    // drawn.
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Lato"), 20));
    painter.drawText(image.rect(), Qt::AlignCenter, label);
    // Painting has to end before the image is saved, so that the picture is complete and no
    // painter is active on it.
    painter.end();
    // A failed save marks the running test as failed, but returns only from this function, not
    // from the test that called it.
    QVERIFY(image.save(path));
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order declared, with init and
// cleanup around each test and around each row of pageSorts. QObject has to stay the first base
// for moc. The fixture is a private base, so its viewer, queued chooser answers, recorded requests
// and opened URLs are used here as the class's own members.
class ReportPageTest : public QObject, private ViewerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void pageSections();
    // Paired with pageSorts by the "_data" suffix; renaming one without the other would leave
    // pageSorts without its rows.
    void pageSorts_data();
    void pageSorts();
    void pageQuoteFooters();
    void pageWithOneQuestion();
    void pageOptionsPictures();
    void savePdf();
    void saveHtml();
    void saveHtmlAsksBeforeReplacing();
    void saveWord();
    void downloadsAndModes();
    void downloadsOpenTheirOwnFinishedFile();
    void linksGoNowhere();

private:
    // A report folder made by the controller, holding the bundle and the fixture's data.js
    // with `dataEdit` appended.
    QString makeReportFolder(const QString &dataEdit = QString());
    // Shows a viewer on `folder` and waits until its page has loaded.
    void openViewer(const QString &folder, int mode = 1);
    // Saves what the display shows of the viewer under the given file name, for a person to look
    // at; no test compares the pictures.
    void saveScreenshot(const QString &name);
    // Clicks "Save HTML" with the folder as the chooser's answer, answering a message box that
    // shows with `button`; the box's name and text, empty when none showed.
    QString saveHtmlInto(const QString &folder, QMessageBox::StandardButton button);

    // The folder passed to openViewer last. The HTML tests compare the saved copy with it, and
    // downloadsAndModes checks that it goes away with the viewer.
    QString m_folder;
};

void ReportPageTest::initTestCase()
{
    startViewerTests();
}

void ReportPageTest::cleanupTestCase()
{
    endViewerTests();
}

void ReportPageTest::init()
{
    // The requests, answers and URLs outlive a test, and many waits below end as soon as one of
    // these lists is no longer empty. An entry left by the test before would end such a wait at
    // once.
    m_requests.clear();
    m_answers.clear();
    m_urls.urls.clear();
}

void ReportPageTest::cleanup()
{
    // Runs after a failed test as well. downloadsAndModes has already destroyed its viewer by
    // then, so closing must also work when there is none.
    closeViewer();
}

QString ReportPageTest::makeReportFolder(const QString &dataEdit)
{
    // The fixture is looked up by Qt Test's own search, so the program need not be started from
    // the source folder.
    QFile source(QFINDTESTDATA("fixture/data.js"));
    // Failure is reported as an empty path, which the first check in openViewer turns into a
    // failed test.
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    // The edit goes after the fixture's text, so its statements run once the fixture's variables
    // are set. For example, "questions = questions.slice(0, 1);" cuts down the list the fixture
    // has just defined.
    const QString folder = fillPageFolder(m_controller.createReportFolder(),
                                          QStringLiteral(":/report/"), bundleFiles,
                                          source.readAll() + dataEdit.toUtf8());
    if (folder.isEmpty())
        return folder;
    // Each view gets a plain picture and one with numbers, ten files in all. The names have to
    // match those the page asks for, such as main_canvas_default_num.
    const QStringList views = {QStringLiteral("default"), QStringLiteral("alpha_asc"),
                               QStringLiteral("alpha_desc"), QStringLiteral("time_asc"),
                               QStringLiteral("time_desc")};
    for (const QString &view : views) {
        writePicture(folder + QStringLiteral("/data/main_canvas_") + view + QStringLiteral(".png"),
                     QStringLiteral("Canvas ") + view, QColor(0x13, 0x3b, 0x5e));
        writePicture(folder + QStringLiteral("/data/main_canvas_") + view
                         + QStringLiteral("_num.png"),
                     QStringLiteral("Canvas ") + view + QStringLiteral(" (numbers)"),
                     QColor(0x01, 0x6f, 0x94));
    }
    // The only hierarchy picture made; pageSections expects Alpha's to be the only hierarchy
    // shown.
    writePicture(folder + QStringLiteral("/data/hierarchy_1_num.png"),
                 QStringLiteral("Hierarchy of Alpha"), QColor(0x60, 0x50, 0x7f));
    return folder;
}

void ReportPageTest::openViewer(const QString &folder, int mode)
{
    // An empty path means the folder could not be made; the check fails the test before a viewer
    // is created on it.
    QVERIFY(!folder.isEmpty());
    m_folder = folder;
    // Mode 1 opens the report page, any other mode the word cloud page, which has to be in the
    // folder already.
    const QString page
        = folder + (mode == 1 ? QStringLiteral("/report.html") : QStringLiteral("/wordcloud.html"));
    // Page errors and console errors are collected from the first script on.
    showViewer(page, folder, mode, errorRecorder(), QSize(1280, 760));
}

void ReportPageTest::saveScreenshot(const QString &name)
{
    // Gives the page time to lay out and paint its latest change, as the picture is taken from the
    // screen and not from the DOM.
    QTest::qWait(300);
    // Without the variable the pictures go to the folder the program was started in.
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(folder);
    // Reads the window's pixels from the display, so the web content appears as it was really
    // drawn, and anything lying over the viewer would appear as well.
    const QPixmap picture = m_viewer->screen()->grabWindow(m_viewer->winId());
    QVERIFY(picture.save(folder + QLatin1Char('/') + name));
}

void ReportPageTest::pageSections()
{
    // The page is read in one script that returns a single JSON object, so all the comparisons
    // below look at the same state of the DOM.
    openViewer(makeReportFolder());
    const QJsonObject page
        = evaluateJson(
              QStringLiteral(
                  "function texts(selector) { return Array.prototype.map.call("
                  "  document.querySelectorAll(selector), function (e) { return e.textContent.trim(); }); }"
                  "return {"
                  " sections: Array.prototype.map.call(document.querySelectorAll('#report > section'),"
                  "  function (s) { return s.id; }),"
                  " switches: Array.prototype.map.call(document.querySelectorAll('#panel-sections label'),"
                  "  function (l) { return l.textContent.trim() + '=' + l.querySelector('input').checked; }),"
                  " info: texts('#report-info p')[0],"
                  " motifs: texts('#motifs-summary tbody tr td:first-child'),"
                  " parents: texts('#motifs-summary tbody tr td:nth-child(2)'),"
                  " grandparents: texts('#motifs-summary tbody tr td:nth-child(3)'),"
                  " counts: texts('#motifs-summary tbody tr td:nth-child(7)'),"
                  " dates: texts('#motifs-summary tbody tr td:nth-child(6)'),"
                  " totals: [texts('#total-codes')[0], texts('#total-motifs')[0]],"
                  " byQuestion: !!document.querySelector('#opt-byQuestion'),"
                  " colour26: getComputedStyle(document.querySelectorAll("
                  "  '#properties-summary .property-block')[0].querySelectorAll('.segment')[25])"
                  "  .backgroundColor,"
                  " colour2: getComputedStyle(document.querySelectorAll("
                  "  '#properties-summary .property-block')[0].querySelectorAll('.segment')[1])"
                  "  .backgroundColor,"
                  " overlapOption: !!document.querySelector('#opt-overlapViews'),"
                  " canvas: Array.prototype.map.call(document.querySelectorAll('#canvas-views .view-image'),"
                  "  function (i) { return i.id; }),"
                  " quoteBold: document.querySelector('#text-by-theme blockquote b') !== null,"
                  " images: document.querySelectorAll('#text-by-theme .quote-text img').length,"
                  " imageHandler: Array.prototype.some.call("
                  "  document.querySelectorAll('#text-by-theme .quote-text img'),"
                  "  function (i) { return i.hasAttribute('onerror'); }),"
                  " hit: typeof window.hit,"
                  " errors: window.__errors"
                  "};"))
              .toObject();
    // The order matters as well as the names. The authors summary, the hierarchy views and the
    // texts by source and by question are missing because they are off until an option turns them
    // on.
    QCOMPARE(page.value(QStringLiteral("sections")).toArray(),
             QJsonArray({"title-section", "report-info", "sources-summary", "motifs-summary",
                         "properties-summary", "canvas-views", "text-by-theme", "memos"}));
    // Each entry is the label's text joined to the state of its checkbox. The two that are false
    // match sections missing from the list above.
    QCOMPARE(page.value(QStringLiteral("switches")).toArray(),
             QJsonArray({"Report Info=true", "Sources Summary=true", "Motifs Summary=true",
                         "Authors Summary=false", "Properties Summary=true",
                         "Include Canvas Views=true", "Include Hierarchy Views=false",
                         "Include Memos Tables=true"}));
    // Only the start and the end of the sentence are compared, which leaves the part between them
    // open. The double quotes in the name show that it reaches the page unharmed.
    QVERIFY(page.value(QStringLiteral("info"))
                .toString()
                .startsWith(QStringLiteral("This report was generated by Ann \"Reporter\" on Jan 1, "
                                           "2026")));
    QVERIFY(page.value(QStringLiteral("info"))
                .toString()
                .endsWith(QStringLiteral(" for the following file: /home/ann/study.tpj")));
    // Hierarchy order, the orphan left out.
    QCOMPARE(page.value(QStringLiteral("motifs")).toArray(),
             QJsonArray({"Alpha", "Alpha child", "Alpha grandchild", "Beta"}));
    // Parents and grandparents line up with the motif rows above: the third row, "Alpha
    // grandchild", has the parent "Alpha child" and the grandparent "Alpha". Top-level motifs have
    // neither.
    QCOMPARE(page.value(QStringLiteral("parents")).toArray(),
             QJsonArray({"", "Alpha", "Alpha child", ""}));
    QCOMPARE(page.value(QStringLiteral("grandparents")).toArray(),
             QJsonArray({"", "", "Alpha", ""}));
    // These counts reappear elsewhere: 1 + 4 + 0 + 3 gives the total of 8 codes below, and they
    // decide the order in the "codes by quote count" row of pageSorts_data.
    QCOMPARE(page.value(QStringLiteral("counts")).toArray(), QJsonArray({"1", "4", "0", "3"}));
    // A null time stamp is empty, one that is no date is shown unchanged.
    QCOMPARE(page.value(QStringLiteral("dates")).toArray().at(1).toString(), QString());
    // Row 2 is "Alpha grandchild"; its text has to come through as it is, not as an error or an
    // invalid date.
    QCOMPARE(page.value(QStringLiteral("dates")).toArray().at(2).toString(),
             QStringLiteral("not a date"));
    // Eight codes in four motifs; the orphan that is missing from the table is not counted among
    // the motifs either.
    QCOMPARE(page.value(QStringLiteral("totals")).toArray(), QJsonArray({"8", "4"}));
    QCOMPARE(page.value(QStringLiteral("byQuestion")).toBool(), true);
    // The 26th value takes the first colour again.
    QCOMPARE(page.value(QStringLiteral("colour26")).toString(), QStringLiteral("rgb(0, 105, 183)"));
    // The second colour has to differ from the first, otherwise a page painting every segment
    // alike would pass the check on the 26th.
    QCOMPARE(page.value(QStringLiteral("colour2")).toString(), QStringLiteral("rgb(177, 201, 1)"));
    QCOMPARE(page.value(QStringLiteral("overlapOption")).toBool(), false);
    // Pictures of all five orders are in the folder, with and without numbers, but only the
    // default order with numbers is shown at first.
    QCOMPARE(page.value(QStringLiteral("canvas")).toArray(),
             QJsonArray({"main_canvas_default_num"}));
    // Quote markup is sanitised: the tags stay, the handler goes and never runs.
    QCOMPARE(page.value(QStringLiteral("quoteBold")).toBool(), true);
    // The attribute is looked for on the images left in the quotes, while the next check looks for
    // the trace a handler would leave by running.
    QCOMPARE(page.value(QStringLiteral("imageHandler")).toBool(), false);
    QCOMPARE(page.value(QStringLiteral("hit")).toString(), QStringLiteral("undefined"));

    // Hierarchy views for top-level motifs only; no overlap section without its views, whatever
    // the option says.
    const QJsonObject views
        = evaluateJson(
              apply(
                  QStringLiteral("s.options.hierarchyViews = true; s.options.overlapViews = true;"))
              + QStringLiteral(
                  "var boxes = document.querySelectorAll('#panel-hierarchy .motif-option input');"
                  "return {"
                  " headings: Array.prototype.map.call(document.querySelectorAll("
                  "  '#hierarchy-views h2'), function (h) { return h.textContent.trim(); }),"
                  " disabled: Array.prototype.map.call(boxes, function (b) { return b.disabled; }),"
                  " overlap: !!document.querySelector('#overlap-views'),"
                  " errors: window.__errors};"))
              .toObject();
    // Beta is top-level too, yet it gets no heading; only Alpha is listed.
    QCOMPARE(views.value(QStringLiteral("headings")).toArray(),
             QJsonArray({"Motif Hierarchy: Alpha"}));
    // One checkbox for each of the four motifs, with only the first open to choice, in step with
    // the single heading above.
    QCOMPARE(views.value(QStringLiteral("disabled")).toArray(),
             QJsonArray({false, true, true, true}));
    QCOMPARE(views.value(QStringLiteral("overlap")).toBool(), false);
    // apply gives script text, so the reading code can be joined to it and sees the page after the
    // change. Runs of white space are folded into one blank, because innerText puts line breaks
    // between the blocks.
    const QJsonObject none = evaluateJson(apply(QStringLiteral("s.selectAllHierarchy(false);"))
                                          + QStringLiteral(
                                              "return {text: document.querySelector("
                                              "'#hierarchy-views').innerText.replace(/\\s+/g, ' ')"
                                              ".trim()};"))
                                 .toObject();
    QCOMPARE(none.value(QStringLiteral("text")).toString(),
             QStringLiteral("Hierarchy Views No Motifs Selected"));
    // The recorder is in place before the page's first script, so an empty list covers loading and
    // both changes of options above.
    QCOMPARE(evaluateJson(QStringLiteral("return window.__errors;")).toArray(), QJsonArray());
}

void ReportPageTest::pageSorts_data()
{
    // A row holds the script that changes the options, the selector of the elements to read, and
    // their trimmed texts in the order expected on the page. An empty change tests the order the
    // page starts with.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("expected");

    const QString themes = QStringLiteral("#text-by-theme h3");
    // The first text group is Beta's only while the codes keep their default order, so the rows
    // using this selector leave codeOrder alone.
    const QString betaQuotes = QStringLiteral(
        "#text-by-theme .text-group:first-of-type .quote-text");
    const QString sources = QStringLiteral("#text-by-source h3");
    const QString memos = QStringLiteral("#memos h3");
    // Picks the quotes of the first question; the section has to be turned on by the row itself.
    const QString byQuestion = QStringLiteral(
        "#text-by-question .text-group:first-of-type .quote-text");
    // The texts by source are off at first, so each row reading their headings starts with this.
    const QString sourceView = QStringLiteral("s.quotes.bySource = true;");
    // "Alpha grandchild" is in no list of themes: it has no quotes, as its count of 0 in the
    // motifs table shows.
    QTest::newRow("codes by default")
        << QString() << themes << QStringList{"Beta", "Alpha", "Alpha child"};
    QTest::newRow("codes by motif title") << QStringLiteral("s.quotes.codeOrder = 'title';")
                                          << themes << QStringList{"Alpha", "Alpha child", "Beta"};
    QTest::newRow("codes by coverage") << QStringLiteral("s.quotes.codeOrder = 'coverage';")
                                       << themes << QStringList{"Alpha", "Beta", "Alpha child"};
    // Most quotes first: 4 for "Alpha child", 3 for Beta and 1 for Alpha.
    QTest::newRow("codes by quote count") << QStringLiteral("s.quotes.codeOrder = 'count';")
                                          << themes << QStringList{"Alpha child", "Beta", "Alpha"};
    // "one bold" is a quote with markup; textContent drops the tags, so only its words are
    // compared.
    QTest::newRow("quotes by default")
        << QString() << betaQuotes << QStringList{"one bold", "two", "zero"};
    QTest::newRow("quotes by source title")
        << QStringLiteral("s.quotes.themeQuoteOrder = 'sourceTitle';") << betaQuotes
        << QStringList{"two", "one bold", "zero"};
    // The same three quotes in the opposite order are expected by the last row, which sorts by
    // position and reverses.
    QTest::newRow("quotes by position") << QStringLiteral("s.quotes.themeQuoteOrder = 'position';")
                                        << betaQuotes << QStringList{"zero", "two", "one bold"};
    QTest::newRow("quotes by date") << QStringLiteral("s.quotes.themeQuoteOrder = 'time';")
                                    << betaQuotes << QStringList{"two", "zero", "one bold"};
    // The order of the data itself, which is not alphabetical, so a sort applied by mistake would
    // show.
    QTest::newRow("sources unsorted")
        << sourceView << sources << QStringList{"Source B", "source a", "Source C"};
    // Reversing has to work on the data's own order too, when no property is chosen.
    QTest::newRow("sources reversed without a key")
        << sourceView + QStringLiteral("s.quotes.sourceReverse = true;") << sources
        << QStringList{"Source C", "source a", "Source B"};
    // The first listed value sorts; numbers compare as numbers; missing values come last.
    QTest::newRow("sources by a property")
        << sourceView + QStringLiteral("s.quotes.sourceKey = '8';") << sources
        << QStringList{"source a", "Source B", "Source C"};
    // The whole list is turned round, so Source C, last above for want of a value, now comes
    // first.
    QTest::newRow("sources by a property reversed")
        << sourceView + QStringLiteral("s.quotes.sourceKey = '8'; s.quotes.sourceReverse = true;")
        << sources << QStringList{"Source C", "Source B", "source a"};
    QTest::newRow("sources by a property with two values")
        << sourceView + QStringLiteral("s.quotes.sourceKey = '7';") << sources
        << QStringList{"Source B", "source a", "Source C"};
    // bySource stays off here: the key and the direction order the memos even while the texts by
    // source are hidden.
    QTest::newRow("memos follow the sources")
        << QStringLiteral("s.quotes.sourceKey = '8'; s.quotes.sourceReverse = true;") << memos
        << QStringList{"Source C", "Source B", "source a"};
    // By position the quotes are "zero", "two", "one bold", as in the themes, and reversing gives
    // the list expected here.
    QTest::newRow("question quotes by position reversed")
        << QStringLiteral("s.quotes.byQuestion = true; s.quotes.questionQuoteOrder = 'position';"
                          " s.quotes.questionReverse = true;")
        << byQuestion << QStringList{"one bold", "two", "zero"};
}

void ReportPageTest::pageSorts()
{
    QFETCH(QString, change);
    QFETCH(QString, selector);
    QFETCH(QStringList, expected);
    // Every row loads a fresh folder and page, so the options set by one row cannot reach the
    // next.
    openViewer(makeReportFolder());
    // arg() belongs to the second literal only, so a percent sign in the change would stay
    // untouched. The selector ends up between single quotes in the script and must not contain any
    // itself.
    const QJsonArray shown
        = evaluateJson(apply(change)
                       + QStringLiteral("return Array.prototype.map.call(document.querySelectorAll("
                                        "'%1'), function (e) { return e.textContent.trim(); });")
                             .arg(selector))
              .toArray();
    // Compares length and order together. A script that fails gives an empty array, which no row
    // expects.
    QCOMPARE(shown.toVariantList(), QVariant(expected).toList());
}

void ReportPageTest::pageQuoteFooters()
{
    openViewer(makeReportFolder());
    // Turns on every kind of footer line at once, so their order can be checked by index.
    // querySelector takes the first match, so each list comes from the first quote of its source.
    const QJsonObject footers
        = evaluateJson(
              apply(QStringLiteral(
                  "s.quotes.bySource = true; s.style.theme = true; s.style.coverage = true;"
                  " s.style.codedBy = true; s.style.highlightId = true;"
                  " s.style.properties = true; s.metadataKeys[0].includeInQuotes = true;"))
              + QStringLiteral(
                  "function lines(selector) { return Array.prototype.map.call("
                  " document.querySelector(selector).querySelectorAll('footer div'),"
                  " function (e) { return e.textContent.replace(/\\s+/g, ' ').trim(); }); }"
                  "return {source: lines('#text-by-source .text-group:nth-of-type(1)"
                  " blockquote'), third: lines('#text-by-source .text-group:nth-of-type(3)"
                  " blockquote'), theme: document.querySelector('#text-by-theme"
                  " .coverage').textContent.trim()};"))
              .toObject();
    // The sources are unsorted here, so the first group is Source B and the third Source C, as in
    // the "sources unsorted" row.
    const QJsonArray first = footers.value(QStringLiteral("source")).toArray();
    QCOMPARE(first.at(0).toString(), QStringLiteral("Theme: Beta [NO DESCRIPTION]"));
    QCOMPARE(first.at(1).toString(), QStringLiteral("Source: Source B"));
    // Both values of the key, the later listed first.
    QCOMPARE(first.at(2).toString(), QStringLiteral("Region: South, North"));
    // Only the start is compared; what follows the date is left open.
    QVERIFY(first.at(3).toString().startsWith(QStringLiteral("Coded by: Ann on Mar 1, 2026")));
    QCOMPARE(first.at(4).toString(), QStringLiteral("Coverage: 2.5% (source); 10% (global)."));
    QCOMPARE(first.at(5).toString(), QStringLiteral("Highlight ID: #1"));
    // Index 2 is the property's line again. A source without a value still gets the line, with a
    // placeholder, so the lines after it keep their places.
    QCOMPARE(footers.value(QStringLiteral("third")).toArray().at(2).toString(),
             QStringLiteral("Region: -- No Value --"));
    // The first theme is Beta, and its 3 quotes agree with its count in the motifs table.
    QCOMPARE(footers.value(QStringLiteral("theme")).toString(),
             QStringLiteral("Coverage: 17% of all sources; 3 quote(s)."));
}

void ReportPageTest::pageWithOneQuestion()
{
    // The edit leaves a single question. With the full fixture the option is there, as
    // pageSections checks.
    openViewer(makeReportFolder(QStringLiteral("questions = questions.slice(0, 1);\n")));
    // The option is forced on from the script, since its checkbox should be missing. This shows
    // that the section depends on the number of questions and not just on the hidden control.
    const QJsonObject page = evaluateJson(
                                 apply(QStringLiteral("s.quotes.byQuestion = true;"))
                                 + QStringLiteral(
                                     "return {option: !!document.querySelector('#opt-byQuestion'),"
                                     " section: !!document.querySelector('#text-by-question')};"))
                                 .toObject();
    QCOMPARE(page.value(QStringLiteral("option")).toBool(), false);
    QCOMPARE(page.value(QStringLiteral("section")).toBool(), false);
}

void ReportPageTest::pageOptionsPictures()
{
    openViewer(makeReportFolder());
    saveScreenshot(QStringLiteral("report-viewer.png"));
    // Options chosen with the pointer: the authors summary, the canvas panel, theme lines.
    clickElement(QStringLiteral("#opt-authorsSummary"));
    // The panel is opened by clicking its heading; the open state is read back below as
    // s.panels.canvas.
    clickElement(QStringLiteral("#panel-canvas .panel-heading"));
    clickElement(QStringLiteral("#opt-bySource"));
    clickElement(QStringLiteral("#opt-theme"));
    // The scope shows that the clicks reached the page's model, and the section in the DOM shows
    // that the page was drawn again from it.
    const QJsonObject state
        = evaluateJson(
              QStringLiteral(
                  "var s = angular.element(document.body).scope();"
                  "return {authors: s.options.authorsSummary, canvas: s.panels.canvas, theme: s.style.theme,"
                  " section: !!document.querySelector('#authors-summary')};"))
              .toObject();
    QCOMPARE(state.value(QStringLiteral("authors")).toBool(), true);
    QCOMPARE(state.value(QStringLiteral("canvas")).toBool(), true);
    QCOMPARE(state.value(QStringLiteral("theme")).toBool(), true);
    QCOMPARE(state.value(QStringLiteral("section")).toBool(), true);
    // The summary and the panel are each scrolled into view, so that both can appear in the
    // picture.
    evaluate(QStringLiteral("document.querySelector('#authors-summary').scrollIntoView(); "
                            "document.querySelector('#panel-canvas').scrollIntoView();"));
    saveScreenshot(QStringLiteral("report-page-options.png"));

    clickElement(QStringLiteral("#opt-style2"));
    // The first quote by theme is Beta's, as the default order puts Beta first. Computed colours
    // come back in rgb() form whatever notation the style sheet uses.
    const QJsonObject styled
        = evaluateJson(
              QStringLiteral(
                  "var q = document.querySelector('#text-by-theme blockquote');"
                  "q.scrollIntoView(); var c = getComputedStyle(q);"
                  "return {background: c.backgroundColor, colour: c.color, border: c.borderLeftColor};"))
              .toObject();
    // Beta's colour behind its text colour; the stripe stays grey.
    QCOMPARE(styled.value(QStringLiteral("background")).toString(),
             QStringLiteral("rgb(63, 192, 13)"));
    QCOMPARE(styled.value(QStringLiteral("colour")).toString(), QStringLiteral("rgb(0, 0, 0)"));
    QCOMPARE(styled.value(QStringLiteral("border")).toString(),
             QStringLiteral("rgb(204, 204, 204)"));
    saveScreenshot(QStringLiteral("report-page-style2.png"));
    // Covers the pointer clicks and the change of style as well as the loading of the page.
    QCOMPARE(evaluateJson(QStringLiteral("return window.__errors;")).toArray(), QJsonArray());
}

void ReportPageTest::savePdf()
{
    openViewer(makeReportFolder());
    const QString exchange = outputFolder("exchange");
    // Files of an earlier run have to go, or the checks below could pass on an old PDF.
    QFile::remove(exchange + QStringLiteral("/report.pdf"));
    QFile::remove(exchange + QStringLiteral("/report-upper.PDF"));
    QFile::remove(exchange + QStringLiteral("/report-upper.PDF.pdf"));
    auto *save = m_viewer->findChild<QPushButton *>(QStringLiteral("savePDF"));
    // Without the extension it is added; ".PDF" is kept.
    for (const QString &name : {QStringLiteral("report"), QStringLiteral("report-upper.PDF")}) {
        // Cleared for each name, so that the wait below ends on this save's own URL and not on the
        // one before.
        m_urls.urls.clear();
        // The chooser is answered from this list, so the answer has to be in place before the
        // click.
        m_answers = QStringList{exchange + QLatin1Char('/') + name};
        QTest::mouseClick(save, Qt::LeftButton);
        // The PDF is made asynchronously; the viewer asking to open it is the sign that it has
        // been written.
        QTRY_VERIFY_WITH_TIMEOUT(!m_urls.urls.isEmpty(), 30000);
        QCOMPARE(m_requests.last().caption, QStringLiteral("Save Report as PDF"));
        QCOMPARE(m_requests.last().filter, QStringLiteral("*.pdf"));
    }
    // The URL carries the name exactly as it was chosen, with its upper-case extension.
    QCOMPARE(m_urls.urls.last(),
             QUrl::fromLocalFile(exchange + QStringLiteral("/report-upper.PDF")));
    QVERIFY(!QFile::exists(exchange + QStringLiteral("/report-upper.PDF.pdf")));
    const QString pdf = exchange + QStringLiteral("/report.pdf");
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every PDF begins with these four bytes, so an empty file or an error page saved under this
    // name is caught here.
    QCOMPARE(file.read(4), QByteArray("%PDF"));
    QProcess info;
    // pdfinfo has to be installed: if it cannot start, the wait below returns false and the test
    // fails.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(20000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo adds the name of the paper after the page size when it knows it. On failure its
    // whole output is printed.
    QVERIFY2(text.contains(QStringLiteral("(A4)")), qPrintable(text));
    const QString screenshots = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR", QDir::currentPath());
    QProcess pages;
    // Writes one numbered PNG for each page at 50 dpi, with names starting with "report-pdf", next
    // to the screenshots.
    pages.start(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                 screenshots + QStringLiteral("/report-pdf")});
    QVERIFY(pages.waitForFinished(30000));
    QCOMPARE(pages.exitCode(), 0);
    // Each section from the motifs summary on starts a page.
    const QRegularExpression count(QStringLiteral("Pages:\\s+(\\d+)"));
    // From the motifs summary on there are five sections: motifs, properties, canvas views, texts
    // by theme and memos. Longer sections may add pages, hence "at least". Without a match the
    // captured text is empty and counts as 0, which fails.
    QVERIFY(count.match(text).captured(1).toInt() >= 5);
}

QString ReportPageTest::saveHtmlInto(const QString &folder, QMessageBox::StandardButton button)
{
    QString shown;
    // Started before the click, because a message box holds up the click in its own event loop,
    // and only a timer running there can answer it.
    QTimer::singleShot(300, [&shown, button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // The object name goes first, so a test can tell which box was shown as well as what
            // it said.
            shown = box->objectName() + QStringLiteral(": ") + box->text();
            // The box has to offer the button asked for, as button() gives null for one it lacks.
            box->button(button)->click();
        }
    });
    m_answers = QStringList{folder};
    QTest::mouseClick(m_viewer->findChild<QPushButton *>(QStringLiteral("saveHTML")),
                      Qt::LeftButton);
    // When no box shows, the click may return before the timer fires. Waiting 400 ms outlasts its
    // 300 ms, so the lambda has run before "shown", which it holds by reference, goes out of
    // scope.
    QTest::qWait(400);
    return shown;
}

void ReportPageTest::saveHtml()
{
    openViewer(makeReportFolder());
    // A folder holding an earlier report (the same page, data of its own) and a file of the
    // user's.
    const QString target = outputFolder("exchange/report-html");
    // Emptied first, also because QFile::copy does not replace an existing file and would fail on
    // a second run.
    QDir(target).removeRecursively();
    QVERIFY(QDir().mkpath(target + QStringLiteral("/data/js")));
    // The report page is copied unchanged, which lets the folder count as an earlier report and be
    // overwritten without a question.
    QVERIFY(QFile::copy(m_folder + QStringLiteral("/report.html"),
                        target + QStringLiteral("/report.html")));
    QFile other(target + QStringLiteral("/other.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("kept");
    other.close();
    // Holds other data than the new report, so the comparison below fails if the save leaves it in
    // place.
    QFile stale(target + QStringLiteral("/data/js/data.js"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("var earlier = 1;");
    stale.close();

    // An empty result means that no box was shown. Had there been one, "No" would have kept the
    // old files and the checks below would fail as well.
    QCOMPARE(saveHtmlInto(target, QMessageBox::No), QString());
    QCOMPARE(m_requests.last().caption, QStringLiteral("Select HTML Report Folder"));
    QCOMPARE(m_requests.last().kind, ChooserHook::Kind::Folder);
    QCOMPARE(m_urls.urls, QList<QUrl>{QUrl::fromLocalFile(target)});
    QProcess diff;
    // diff returns 0 only when both trees hold the same files with the same bytes. The user's file
    // is excluded because it exists in the target alone; its survival is checked separately.
    diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-x"),
                                        QStringLiteral("other.txt"), m_folder, target});
    QVERIFY(diff.waitForFinished(20000));
    QVERIFY2(diff.exitCode() == 0, diff.readAllStandardOutput().constData());
    QVERIFY(QFile::exists(target + QStringLiteral("/other.txt")));

    // A target inside the report folder is refused with the warning.
    QString warning;
    // As in saveHtmlInto, the timer answers the box from within the box's own event loop.
    QTimer::singleShot(200, [&warning] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    m_urls.urls.clear();
    // Copying the report folder into a folder below itself would make the copy part of its own
    // source.
    m_answers = QStringList{m_folder + QStringLiteral("/data/copy")};
    QTest::mouseClick(m_viewer->findChild<QPushButton *>(QStringLiteral("saveHTML")),
                      Qt::LeftButton);
    // Read straight after the click, without a wait: the box holds the click up until the timer
    // has taken its text and closed it.
    QCOMPARE(warning,
             QStringLiteral("It was not possible to save the HTML report in the selected folder."));
    QVERIFY(m_urls.urls.isEmpty());
}

// The user's own files of the report's names are replaced only when the user says so.
void ReportPageTest::saveHtmlAsksBeforeReplacing()
{
    openViewer(makeReportFolder());
    const QString target = outputFolder("exchange/report-html-own");
    QDir(target).removeRecursively();
    QVERIFY(QDir().mkpath(target + QStringLiteral("/data/js")));
    // One file at the top and one in a subfolder, so the search for clashing names has to cover
    // the whole tree.
    const QStringList own{QStringLiteral("report.html"), QStringLiteral("data/js/app.js")};
    for (const QString &name : own) {
        QFile file(target + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own " + name.toUtf8());
    }
    // A file that is missing or cannot be read gives an empty array, which differs from the
    // expected text and so fails the comparison too.
    const auto contents = [&target](const QString &name) {
        QFile file(target + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // The files are named by their path below the folder and in sorted order, not in the order of
    // the list above. Only names already present are listed, so data.js is not among them.
    const QString question = QStringLiteral(
        "replaceFilesQuestion: The selected folder already holds files of the same names that "
        "are not an earlier report's:\n\ndata/js/app.js\nreport.html\n\nReplace them?");
    QCOMPARE(saveHtmlInto(target, QMessageBox::No), question);
    QVERIFY(m_urls.urls.isEmpty());
    for (const QString &name : own)
        QCOMPARE(contents(name), "the user's own " + name.toUtf8());
    // "No" stops the whole save, not just the two clashing files: data.js had no rival in the
    // folder and still must not be written.
    QVERIFY(!QFile::exists(target + QStringLiteral("/data/js/data.js")));

    // The refused save changed nothing, so the same question is asked again.
    QCOMPARE(saveHtmlInto(target, QMessageBox::Yes), question);
    QCOMPARE(m_urls.urls, QList<QUrl>{QUrl::fromLocalFile(target)});
    QProcess diff;
    // Nothing is excluded this time: after "Yes" the folder has to equal the report exactly.
    diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), m_folder, target});
    QVERIFY(diff.waitForFinished(20000));
    QVERIFY2(diff.exitCode() == 0, diff.readAllStandardOutput().constData());
}

void ReportPageTest::saveWord()
{
    openViewer(makeReportFolder());
    const QString docx = outputFolder("exchange") + QStringLiteral("/report.docx");
    QFile::remove(docx);
    // The expected date is formatted by the page's own engine, so time zone and wording match the
    // report's. The time has no zone mark and is therefore read as local time.
    const QString memoDate
        = evaluate(QStringLiteral("new Date('2026-03-04T11:12:13.000').toString()")).toString();
    // One section is turned off and one on, so the document can be checked for following the
    // options: "Motifs Summary" has to be missing and "Text Sorted by Source" present.
    evaluate(apply(QStringLiteral("s.options.motifsSummary = false; s.quotes.bySource = true;")));
    m_answers = QStringList{docx};
    QTest::mouseClick(m_viewer->findChild<QPushButton *>(QStringLiteral("saveDOCX")),
                      Qt::LeftButton);
    // The document is built asynchronously, and the URL being opened marks the end of it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_urls.urls.isEmpty(), 30000);
    QCOMPARE(m_requests.last().caption, QStringLiteral("Save Report as docx"));
    QCOMPARE(m_requests.last().filter, QStringLiteral("*.docx"));
    QCOMPARE(m_urls.urls.last(), QUrl::fromLocalFile(docx));
    // Building the document must not run the handler in the quote's markup either.
    QCOMPARE(evaluate(QStringLiteral("typeof window.hit")).toString(), QStringLiteral("undefined"));

    // Read back by another program: the five styles, the tables and the memo's own date.
    const QString check = QStringLiteral(
        "import sys, docx\n"
        "d = docx.Document(sys.argv[1])\n"
        "ids = set(s.style_id for s in d.styles)\n"
        "for i in ['normal', 'heading1', 'heading2', 'tableHeading', 'quote']:\n"
        "    assert i in ids, 'style ' + i\n"
        "texts = [p.text for p in d.paragraphs]\n"
        "assert 'Tessaro Report' in texts, texts\n"
        "assert 'Motifs Summary' not in texts, texts\n"
        "assert 'Text Sorted by Source' in texts, texts\n"
        "cells = [c.text for t in d.tables for r in t.rows for c in r.cells]\n"
        "assert 'Check this' in cells, cells\n"
        "assert sys.argv[2] in cells, sys.argv[2]\n"
        "assert 'one bold' in cells, 'quote text'\n"
        "assert not any('onerror' in c or '<' in c for c in cells), 'markup'\n"
        "assert len(d.inline_shapes) >= 2, len(d.inline_shapes)\n"
        "print(len(d.tables))\n");
    QProcess python;
    // With -c, sys.argv[0] is "-c" itself, so the document is argv[1] and the memo's date argv[2].
    // The script needs the docx module for this very interpreter.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), check, docx, memoDate});
    QVERIFY(python.waitForFinished(30000));
    // A failed assert ends Python with a code other than 0 and writes its message to standard
    // error, which is then shown as the reason.
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    // The script's only output is the number of tables. Anything that is no number counts as 0 and
    // fails.
    QVERIFY(python.readAllStandardOutput().trimmed().toInt() > 10);

    // A cancelled save dialog writes nothing.
    m_urls.urls.clear();
    // The first save has already left a request in the list, so the second dialog is recognised by
    // the list growing and not by its being filled.
    const int asked = m_requests.size();
    // An empty name stands for a cancelled dialog.
    m_answers = QStringList{QString()};
    QTest::mouseClick(m_viewer->findChild<QPushButton *>(QStringLiteral("saveDOCX")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_requests.size() > asked, 30000);
    // Nothing signals that a file was not written, so the test allows a second for one to turn up.
    QTest::qWait(1000);
    QVERIFY(m_urls.urls.isEmpty());
    // The tests that save pictures into this folder are declared after this one, so it is still
    // expected to be empty here.
    QCOMPARE(QDir(m_downloads.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void ReportPageTest::downloadsAndModes()
{
    // Mode 1: a downloaded picture is offered as PNG.
    openViewer(makeReportFolder());
    // The dialog is cancelled, as only its caption and filter matter here.
    m_answers = QStringList{QString()};
    // The address is relative, so the picture comes from the report folder, and the download
    // attribute makes the click a download instead of a move to another page.
    evaluate(QStringLiteral("var a = document.createElement('a'); a.href = 'data/tessaro_logo.png';"
                            " a.download = 'logo.png'; document.body.appendChild(a); a.click();"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_requests.isEmpty(), 20000);
    QCOMPARE(m_requests.last().caption, QStringLiteral("Save image as PNG"));
    QCOMPARE(m_requests.last().filter, QStringLiteral("*.png"));
    // Closing the viewer removes its folder.
    const QString reportFolder = m_folder;
    // Shows that the folder exists until now; without this, the check after closing would also
    // pass for a folder that was never there.
    QVERIFY(QFileInfo(reportFolder).isDir());
    m_viewer.reset();
    QVERIFY(!QFileInfo::exists(reportFolder));

    // Mode 2: the word cloud's texts and buttons, and its picture download.
    const QString folder = m_controller.createWordCloudFolder();
    QFile page(folder + QStringLiteral("/wordcloud.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // A small page in place of the real word cloud, with a canvas and a link for the viewer's
    // picture download.
    page.write("<!DOCTYPE html><html><body><canvas id=\"canvas\" width=\"40\" height=\"30\">"
               "</canvas><a id=\"downloader\"></a></body></html>");
    page.close();
    openViewer(folder, 2);
    QCOMPARE(m_viewer->windowTitle(), QStringLiteral("Tessaro Report"));
    // Both modes use the same button, found by the same object name; only its text changes.
    QCOMPARE(m_viewer->findChild<QPushButton *>(QStringLiteral("savePDF"))->text(),
             QStringLiteral("Save PNG"));
    QCOMPARE(m_viewer->findChild<QPushButton *>(QStringLiteral("fullscreen"))->text(),
             QStringLiteral("Toggle Fullscreen"));
    QCOMPARE(m_viewer->findChild<QPushButton *>(QStringLiteral("openInBrowser"))->text(),
             QStringLiteral("&Open in Web Browser"));
    QCOMPARE(m_viewer->findChild<QPushButton *>(QStringLiteral("saveHTML"))->text(),
             QStringLiteral("Save HTML"));
    // isHidden tells that the button itself was hidden, whatever the state of its window.
    QVERIFY(m_viewer->findChild<QPushButton *>(QStringLiteral("print"))->isHidden());
    QVERIFY(m_viewer->findChild<QPushButton *>(QStringLiteral("saveDOCX"))->isHidden());
    const QString png = m_downloads.path() + QStringLiteral("/cloud.png");
    saveThroughViewer(png, QStringLiteral("Save WordCloud as PNG"));
    // A failed check inside the helper returns only from the helper, so the test has to ask before
    // it goes on to read the picture.
    if (QTest::currentTestFailed())
        return;
    // A file that is missing or is no picture gives a null image.
    QVERIFY(!QImage(png).isNull());
    QFile::remove(png);
    m_viewer.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

// Each finished download opens its own file, and a failed one opens nothing. The downloads ask
// for their names in the order they come, which need not be the order of the links.
void ReportPageTest::downloadsOpenTheirOwnFinishedFile()
{
    openViewer(makeReportFolder());
    QStringList names;
    for (const char *name : {"one.png", "two.png", "three.png"})
        names.append(m_downloads.path() + QLatin1Char('/') + QLatin1String(name));
    // One name for each dialog, handed out in the order the dialogs come, so no name is tied to a
    // certain link.
    m_answers = names;
    // The first two links lead to the same picture and the third to a file that does not exist, so
    // two downloads finish and one fails.
    evaluate(QStringLiteral("['data/tessaro_logo.png', 'data/tessaro_logo.png', 'data/none.png']"
                            ".forEach(function (href, i) { var a = document.createElement('a');"
                            " a.href = href; a.download = 'picture' + i + '.png';"
                            " document.body.appendChild(a); a.click(); });"));
    QTRY_COMPARE_WITH_TIMEOUT(m_requests.size(), 3, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_urls.urls.size(), 2, 20000);
    // Leaves time for a third URL from the failed download, which the wait for two would not
    // notice.
    QTest::qWait(1000);
    QSet<QUrl> written;
    for (const QString &name : qAsConst(names)) {
        // The size is 0 for a missing file as well as for an empty one, so the failed download is
        // left out however it ended.
        if (QFileInfo(name).size() > 0)
            written.insert(QUrl::fromLocalFile(name));
    }
    QCOMPARE(written.size(), 2);
    // Counted before the comparison as sets, because a set would hide one file opened twice.
    QCOMPARE(m_urls.urls.size(), 2);
    QCOMPARE(QSet<QUrl>(m_urls.urls.begin(), m_urls.urls.end()), written);
}

// Links in a quote, to another site, to a local listener or to a local file, load nothing into
// the viewer: the page stays, and the listener is never reached.
void ReportPageTest::linksGoNowhere()
{
    QTcpServer listener;
    // No port is given, so the system picks a free one, and serverPort() puts it into the link.
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QString quote = QStringLiteral("<a href=\"http://127.0.0.1:%1/page\">remote</a> "
                                         "<a href=\"file:///etc/hostname\">local</a>")
                              .arg(listener.serverPort());
    // The markup goes between single quotes in the script, so it uses only double quotes itself.
    // It replaces the first quote of the first code in the fixture's data.
    openViewer(makeReportFolder(
        QStringLiteral("\ntextSortedByCode[0].quotes[0].answer = '%1';\n").arg(quote)));
    // Taken once the page has loaded, as the address each click is measured against.
    const QUrl page = m_view->url();
    const QStringList links{QStringLiteral("a[href^=\"http:\"]"),
                            QStringLiteral("a[href^=\"file:\"]")};
    // Both links have to survive the cleaning of the quote's markup, otherwise the clicks would
    // prove nothing. Joined by a comma, the two selectors match either kind.
    QCOMPARE(evaluate(QStringLiteral("document.querySelectorAll('%1').length")
                          .arg(links.join(QStringLiteral(", "))))
                 .toInt(),
             2);
    for (const QString &link : links) {
        clickElement(link);
        // Runs the event loop long enough for a page load or a connection to begin, as neither
        // would show directly after the click.
        QTest::qWait(1500);
        QCOMPARE(m_view->url(), page);
        // The test never accepts a connection, so one made at any time would still be pending
        // here.
        QVERIFY(!listener.hasPendingConnections());
        // The title comes from the document itself, so it would also show a page whose content was
        // replaced under the same address.
        QCOMPARE(evaluate(QStringLiteral("document.title")).toString(),
                 QStringLiteral("Tessaro Report"));
    }
    saveScreenshot(QStringLiteral("report-links-refused.png"));
}

int main(int argc, char *argv[])
{
    return runPageTest<ReportPageTest>(argc, argv);
}

#include "tst_reportpage.moc"
