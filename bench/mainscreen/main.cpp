// Prints:
//   main screen after open: ours X ms, empty project Y ms, ratio R
//   (the hosted panels that were present)
//   live resize: ours X ms, minimal window Y ms, ratio R
//   (how long after fileOpened the large project's circles and coded share were shown)
//
// Medians of 10 on the xcb platform (an Xvfb of its own when DISPLAY is unset). After open: from
// the session's fileOpened to the first frame of the main screen without the open dialog, for
// the large project of bench_open (1,000 sources, 100,000 codings, 500 motifs) against a new
// empty project; the opens stop when another run would pass the two-minute limit, and a line
// under the figures then says how many ran. Live resize: 60 resizes 5 ms apart through the
// window system (spontaneous resize events), from the first to the frame laid out at the last
// size, the main window with the empty project open against a bare Quick Controls 1 window; its
// runs stop at half the limit. The main screen shows an opened project before its models load;
// when time is left, a last open of the large project tells how long after fileOpened the
// canvas's circles and the status bar's coded share were shown.

#include "benchsupport.h"
#include "framedprocess.h"
#include "projectgenerator.h"
#include "shellbench.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 10;
constexpr int Resizes = 60;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_mainscreen: %s\n", what);
    return 1;
}

// The documents that the main screen hosts by path, when they are built.
const char *const hostedDocuments[] = {"Motif/Views/Overlap/MotifOverlapView.qml",
                                       "Motif/Views/Hierarchy/MotifHierarchyView.qml",
                                       "Motif/TreeViewMotif/TreeViewCanvas.qml",
                                       "Motif/CircleMotif/CircleMotifCanvasMouseArea.qml",
                                       "Motif/CircleMotif/CircleMotifCanvasDropArea.qml",
                                       "Motif/Models/MotifsModel.qml",
                                       "Motif/CircleMotif/CircleMotifLevel0Delegate.qml",
                                       "controls/MotifBasicPreferenceBar.qml",
                                       "Source/TabBar.qml",
                                       "Source/SourcesList.qml",
                                       "StructuredQuestion/StructuredQuestionSourcePanel.qml",
                                       "metadata/MetadataPanel.qml",
                                       "metadata/MetadataSummaryPanel.qml",
                                       "searchpanel/SearchPanel.qml",
                                       "searchpanel/SearchResultsPanel.qml",
                                       "searchpanel/PartialAnswersPanel.qml"};

// Milliseconds from fileOpened to the first frame without the open dialog.
double openToFrame(ShellBench &shell, QQuickWindow *window, const QString &path, bool &ok)
{
    TPJFile *file = shell.file();
    Clock::time_point opened;
    bool seen = false;
    const QMetaObject::Connection watch = QObject::connect(file, &TPJFile::fileOpened, [&] {
        opened = Clock::now();
        seen = true;
    });
    quietly([&] { ok = file->openProject(localProjectInfo(path), false, QString(), true, true); });
    QObject::disconnect(watch);
    ok = ok && seen
         && waitUntil([&] { return shell.item(QStringLiteral("open")) == nullptr; }, 10000)
         && waitForFrame(window);
    return millisecondsSince(opened);
}

// The top-level motifs of the session's motif list.
int topLevelMotifs(TPJFile *file)
{
    const QList<Motif> motifs = file->getMotifModel()->items();
    return static_cast<int>(std::count_if(motifs.begin(), motifs.end(), [](const Motif &motif) {
        return motif.parentMotifId() <= 0;
    }));
}

// The top-level circles that the canvas holds.
int circlesOnCanvas(const ShellBench &shell)
{
    QQuickItem *canvas = shell.item(QStringLiteral("circleCanvas"));
    const QList<QQuickItem *> children = canvas ? canvas->childItems() : QList<QQuickItem *>();
    return static_cast<int>(std::count_if(children.begin(), children.end(), [](QQuickItem *child) {
        auto *circle = child->property("item").value<QQuickItem *>();
        return circle && circle->property("motifId").toInt() > 0;
    }));
}

