// Prints:
//   report data and page: ours X ms, saved page Y ms, ratio R
//   canvas images, 300 motifs: ours X ms, ten grabs Y ms, ratio R
//
// Medians of 3 on the xcb platform (an Xvfb of its own when DISPLAY is unset).
//
// The first line uses a generated project of 200 sources, 500 codings, 300 motifs and 500 memos:
// the page of 1,000 sources and 20,000 quotes takes over a minute a load here, and a page of
// 1,000 sources with 500 quotes still some 10 s, beyond what a benchmark may run. Ours calls the controller's writeReportData (no pictures) until the
// report viewer it opens has rendered every quote; the reference opens a new viewer on a copy of
// that folder until the same. The engine is warmed by an untimed first report.
//
// The second line uses a project of 1,000 sources, 20,000 codings, 300 motifs and 2,000 memos,
// opened through the session on the real local service. Ours runs the report's pixmap generator through its ten canvas steps
// (hierarchy and overlap pictures off) from step 1 to its completion: the canvas is built, grabbed
// and saved ten times and re-sorted four times. The reference grabs one canvas of the same
// circles, built before the clock starts, ten times in a chain, each saved as the generator saves.

#include "apphelper.h"
#include "benchfail.h"
#include "benchsupport.h"
#include "framedprocess.h"
#include "motifmodel.h"
#include "projectgenerator.h"
#include "qmlregistration.h"
#include "reportviewer.h"
#include "sessionengine.h"
#include "sessionproject.h"
#include "tpjfile.h"
#include "undomanager.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 3;
constexpr int Motifs = 300;

// With `generator` set the report's generator, else one prepared canvas of the same circles that
// `grabTen` grabs ten times. `finished` turns true at the end of either.
const char HostDocument[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import Tessaro 1.4
import "qrc:/qml/Components"
import "qrc:/qml/Motif/CircleMotif"

Window {
    id: window

    property bool generator: true
    property string folder: ""
    property bool finished: false
    property int built: 0

    width: 1000
    height: 760

    function start() {
        if (generator)
            pixmaps.item.step = 1
        else
            grabNext(0)
    }

    function grabNext(index) {
        surface.grabToImage(function (result) {
            appHelper.saveGrabbedItem(result, folder + "/reference_" + index + ".png")
            if (index < 9)
                grabNext(index + 1)
            else
                window.finished = true
        })
    }

    Loader {
        id: pixmaps

        active: window.generator
        sourceComponent: ReportPixmapGenerator {
            outputFolder: window.folder
            onCompleted: window.finished = true
        }
    }

    Item {
        id: surface

        x: -100000
        width: 2000
        height: 2000
        visible: !window.generator

        Item {
            id: content

            x: 20
            y: 20
            width: CentralManager.canvasBaseWidth
            height: CentralManager.canvasBaseHeight
            scale: 2.5
            transformOrigin: Item.TopLeft

            CircleMotifCanvasMouseArea {
                id: canvasMouse

                anchors.fill: parent
                canvasContainer: content
                dropArea: canvasDrop
            }
            CircleMotifCanvasDropArea {
                id: canvasDrop

                anchors.fill: parent
                canvasContainer: content
                mouseArea: canvasMouse
            }
            Repeater {
                id: circles

                model: window.generator ? null : motifs
                delegate: CircleMotifLevel0Delegate {
                    width: content.width
                    height: content.height
                    dataSource: model
                    canvasScale: 2.5
                    autoposition: CentralManager.getAutoposition(index, circles.count)
                    forceAutoPosition: true
                    showNumberOfCodings: true
                    mouseArea: canvasMouse
                    dropArea: canvasDrop
                    Component.onCompleted: ++window.built
                }
            }
        }
    }

    MotifProxyModel {
        id: motifs
    }
}
)";

// Runs one window of the host to its end: the milliseconds from start() to `finished`; negative
// when it did not finish within two minutes.
double runOnce(QQmlEngine &engine, QQmlComponent &host, bool generator, const QString &folder)
{
    std::unique_ptr<QObject> object(host.createWithInitialProperties(
        {{QStringLiteral("generator"), generator}, {QStringLiteral("folder"), folder}}));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(host.errorString()));
        return -1;
    }
    window->show();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (window->property("finished").toBool()
            || (!generator && window->property("built").toInt() >= Motifs && window->isExposed()))
            loop.quit();
    });
    poll.start(1);
    // The reference's canvas is built and shown before the clock starts.
    if (!generator)
        loop.exec();
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(120000);
    const Clock::time_point start = Clock::now();
    QMetaObject::invokeMethod(window, "start");
    while (!window->property("finished").toBool() && bound.isActive())
        loop.exec();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const bool finished = window->property("finished").toBool();
    poll.stop();
    window->close();
    object.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.collectGarbage();
    return finished ? elapsed : -1;
}

// Waits until the viewer's page has loaded and been laid out; the number of rendered quotes, or
// -1 when the page did not finish within two minutes.
int waitForPage(ReportViewer &viewer)
{
    auto *view = viewer.findChild<QWebEngineView *>(QStringLiteral("webView"));
    if (!view)
        return -1;
    QEventLoop loop;
    int quotes = -1;
    const auto connection = QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&](bool) {
        view->page()
            ->runJavaScript(QStringLiteral(
                                "document.body.offsetHeight >= 0 ? "
                                "document.querySelectorAll('#text-by-theme blockquote').length : 0"),
                            [&](const QVariant &count) {
                                quotes = count.toInt();
                                loop.quit();
                            });
    });
    viewer.resize(1280, 760);
    viewer.show();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return quotes;
}

