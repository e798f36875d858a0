// Prints:
//   journey step (<slowest step>): ours X ms, one frame Y ms, ratio R
//   journey import: ours X ms, one frame Y ms, ratio R
//   (each step's figures)
//
// Medians of 3 on the xcb platform (an Xvfb of its own when DISPLAY is unset), in the main
// window built as the application builds it, with a new local project. Import: a 200 KB text
// file handed to the controller as the file chooser hands it, until the first frame swapped
// with the source in the session's list. Then the first imported source is shown and each run
// takes the steps of a first study on it with mouse and key events: a motif added from the
// canvas menu's "Add Motif Here", renamed in its properties and saved, the passage dragged onto
// it (a coding), dragged onto the memo column (a memo), searched for in the search panel, then
// Undo and Redo from the tool bar. Each is timed from the event that makes it (the menu entry's
// click, the Save click, the drop, the Return, the tool button's click) until the first frame
// swapped that shows its result (the new circle with its properties open, the circle's new
// title, its number of codings, the memo's note, the results' count and passage, the memo bar's
// marks); the reference is the same window drawing one frame after a
// mouse move at the same place. The step line names the step with the slowest median.

#include "apphelper.h"
#include "benchsupport.h"
#include "shellbench.h"
#include "xvfbdisplay.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 3;
constexpr int SourceBytes = 200 * 1024;

const QString g_passage = QStringLiteral(
    "The trust between neighbours grew slowly over many seasons of shared work");

int fail(const char *what)
{
    std::fprintf(stderr, "bench_journey: %s\n", what);
    return 1;
}

QJsonObject describe(const QString &path)
{
    return QJsonObject{{QStringLiteral("name"), path}, {QStringLiteral("project_uuid"), QString()}};
}

// The passage near the start, then plain sentences without its words to 200 KB.
QString sourceText()
{
    QString text = QStringLiteral("Notes from the garden. ") + g_passage
                   + QStringLiteral(". Everyone brought seeds.\n");
    const QStringList words{"river", "stone",  "lamp",  "window",  "market",  "bread",
                            "rain",  "letter", "field", "bicycle", "harbour", "kettle"};
    int word = 0;
    while (text.size() < SourceBytes) {
        QString sentence;
        for (int i = 0; i < 12; ++i)
            sentence += words.at((word++ * 7) % words.size()) + QLatin1Char(' ');
        text += sentence.trimmed() + QStringLiteral(".\n");
    }
    return text;
}

void collect(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches,
             QList<QQuickItem *> &found)
{
    const QList<QQuickItem *> children = root ? root->childItems() : QList<QQuickItem *>();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (matches(child))
            found.append(child);
        collect(child, matches, found);
    }
}

QQuickItem *firstWhere(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    QList<QQuickItem *> found;
    collect(root, matches, found);
    return found.value(0);
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Milliseconds from `start` to the first frame swapped that shows the result, as `shown` tells
// on each frame; negative when none did within ten seconds. `shown` is read only when a frame
// has been swapped (the window draws when what it shows changes); should it hold with no frame
// coming, one is asked for every 50 ms.
double untilFrameShowing(QQuickWindow *window, Clock::time_point start,
                         const std::function<bool()> &shown)
{
    QEventLoop loop;
    bool done = false;
    Clock::time_point stop;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (!done && shown()) {
            stop = Clock::now();
            done = true;
            loop.quit();
        }
    });
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        window->update();
        if (millisecondsSince(start) > 10000)
            loop.quit();
    });
    poll.start();
    if (!done)
        loop.exec();
    QObject::disconnect(connection);
    return done ? std::chrono::duration<double, std::milli>(stop - start).count() : -1;
}

// The same window drawing one frame after a mouse move at `at`, once it has come to rest.
double oneFrame(QQuickWindow *window, const QPoint &at)
{
    QTest::qWait(300);
    waitForFrame(window);
    const Clock::time_point start = Clock::now();
    QTest::mouseMove(window, at);
    window->update();
    waitForFrame(window);
    return millisecondsSince(start);
}

class Journey
{
public:
    Journey(ShellBench &shell, QQuickWindow *window)
        : m_shell(shell)
        , m_window(window)
    {
    }

    QQuickItem *item(const QString &name) const { return m_shell.item(name); }

    QQuickItem *circle(int motifId) const
    {
        return firstWhere(item(QStringLiteral("circleCanvas")), [&](QQuickItem *candidate) {
            const QVariant id = candidate->property("motifId");
            return id.isValid() && id.toInt() == motifId && candidate->property("level").isValid()
                   && candidate->width() > 0 && candidate->opacity() > 0;
        });
    }