// Whether the status bar shows a coded share of the whole project above 0.
bool codedShareShown(const ShellBench &shell)
{
    QQuickItem *bar = shell.item(QStringLiteral("statusBar"));
    const QString text = bar ? bar->property("textRight").toString() : QString();
    return text.endsWith(QLatin1String("% total)")) && !text.endsWith(QLatin1String("(0% total)"));
}

// Milliseconds from fileOpened until every top-level motif has its circle on the canvas and the
// status bar shows the coded share of the project; negative when that did not happen within
// boundMs.
double openToFilled(ShellBench &shell, const QString &path, int motifs, int boundMs, int &circles)
{
    TPJFile *file = shell.file();
    Clock::time_point opened = Clock::now();
    const QMetaObject::Connection watch = QObject::connect(file, &TPJFile::fileOpened,
                                                           [&] { opened = Clock::now(); });
    bool ok = false;
    quietly([&] { ok = file->openProject(localProjectInfo(path), false, QString(), true, true); });
    QObject::disconnect(watch);
    ok = ok
         && waitUntil(
             [&] {
                 if (file->modelsWaiting() || file->getMotifModel()->rowCount() != motifs)
                     return false;
                 circles = topLevelMotifs(file);
                 return circlesOnCanvas(shell) == circles && codedShareShown(shell);
             },
             boundMs);
    return ok ? millisecondsSince(opened) : -1;
}

// Milliseconds from the first of the resizes to the frame laid out at the last size.
double liveResize(QQuickWindow *window, bool &ok)
{
    const QSize base(1200, 760);
    const QSize last(base.width() + Resizes, base.height() + Resizes / 2);
    const Clock::time_point start = Clock::now();
    for (int step = 1; step <= Resizes; ++step) {
        window->resize(base.width() + step, base.height() + step / 2);
        const Clock::time_point stepStart = Clock::now();
        waitUntil([&] { return millisecondsSince(stepStart) >= 5; });
    }
    const QVariant resizing = window->property("isResizing");
    ok = waitUntil(
             [&] {
                 return window->size() == last
                        && (!resizing.isValid() || !window->property("isResizing").toBool());
             },
             10000)
         && waitForFrame(window);
    return millisecondsSince(start);
}

} // namespace

