#pragma once

#include "benchsupport.h"
#include "framedprocess.h"
#include "incubationcontroller.h"
#include "projectgenerator.h"
#include "sessionproject.h"
#include "shellobjects.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

// What the benchmarks of the application's window share: the context objects that start-up
// publishes, the main window built from its document, and waits for frames and items. Needs
// the application object, the xcb platform and QSG_RENDER_LOOP=basic (frames on this thread).
namespace tessaro::bench {

// Before the application object exists: settings in `configFolder`, and the process prepared
// for timing frames.
inline void prepareWindowProcess(const QString &configFolder)
{
    qputenv("XDG_CONFIG_HOME", configFolder.toLocal8Bit());
    prepareFramedProcess();
}

// What a benchmark of the application's window runs in: a display (an Xvfb of its own when
// DISPLAY is unset), a scratch folder in /dev/shm that also holds the settings, and the
// application object named "bench_<topic>", made once the process is prepared for timing frames.
class WindowProcess
{
public:
    WindowProcess(int &argc, char **argv, const char *topic)
        : m_scratch(QStringLiteral("/dev/shm/tessaro-bench-%1-XXXXXX").arg(QLatin1String(topic)))
    {
        if (!m_display.isReady()) {
            m_failure = "no X display and no Xvfb";
            return;
        }
        if (!m_scratch.isValid()) {
            m_failure = "no scratch folder in /dev/shm";
            return;
        }
        prepareWindowProcess(m_scratch.filePath(QStringLiteral("config")));
        m_application = std::make_unique<QApplication>(argc, argv);
        nameBenchApplication(("bench_" + std::string(topic)).c_str());
    }
    WindowProcess(const WindowProcess &) = delete;
    WindowProcess &operator=(const WindowProcess &) = delete;

    // What failed, or null when the application object exists.
    const char *failure() const { return m_failure; }
    const QTemporaryDir &scratch() const { return m_scratch; }

private:
    XvfbDisplay m_display;
    QTemporaryDir m_scratch;
    std::unique_ptr<QApplication> m_application;
    const char *m_failure = nullptr;
};

// The line that the watchdog prints.
inline char *watchdogLine()
{
    static char line[512] = "";
    return line;
}

// Standard output as it was when the watchdog was first armed: quietly() points descriptor 1 at
// /dev/null while an open runs, which is when the watchdog is most likely to fire.
inline int &watchdogOutput()
{
    static int output = -1;
    return output;
}

// Ends the benchmark after `seconds` with `line` and a line break on standard output (the
// measurements that did not finish are reported as not measured). The display server and the
// local service end with the process.
inline void armWatchdog(unsigned seconds, const char *line)
{
    std::snprintf(watchdogLine(), 512, "%s\n", line);
    std::fflush(stdout);
    if (watchdogOutput() < 0)
        watchdogOutput() = dup(STDOUT_FILENO);
    std::signal(SIGALRM, [](int) {
        const char *text = watchdogLine();
        const ssize_t written = write(watchdogOutput(), text, std::strlen(text));
        _exit(written > 0 ? 2 : 3);
    });
    alarm(seconds);
}

// The shell benchmarks' time limit: they end within two minutes, whatever the machine's load.
constexpr int BenchSeconds = 110;

// Whether one more run as long as the last (`lastRunMs`) still ends within `seconds` of the start.
inline bool anotherRunFits(Clock::time_point benchStart, double lastRunMs,
                           int seconds = BenchSeconds)
{
    return millisecondsSince(benchStart) + lastRunMs < seconds * 1000.0;
}

// Under a comparison made of fewer runs than planned, says how many there were.
inline void printRunsDone(std::size_t done, int planned)
{
    if (done < static_cast<std::size_t>(planned))
        std::printf("  (medians of %zu of %d runs: the next would pass the time limit)\n", done,
                    planned);
    std::fflush(stdout);
}

// Runs events until `condition` holds; false after `milliseconds`.
template<typename Condition>
bool waitUntil(Condition condition, int milliseconds = 30000)
{
    const Clock::time_point start = Clock::now();
    while (!condition()) {
        if (millisecondsSince(start) > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs events until the window has shown its next frame (at most five seconds).
inline bool waitForFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    bound.start(5000);
    window->update();
    return loop.exec() == 0;
}

// The item of that name under `root`, shown or not.
inline QQuickItem *findNamedItem(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findNamedItem(child, name))
            return found;
    }
    return nullptr;
}

// The visible item of that name under `root`.
inline QQuickItem *findVisibleItem(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findVisibleItem(child, name))
            return found;
    }
    return nullptr;
}