// One report of the open project written into a new folder and shown until its page has
// rendered, then the same page opened anew from a copy of the folder: the milliseconds of each,
// negative when either failed or the two showed different numbers of quotes.
std::pair<double, double> reportOnce(AppHelper &helper, const QString &folder)
{
    const QString copy = folder + QStringLiteral("-copy");
    int shownQuotes = -1;
    double shown = -1;
    Clock::time_point start;
    AppHelper::setReportViewer([&](const QString &page, const QString &written) {
        ReportViewer viewer(page, written, 1);
        shownQuotes = waitForPage(viewer);
        shown = millisecondsSince(start);
        if (!AppHelper::copyRecursively(written, copy))
            shownQuotes = -1;
    });
    QDir().mkpath(folder);
    start = Clock::now();
    const bool written = helper.writeReportData(folder, QVariantList(), false, false);
    AppHelper::setReportViewer({});
    if (!written || shownQuotes <= 0)
        return {-1, -1};
    const Clock::time_point reopened = Clock::now();
    ReportViewer viewer(copy + QStringLiteral("/report.html"), copy, 1);
    const int quotes = waitForPage(viewer);
    const double saved = millisecondsSince(reopened);
    if (quotes != shownQuotes)
        return {-1, -1};
    return {shown, saved};
}

// The first line of the output, on the smaller project.
bool benchReportData(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("data.tpj"));
    ProjectSize size;
    size.sources = 200;
    size.codings = 500;
    size.memos = 500;
    size.motifs = Motifs;
    size.answerLength = 500;
    generateProject(path.toStdString(), size);
    TPJFile *session = TPJFile::instance();
    if (!openOnSession(path))
        return false;
    UndoManager undoManager(session);
    AppHelper helper(&undoManager, session);
    bool done = reportOnce(helper, dir.filePath(QStringLiteral("data-warm"))).first >= 0;
    std::vector<double> ours, saved;
    for (int run = 0; done && run < Runs; ++run) {
        const auto [shown, reopened] = reportOnce(helper,
                                                  dir.filePath(QStringLiteral("data-%1").arg(run)));
        done = shown >= 0;
        ours.push_back(shown);
        saved.push_back(reopened);
    }
    quietly([&] { session->closeAndReset(); });
    if (done)
        printComparison("report data and page", "saved page", ours, saved);
    return done;
}
} // namespace

int main(int argc, char *argv[])
{
    XvfbDisplay display;
    if (!display.isReady())
        return fail("no X display and no Xvfb");
    prepareFramedProcess();
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    nameBenchApplication("bench_report");

    QTemporaryDir dir(QStringLiteral("/tmp/tessaro-bench-report-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder");
    registerQmlTypes();
    TPJFile *session = TPJFile::instance();
    session->init();
    if (!benchReportData(dir))
        return fail("the report was not written or shown");

    const QString path = dir.filePath(QStringLiteral("report.tpj"));
    ProjectSize size;
    size.sources = 1000;
    size.codings = 20000;
    size.memos = 2000;
    size.motifs = Motifs;
    size.answerLength = 500;
    generateProject(path.toStdString(), size);
    // Every motif on the canvas.
    const std::string script = dir.filePath(QStringLiteral("lift.sql")).toStdString();
    std::ofstream(script) << "update tbl_motif set \"parentMotifId\" = -1;\n";
    if (!runSqlite3(path.toStdString(), script))
        return fail("cannot lift the motifs");

    if (!openOnSession(path))
        return fail("cannot open the project");
    if (session->getMotifModel()->rowCount() != size.motifs)
        return fail("the project's motifs did not load");

    UndoManager undoManager(session);
    AppHelper appHelper(&undoManager, session);
    SessionEngine published(session, &undoManager, &appHelper);
    QQmlEngine &engine = published.engine();
    QQmlComponent host(&engine);
    host.setData(HostDocument, QUrl(QStringLiteral("qrc:/bench_report.qml")));
    if (host.isError())
        return fail(qPrintable(host.errorString()));

    int folders = 0;
    auto folder = [&] {
        const QString name = dir.filePath(QStringLiteral("run%1").arg(++folders));
        QDir().mkpath(name);
        return name;
    };
    // One of each first, so that every document is compiled.
    if (runOnce(engine, host, true, folder()) < 0 || runOnce(engine, host, false, folder()) < 0)
        return fail("the pictures were not made");
    std::vector<double> ours, grabs;
    for (int run = 0; run < Runs; ++run) {
        const double generated = runOnce(engine, host, true, folder());
        const double reference = runOnce(engine, host, false, folder());
        if (generated < 0 || reference < 0)
            return fail("the pictures were not made");
        ours.push_back(generated);
        grabs.push_back(reference);
    }
    printComparison("canvas images, 300 motifs", "ten grabs", ours, grabs);
    quietly([&] { session->closeAndReset(); });
    return 0;
}