int main(int argc, char *argv[])
{
    const Clock::time_point benchStart = Clock::now();
    WindowProcess process(argc, argv, "mainscreen");
    if (const char *failed = process.failure())
        return fail(failed);
    const QTemporaryDir &scratch = process.scratch();
    QSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);

    const QString large = scratch.filePath(QStringLiteral("large.tpj"));
    const QString empty = scratch.filePath(QStringLiteral("empty.tpj"));
    const ProjectSize size = largeSessionProject();
    generateProject(large.toStdString(), size);

    ShellBench shell;
    QQuickWindow *window = shell.showMainWindow();
    if (!window)
        return fail("no main window");
    TPJFile *file = shell.file();
    if (!waitUntil([&] { return shell.item(QStringLiteral("localButton")) != nullptr; }))
        return fail("no sign-in dialog");
    quietly([&] { shell.press(QStringLiteral("localButton")); });
    if (!waitUntil([&] { return shell.item(QStringLiteral("recentList")) != nullptr; }))
        return fail("no open dialog");
    bool created = false;
    quietly(
        [&] { created = file->openProject(localProjectInfo(empty), true, QString(), true, true); });
    if (!created)
        return fail("cannot create the empty project");
    file->close();

    std::printf("hosted panels present:");
    int present = 0;
    for (const char *document : hostedDocuments) {
        if (QFile::exists(QStringLiteral(":/qml/") + QLatin1String(document))) {
            std::printf(" %s", document);
            ++present;
        }
    }
    std::printf(present ? "\n" : " none\n");
    std::fflush(stdout);

    // Live resize: the main window with the empty project against a bare window.
    bool reopened = false;
    quietly([&] {
        reopened = file->openProject(localProjectInfo(empty), false, QString(), true, true);
    });
    if (!reopened || !waitUntil([&] { return shell.item(QStringLiteral("open")) == nullptr; }))
        return fail("cannot open the empty project");
    QQmlComponent minimalComponent(&shell.engine());
    minimalComponent.setData("import QtQuick 2.15\nimport QtQuick.Controls 1.4\n"
                             "ApplicationWindow { width: 1200; height: 760 }\n",
                             QUrl());
    std::unique_ptr<QQuickWindow> minimal(qobject_cast<QQuickWindow *>(minimalComponent.create()));
    if (!minimal)
        return fail("no minimal window");
    minimal->show();
    waitForFrame(minimal.get());
    // The resizes take at most half of the time limit, so that the opens have the rest.
    std::vector<double> resizeOurs, resizeMinimal;
    double lastResizeRun = 0;
    for (int run = 0; run < Runs; ++run) {
        if (run > 0 && !anotherRunFits(benchStart, lastResizeRun, BenchSeconds / 2))
            break;
        const Clock::time_point runStart = Clock::now();
        for (QQuickWindow *target : {window, minimal.get()}) {
            target->resize(1200, 760);
            waitUntil([&] { return target->size() == QSize(1200, 760); }, 5000);
            waitForFrame(target);
            bool ok = false;
            const double ms = liveResize(target, ok);
            if (!ok)
                return fail("the resize did not arrive");
            (target == window ? resizeOurs : resizeMinimal).push_back(ms);
        }
        lastResizeRun = millisecondsSince(runStart);
    }
    printComparison("live resize", "minimal window", resizeOurs, resizeMinimal);
    printRunsDone(resizeOurs.size(), Runs);
    file->close();

    // Opens, large and empty in turn; the whole benchmark stays under two minutes.
    std::vector<double> openLarge, openEmpty;
    char line[256];
    const auto arm = [&](int done) {
        std::snprintf(line, sizeof line,
                      "main screen after open: not measured (%d of %d runs done after %d s; the "
                      "main screen was still being built for the large project)",
                      done, Runs, BenchSeconds);
        armWatchdog(static_cast<unsigned>(
                        std::max(1, BenchSeconds
                                        - static_cast<int>(millisecondsSince(benchStart) / 1000))),
                    line);
    };
    arm(0);
    double lastRun = 0;
    for (int run = 0; run < Runs; ++run) {
        if (run > 0 && !anotherRunFits(benchStart, lastRun))
            break;
        const Clock::time_point runStart = Clock::now();
        for (const bool big : {true, false}) {
            if (!waitUntil([&] { return shell.item(QStringLiteral("recentList")) != nullptr; }))
                return fail("no open dialog");
            waitForFrame(window);
            bool ok = false;
            const double ms = openToFrame(shell, window, big ? large : empty, ok);
            if (!ok)
                return fail("cannot open the project");
            (big ? openLarge : openEmpty).push_back(ms);
            if (!big)
                arm(run + 1);
            file->close();
        }
        lastRun = millisecondsSince(runStart);
    }
    alarm(0);
    printComparison("main screen after open", "empty project", openLarge, openEmpty);
    printRunsDone(openLarge.size(), Runs);

    // What the user waits for after that frame: one more open of the large project, until the
    // canvas holds its circles and the status bar its coded share (within what is left of the
    // limit).
    const int fillBoundMs = 8000;
    if (anotherRunFits(benchStart, fillBoundMs + 2000)) {
        if (!waitUntil([&] { return shell.item(QStringLiteral("recentList")) != nullptr; }))
            return fail("no open dialog");
        int circles = 0;
        const double filled = openToFilled(shell, large, size.motifs, fillBoundMs, circles);
        if (filled < 0)
            std::printf("  (one more open of the large project: its circles and coded share were "
                        "not shown within %d ms of fileOpened)\n",
                        fillBoundMs);
        else
            std::printf("  (one more open of the large project: all %d top-level circles and "
                        "the coded share were shown %.1f ms after fileOpened)\n",
                        circles, filled);
        std::fflush(stdout);
        file->close();
    }

    return 0;
}