// The objects that start-up publishes, published to an engine that builds the main window.
class ShellBench
{
public:
    ShellBench()
    {
        m_engine.setIncubationController(&m_incubation);
        m_objects.publishTo(m_engine);
    }

    // As at shutdown: the project and the connection close before the window goes.
    ~ShellBench()
    {
        m_file->closeAndReset();
        m_window.reset();
    }
    ShellBench(const ShellBench &) = delete;
    ShellBench &operator=(const ShellBench &) = delete;

    // Builds and shows the main window to its first frame; null on failure.
    QQuickWindow *showMainWindow()
    {
        QQmlComponent component(&m_engine,
                                QUrl(QStringLiteral("qrc:/qml/Screens/MainScreen/MainWindow.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!m_window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return nullptr;
        }
        m_window->show();
        waitForFrame(m_window.get());
        return m_window.get();
    }

    QQuickItem *item(const QString &name) const
    {
        return findVisibleItem(m_window->contentItem(), name);
    }

    // The implementation that the dialog base of that name holds: the item of its loader.
    QObject *dialog(const QString &name) const
    {
        QQuickItem *base = item(name);
        const QList<QQuickItem *> children = base ? base->childItems() : QList<QQuickItem *>();
        for (QQuickItem *child : children) {
            if (QObject *loaded = child->property("item").value<QObject *>())
                return loaded;
        }
        return nullptr;
    }

    // Presses the button of that name as a click would; false when it is not shown.
    bool press(const QString &name) const
    {
        QQuickItem *button = item(name);
        return button && QMetaObject::invokeMethod(button, "clicked");
    }

    // Evaluates a script in the main window's scope, where the central manager is reachable.
    QVariant evaluate(const QString &script) const
    {
        QQmlExpression expression(qmlContext(m_window.get()), m_window.get(), script);
        return expression.evaluate();
    }

    // Connects the session to the local service and shows the main window at 1280 × 800, past
    // the sign-in as after a connect. What failed, or null.
    const char *showConnectedMainWindow()
    {
        bool connected = false;
        quietly([&] { connected = m_file->dataHelper().connectToServer(false); });
        if (!connected)
            return "cannot start the local service";
        if (!showMainWindow())
            return "no main window";
        m_window->resize(1280, 800);
        evaluate(
            QStringLiteral("CentralManager.connected = true; CentralManager.showLogin = false"));
        return nullptr;
    }

    // Opens the local project file in the main window, until no overlay covers the main screen;
    // false when it did not open or stayed covered for ten seconds.
    bool openInMainWindow(const QString &path)
    {
        bool opened = false;
        quietly([&] {
            opened = m_file->openProject(localProjectInfo(path), false, QString(), true, true);
        });
        return opened
               && waitUntil(
                   [&] {
                       return evaluate(QStringLiteral("CentralManager.overlayCount")).toInt() == 0;
                   },
                   10000);
    }

    QQuickWindow *window() const { return m_window.get(); }
    TPJFile *file() const { return m_file; }
    QQmlEngine &engine() { return m_engine; }

private:
    ShellObjects m_objects;
    TPJFile *m_file = m_objects.file();
    // The application's: the engine's asynchronous loads run as they do there.
    IncubationController m_incubation;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace tessaro::bench