    bool settle(int ms = 150)
    {
        QTest::qWait(ms);
        return waitForFrame(m_window);
    }

    // The popup window that shows, and its item with that text.
    QQuickItem *popupEntry(const QString &text, QQuickWindow *&popup) const
    {
        QQuickItem *found = nullptr;
        waitUntil(
            [&] {
                for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
                    auto *quick = qobject_cast<QQuickWindow *>(candidate);
                    if (!quick || quick == m_window || !quick->isExposed())
                        continue;
                    found = firstWhere(quick->contentItem(), [&](QQuickItem *entry) {
                        return entry->property("text").toString() == text;
                    });
                    if (found) {
                        popup = quick;
                        return true;
                    }
                }
                return false;
            },
            5000);
        return found;
    }

    QRect positionRect(int position) const
    {
        QQuickItem *text = item(QStringLiteral("answerText"));
        QRectF rect;
        QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                                  Q_ARG(int, position));
        return text->mapRectToScene(rect).toRect();
    }

    void selectPassage(int start)
    {
        const QRect first = positionRect(start);
        const QRect last = positionRect(start + g_passage.size());
        const QPoint from(first.x() + 1, first.center().y());
        const QPoint to(last.x() - 1, last.center().y());
        QTest::mouseMove(m_window, from);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(m_window, from + (to - from) * step / 10);
            QTest::qWait(10);
        }
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
        QTest::qWait(50);
    }

    // Drags the selection to `to`; the release is timed until `shown` holds on a frame.
    double dropSelection(int start, const QPoint &to, const std::function<bool()> &shown)
    {
        const QRect inside = positionRect(start + 6);
        const QPoint from(inside.x() + 2, inside.center().y());
        QTest::mouseMove(m_window, from);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 20; ++step) {
            QTest::mouseMove(m_window, from + (to - from) * step / 20);
            QTest::qWait(20);
        }
        QTest::qWait(200);
        const Clock::time_point begin = Clock::now();
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
        return untilFrameShowing(m_window, begin, shown);
    }

    void clickAt(const QPoint &at)
    {
        QTest::mouseMove(m_window, at);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at);
    }

    void typeInto(QQuickItem *field, const QString &text)
    {
        m_window->requestActivate();
        clickAt(centreOf(field));
        waitUntil([field] { return field->hasActiveFocus(); }, 2000);
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        for (const char character : text.toLatin1())
            QTest::keyClick(m_window, character);
    }

private:
    ShellBench &m_shell;
    QQuickWindow *m_window;
};

struct Figures
{
    std::vector<double> ours;
    std::vector<double> frame;
};

} // namespace

