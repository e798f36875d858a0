// Prints:
//   local storage: ours X ms, client start Y ms, ratio R
//   open from dialog: ours X ms, session open + document GET Y ms, ratio R
//
// Medians of 10 on the xcb platform (an Xvfb of its own when DISPLAY is unset), on a generated
// project of 1,000 sources, 100,000 codings and 500 motifs. Local storage runs from pressing
// "Continue with local storage" to the open dialog's first frame, against the client's
// connectToServer(false) alone; both start once the sign-in dialog stands and has had the open
// dialog built, as it does while a user reads it. The open runs from pressing "Open Selected" to the frame in
// which the dialog has closed, against the session's open of the same file plus the password
// probe's whole-project GET. Two copies of the project take turns, so that the probe of every
// open fetches the document (it keeps the last project it was asked about). The opens stop
// when another run would pass the two-minute limit (a line under the figures then says how many
// ran); should one run not end in time, the line says it was not measured.

#include "benchsupport.h"
#include "framedprocess.h"
#include "project.h"
#include "projectgenerator.h"
#include "shellbench.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 10;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_open: %s\n", what);
    return 1;
}

// Whether the sign-in dialog has had the open dialog built, hidden, beside it; the window is
// idle again once it has.
bool openDialogBuilt(QQuickWindow *window)
{
    const QList<QQuickItem *> children = window->contentItem()->childItems();
    for (const QQuickItem *child : children) {
        if (child->objectName() != QLatin1String("spareLoader"))
            continue;
        const auto *built = child->property("item").value<QObject *>();
        return built && built->objectName() == QLatin1String("open");
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const Clock::time_point benchStart = Clock::now();
    WindowProcess process(argc, argv, "open");
    if (const char *failed = process.failure())
        return fail(failed);
    const QTemporaryDir &scratch = process.scratch();

    const QString first = scratch.filePath(QStringLiteral("first.tpj"));
    const QString second = scratch.filePath(QStringLiteral("second.tpj"));
    const ProjectSize size = largeSessionProject();
    generateProject(first.toStdString(), size);
    copyProject(first.toStdString(), {second.toStdString()});

    // Both projects listed, each with a fresh backup time (no backup copy during the runs), and
    // no introduction.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QJsonArray recent;
    for (const QString &path : {first, second})
        recent.append(QJsonObject{{QStringLiteral("name"), QFileInfo(path).fileName()},
                                  {QStringLiteral("path"), path},
                                  {QStringLiteral("backup"), now}});
    {
        QSettings settings;
        settings.setValue(QStringLiteral("recentFiles"),
                          QString::fromUtf8(QJsonDocument(recent).toJson(QJsonDocument::Compact)));
        settings.setValue(QStringLiteral("lastAuthor"), QStringLiteral("Bench"));
        settings.setValue(QStringLiteral("showFirstTimeIntro"), false);
    }

    // BENCH_VERBOSE prints every run on standard error.
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    ShellBench shell;
    QQuickWindow *window = shell.showMainWindow();
    if (!window)
        return fail("no main window");
    TPJFile *file = shell.file();

    // Local storage: the button to the open dialog's first frame.
    std::vector<double> startOurs, startClient;
    for (int run = 0; run < Runs; ++run) {
        // The open dialog of the last run has faded out, and the sign-in dialog stands.
        if (!waitUntil([&] {
                return shell.item(QStringLiteral("localButton")) != nullptr
                       && shell.item(QStringLiteral("open")) == nullptr && openDialogBuilt(window);
            }))
            return fail("no sign-in dialog");
        waitForFrame(window);
        const Clock::time_point start = Clock::now();
        shell.press(QStringLiteral("localButton"));
        if (!waitUntil([&] { return shell.item(QStringLiteral("recentList")) != nullptr; }))
            return fail("no open dialog");
        if (!waitForFrame(window))
            return fail("no frame");
        startOurs.push_back(millisecondsSince(start));
        if (verbose)
            std::fprintf(stderr, "local storage %d: %.0f ms\n", run, startOurs.back());
        // "Sign in" closes the connection and brings the sign-in dialog back; the sign-in dialog
        // has a button of that name too, which is gone once it has faded out.
        if (!waitUntil([&] { return shell.item(QStringLiteral("login")) == nullptr; }))
            return fail("the sign-in dialog stays");
        shell.press(QStringLiteral("signInButton"));
        if (!waitUntil([&] { return openDialogBuilt(window); }))
            return fail("no sign-in dialog");
        waitForFrame(window);

        const Clock::time_point clientStart = Clock::now();
        bool connected = false;
        quietly([&] { connected = file->dataHelper().connectToServer(false); });
        startClient.push_back(millisecondsSince(clientStart));
        if (!connected)
            return fail("the client cannot start the local service");
        file->dataHelper().closeConnection();
    }
    printComparison("local storage", "client start", startOurs, startClient);

    // Open from the dialog: "Open Selected" on the second row, the project not opened last. The
    // whole benchmark stays under two minutes.
    const int left = std::max(5, BenchSeconds
                                     - static_cast<int>(millisecondsSince(benchStart) / 1000));
    char line[256];
    std::snprintf(line, sizeof line,
                  "open from dialog: not measured (%d runs done after %d s; the main screen was "
                  "still being built for the large project)",
                  0, BenchSeconds);
    armWatchdog(static_cast<unsigned>(left), line);
    shell.press(QStringLiteral("localButton"));
    std::vector<double> openOurs, openSession;
    double lastRun = 0;
    for (int run = 0; run < Runs; ++run) {
        if (run > 0 && !anotherRunFits(benchStart, lastRun))
            break;
        const Clock::time_point runStart = Clock::now();
        if (!waitUntil([&] { return shell.item(QStringLiteral("recentList")) != nullptr; }))
            return fail("no open dialog");
        // The dialog's implementation is built asynchronously, as the application builds it.
        QObject *dialog = nullptr;
        if (!waitUntil([&] { return (dialog = shell.dialog(QStringLiteral("open"))) != nullptr; }))
            return fail("no open dialog implementation");
        if (!waitUntil([&] { return dialog->property("rows").toList().size() == 2; }))
            return fail("the recent list is not complete");
        dialog->setProperty("selected", 1);
        const QString path
            = dialog->property("rows").toList().at(1).toMap().value(QStringLiteral("path")).toString();
        waitForFrame(window);

        const Clock::time_point start = Clock::now();
        quietly([&] { shell.press(QStringLiteral("openSelectedButton")); });
        if (!waitUntil([&] { return shell.item(QStringLiteral("open")) == nullptr; }))
            return fail("the open dialog stays");
        if (!waitForFrame(window))
            return fail("no frame");
        openOurs.push_back(millisecondsSince(start));
        std::snprintf(line, sizeof line,
                      "open from dialog: not measured (%d of %d runs done after %d s; the main "
                      "screen was still being built for the large project)",
                      run + 1, Runs, BenchSeconds);
        armWatchdog(static_cast<unsigned>(
                        std::max(1, BenchSeconds
                                        - static_cast<int>(millisecondsSince(benchStart) / 1000))),
                    line);
        if (verbose)
            std::fprintf(stderr, "open from dialog %d: %.0f ms\n", run, openOurs.back());
        if (!file->isOpened())
            return fail("the dialog did not open the project");
        file->close();

        // The same file once more, as the session opens it after the probe's GET.
        const Clock::time_point sessionStart = Clock::now();
        bool opened = false;
        quietly([&] {
            Project probe(localProjectInfo(path));
            opened = probe.isOpened()
                     && file->openProject(localProjectInfo(path), false, QString(), true, false);
        });
        openSession.push_back(millisecondsSince(sessionStart));
        if (verbose)
            std::fprintf(stderr, "session open %d: %.0f ms\n", run, openSession.back());
        if (!opened)
            return fail("the session cannot open the project");
        file->close();
        lastRun = millisecondsSince(runStart);
    }
    alarm(0);
    printComparison("open from dialog", "session open + document GET", openOurs, openSession);
    printRunsDone(openOurs.size(), Runs);
    return 0;
}