int main(int argc, char *argv[])
{
    WindowProcess process(argc, argv, "journey");
    if (const char *failed = process.failure())
        return fail(failed);
    const QTemporaryDir &scratch = process.scratch();
    QSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    armWatchdog(BenchSeconds, "journey: not measured (the benchmark passed its time limit)");

    const QString sourcePath = scratch.filePath(QStringLiteral("garden.txt"));
    const QString text = sourceText();
    {
        QFile file(sourcePath);
        if (!file.open(QIODevice::WriteOnly))
            return fail("cannot write the source");
        file.write(text.toUtf8());
    }
    const int passageStart = text.indexOf(g_passage);

    ShellBench shell;
    QQuickWindow *window = shell.showMainWindow();
    if (!window)
        return fail("no main window");
    TPJFile *file = shell.file();
    auto *controller = qobject_cast<AppHelper *>(shell.engine()
                                                     .rootContext()
                                                     ->contextProperty(QStringLiteral("appHelper"))
                                                     .value<QObject *>());
    if (!controller)
        return fail("no controller");
    if (!waitUntil([&] { return shell.item(QStringLiteral("localButton")) != nullptr; }))
        return fail("no sign-in dialog");
    quietly([&] { shell.press(QStringLiteral("localButton")); });
    if (!waitUntil([&] { return shell.item(QStringLiteral("recentList")) != nullptr; }))
        return fail("no open dialog");
    bool created = false;
    const QString project = scratch.filePath(QStringLiteral("study.tpj"));
    quietly([&] { created = file->openProject(describe(project), true, QString(), true, true); });
    if (!created || !waitUntil([&] {
            return shell.item(QStringLiteral("open")) == nullptr && !file->modelsWaiting();
        }))
        return fail("cannot create the project");
    window->requestActivate();
    Journey journey(shell, window);
    journey.settle(300);
    const QPoint middle(window->width() / 2, window->height() / 2);

    // Import, as the chooser hands the file over.
    Figures import;
    for (int run = 0; run < Runs; ++run) {
        const int before = file->getSourceModel()->rowCount();
        journey.settle();
        const Clock::time_point start = Clock::now();
        quietly([&] {
            controller->batchImportQuestions(QList<QUrl>{QUrl::fromLocalFile(sourcePath)},
                                             QString(), QString(), false);
        });
        const double ms = untilFrameShowing(window, start, [&] {
            return file->getSourceModel()->rowCount() == before + 1;
        });
        if (ms < 0)
            return fail("the import did not show");
        import.ours.push_back(ms);
        import.frame.push_back(oneFrame(window, middle));
    }

    // The first source shown.
    const int sourceId = file->getSourceModel()->items().first().sourceId();
    shell.evaluate(QStringLiteral("CentralManager.currentSourceId = %1").arg(sourceId));
    if (!waitUntil([&] {
            QQuickItem *answer = shell.item(QStringLiteral("answerText"));
            return answer && answer->property("length").toInt() >= text.size() - 2;
        }))
        return fail("the source is not shown");
    journey.settle(500);

    std::map<std::string, Figures> steps;
    const auto record = [&](const char *name, double ms, const QPoint &at) {
        steps[name].ours.push_back(ms);
        steps[name].frame.push_back(oneFrame(window, at));
    };
    // The circles show their numbers of codings, which tell a coding's result.
    shell.evaluate(QStringLiteral("CentralManager.showNumberOfCodingsInMotifs = true"));
    QQuickItem *canvas = shell.item(QStringLiteral("circleCanvas"));
    if (!canvas)
        return fail("no canvas");
    for (int run = 0; run < Runs; ++run) {
        // Adding a motif from the canvas menu.
        const QPoint place = canvas
                                 ->mapToScene(QPointF(canvas->width() * (0.25 + 0.25 * run),
                                                      canvas->height() * 0.4))
                                 .toPoint();
        QTest::mouseMove(window, place);
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, place);
        QQuickWindow *popup = nullptr;
        QQuickItem *entry = journey.popupEntry(QStringLiteral("Add Motif Here"), popup);
        if (!entry)
            return fail("no canvas menu");
        QTest::qWait(200);
        const QPoint at = centreOf(entry);
        QTest::mouseMove(popup, at);
        QAbstractItemModel *motifModel = file->getMotifModel();
        const int motifsBefore = motifModel->rowCount();
        int motifId = -1;
        Clock::time_point start = Clock::now();
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, at);
        double ms = untilFrameShowing(window, start, [&] {
            if (motifModel->rowCount() != motifsBefore + 1)
                return false;
            if (motifId < 0) {
                const QList<Motif> all = file->allMotifs();
                for (const Motif &motif : all)
                    motifId = std::max(motifId, motif.motifId());
            }
            return journey.circle(motifId) != nullptr
                   && shell.item(QStringLiteral("motifPreferencesDialog")) != nullptr;
        });
        if (ms < 0)
            return fail("the motif did not show");
        window->requestActivate();
        record("adding a motif", ms, place);

        // Renaming it in its properties.
        journey.settle(300);
        QQuickItem *title = shell.item(QStringLiteral("titleField"));
        QQuickItem *save = shell.item(QStringLiteral("saveButton"));
        if (!title || !save)
            return fail("no motif properties");
        const QString name = QStringLiteral("Trust%1").arg(run);
        journey.typeInto(title, name);
        if (!waitUntil([&] { return title->property("text").toString() == name; }, 2000))
            return fail("the title was not typed");
        const QPoint saveAt = centreOf(save);
        QTest::mouseMove(window, saveAt);
        start = Clock::now();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, saveAt);
        ms = untilFrameShowing(window, start, [&] {
            QQuickItem *shown = journey.circle(motifId);
            return shown && shown->property("title").toString() == name;
        });
        if (ms < 0)
            return fail("the new title did not show");
        // The properties fade out after that.
        if (!waitUntil(
                [&] { return shell.item(QStringLiteral("motifPreferencesDialog")) == nullptr; }))
            return fail("the motif properties stayed open");
        record("renaming", ms, saveAt);

        // Coding the passage: the selection dropped on the motif.
        journey.settle(400);
        journey.selectPassage(passageStart);
        const int codings = file->totalHighlightsCount();
        const QPoint circleAt = centreOf(journey.circle(motifId));
        ms = journey.dropSelection(passageStart, circleAt, [&] {
            QQuickItem *shown = journey.circle(motifId);
            return shown && shown->property("codingText").toString() == QLatin1String("1");
        });
        if (ms < 0 || file->totalHighlightsCount() != codings + 1)
            return fail("the coding did not show");
        record("coding", ms, circleAt);
        journey.clickAt(journey.positionRect(text.indexOf(QLatin1Char('\n')) - 2).center());

        // A memo: the selection dropped on the memo column.
        journey.settle(300);
        journey.selectPassage(passageStart);
        QQuickItem *column = shell.item(QStringLiteral("memosColumn"));
        if (!column)
            return fail("no memo column");
        const int memos = file->memos(sourceId).size();
        const QPoint memoAt(centreOf(column).x(), journey.positionRect(passageStart).center().y());
        ms = journey.dropSelection(passageStart, memoAt, [&] {
            return shell.item(QStringLiteral("memoEditor")) != nullptr;
        });
        if (ms < 0 || file->memos(sourceId).size() != memos + 1)
            return fail("the memo did not show");
        record("memo", ms, memoAt);
        journey.clickAt(journey.positionRect(text.indexOf(QLatin1Char('\n')) - 2).center());

        // A search for the passage's words.
        journey.settle(300);
        shell.evaluate(QStringLiteral("CentralManager.showSearchPanel = true"));
        QQuickItem *field = nullptr;
        if (!waitUntil([&] { return (field = shell.item(QStringLiteral("searchField"))); }))
            return fail("no search field");
        journey.settle(300);
        const QStringList phrases{"neighbours grew slowly", "many seasons of shared",
                                  "trust between neighbours"};
        const QString phrase = phrases.at(run % phrases.size());
        journey.typeInto(field, phrase);
        if (!waitUntil([&] { return field->property("text").toString() == phrase; }, 2000))
            return fail("the search was not typed");
        const int expected = file->getSourceModel()->rowCount();
        const QPoint fieldAt = centreOf(field);
        start = Clock::now();
        QTest::keyClick(window, Qt::Key_Return);
        ms = untilFrameShowing(window, start, [&] {
            QQuickItem *count = shell.item(QStringLiteral("resultsCount"));
            return count && count->property("text").toString() == QString::number(expected)
                   && firstWhere(window->contentItem(), [&](QQuickItem *passage) {
                          return passage->objectName() == QLatin1String("passageText")
                                 && passage->property("text").toString().contains(phrase);
                      });
        });
        if (ms < 0)
            return fail("the search results did not show");
        record("search", ms, fieldAt);
        shell.evaluate(QStringLiteral("CentralManager.showSearchPanel = false"));
        journey.settle(400);

        // Undo and Redo from the tool bar: the memo goes and comes back.
        // The memo bar's marks, as the text's memo model holds them.
        const auto memoMarks = [&] {
            QQuickItem *answer = shell.item(QStringLiteral("answerText"));
            auto *model = answer ? answer->property("memosModel").value<QAbstractItemModel *>()
                                 : nullptr;
            return model ? model->rowCount() : -1;
        };
        for (const bool undo : {true, false}) {
            QQuickItem *button = shell.item(undo ? QStringLiteral("undoButton")
                                                 : QStringLiteral("redoButton"));
            if (!button || !waitUntil([button] { return button->isEnabled(); }, 5000))
                return fail("no undo or redo");
            const QPoint buttonAt = centreOf(button);
            QTest::mouseMove(window, buttonAt);
            journey.settle();
            const int wanted = undo ? memos : memos + 1;
            start = Clock::now();
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, buttonAt);
            ms = untilFrameShowing(window, start, [&] { return memoMarks() == wanted; });
            if (ms < 0 || file->memos(sourceId).size() != wanted)
                return fail(undo ? "the undo did not show" : "the redo did not show");
            record(undo ? "undo" : "redo", ms, buttonAt);
            journey.settle(300);
        }
        journey.clickAt(journey.positionRect(text.indexOf(QLatin1Char('\n')) - 2).center());
    }
    alarm(0);

    std::string slowest;
    double slowestMs = -1;
    for (const auto &[name, figures] : steps) {
        const double ours = median(figures.ours);
        if (ours > slowestMs) {
            slowestMs = ours;
            slowest = name;
        }
    }
    const std::string label = "journey step (" + slowest + ")";
    printComparison(label.c_str(), "one frame", steps[slowest].ours, steps[slowest].frame);
    printComparison("journey import", "one frame", import.ours, import.frame);
    for (const auto &[name, figures] : steps)
        std::printf("  (%s: ours %.1f ms, one frame %.1f ms)\n", name.c_str(), median(figures.ours),
                    median(figures.frame));
    std::fflush(stdout);
    return 0;
}
