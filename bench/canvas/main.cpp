// Prints:
//   canvas first frame: ours X ms, empty scene Y ms, ratio R
//
// Medians of 7 on the xcb platform (an Xvfb of its own when DISPLAY is unset), with a generated
// project of 1,000 motifs, 300 of them top-level, opened through the session on the real local
// service. Ours runs from showing a window that hosts the canvas (its mouse and drop areas, the
// canvas's motif model and one asynchronously loaded level-0 delegate per top-level motif)
// until every delegate has loaded and the next frame is swapped; the reference runs from
// showing the same window with the canvas switched off to its first frame. Both documents are
// compiled before the clock starts.

#include "benchsupport.h"
#include "framewait.h"
#include "modelinstantiator.h"
#include "motifmodel.h"
#include "projectgenerator.h"
#include "qmlregistration.h"
#include "tpjfile.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 7;
constexpr int TopLevelMotifs = 300;

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    return 1;
}

// The canvas as the main screen hosts it, or with `canvas` false the same window empty.
const char HostDocument[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Models"
import "qrc:/qml/Motif/CircleMotif"

Window {
    id: window

    property bool canvas: true
    property int loaded: 0
    readonly property real baseScale: Math.min(width / CentralManager.canvasBaseWidth,
                                               height / CentralManager.canvasBaseHeight)

    width: 1050
    height: 788
    color: "#0f1140"

    Item {
        id: container

        x: 20
        y: 20
        width: CentralManager.canvasBaseWidth * window.baseScale - 40
        height: CentralManager.canvasBaseHeight * window.baseScale - 40

        Loader {
            id: canvasMouse

            anchors.fill: parent
            active: window.canvas
            source: "qrc:/qml/Motif/CircleMotif/CircleMotifCanvasMouseArea.qml"
            onLoaded: item.canvasContainer = container
        }
        Loader {
            id: canvasDrop

            anchors.fill: parent
            active: window.canvas
            source: "qrc:/qml/Motif/CircleMotif/CircleMotifCanvasDropArea.qml"
            onLoaded: {
                item.canvasContainer = container
                item.mouseArea = canvasMouse.item
            }
        }
        Repeater {
            model: window.canvas ? motifs : null
            delegate: Loader {
                id: level0

                readonly property var row: model
                readonly property var autoPosition: CentralManager.getAutoposition(index,
                                                                                   motifs.count)
                asynchronous: true
                source: "qrc:/qml/Motif/CircleMotif/CircleMotifLevel0Delegate.qml"
                onLoaded: {
                    item.width = container.width
                    item.height = container.height
                    item.dataSource = level0.row
                    item.autoposition = Qt.binding(function () { return level0.autoPosition })
                    item.mouseArea = canvasMouse.item
                    item.dropArea = canvasDrop.item
                    ++window.loaded
                }
            }
        }
    }

    MotifsModel {
        id: motifs
    }

    Component.onCompleted: CentralManager.canvasBaseScale = baseScale
}
)";

// Runs events until every level-0 delegate has loaded (at most thirty seconds).
bool waitForDelegates(QObject *window, int count)
{
    QElapsedTimer bound;
    bound.start();
    while (window->property("loaded").toInt() < count) {
        if (bound.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Shows a new window of the host and returns the milliseconds to its first frame with all its
// delegates loaded; a negative number when it failed.
double showOnce(QQmlComponent &host, bool canvas, int delegates)
{
    std::unique_ptr<QObject> object(
        host.createWithInitialProperties({{QStringLiteral("canvas"), canvas}}));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(host.errorString()));
        return -1;
    }
    const Clock::time_point start = Clock::now();
    window->show();
    if (canvas && !waitForDelegates(window, delegates))
        return -1;
    if (!waitForFrame(window, 10000))
        return -1;
    const double elapsed = millisecondsSince(start);
    if (!qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        std::fprintf(stderr, "%s %.1f ms\n", canvas ? "canvas" : "empty", elapsed);
    window->close();
    object.reset();
    QCoreApplication::processEvents();
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    XvfbDisplay display;
    if (!display.isReady())
        return fail("no X display and no Xvfb");
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Frames on the GUI thread, so that the frame signal arrives where the clock runs.
    qputenv("QSG_RENDER_LOOP", "basic");
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(dropMessages);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_canvas"));

    QTemporaryDir dir(QStringLiteral("/tmp/tessaro-bench-canvas-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder");
    const QString path = dir.filePath(QStringLiteral("canvas.tpj"));
    ProjectSize size;
    size.sources = 50;
    size.codings = 5000;
    size.memos = 10;
    size.motifs = 1000;
    size.answerLength = 500;
    generateProject(path.toStdString(), size);
    // The generator puts a tenth of the motifs at the top: lift the next 200 there too (their
    // children and grandchildren follow them), and keep every circle on the canvas.
    const std::string script = dir.filePath(QStringLiteral("lift.sql")).toStdString();
    std::ofstream(script) << "update tbl_motif set \"parentMotifId\" = -1 where \"motifId\" <= "
                          << TopLevelMotifs << ";\n"
                          << "update tbl_motif set x = 20 + x % 660, y = 20 + y % 485;\n";
    if (!runSqlite3(path.toStdString(), script))
        return fail("cannot lift the motifs");

    registerQmlTypes();
    TPJFile *session = TPJFile::instance();
    session->init();
    bool opened = false;
    quietly([&] {
        opened = session->dataHelper().connectToServer(false)
                 && session->openProject(QJsonObject{{QStringLiteral("name"), path}}, false,
                                         QString(), false, true);
    });
    if (!opened)
        return fail("cannot open the project");
    if (session->getMotifModel()->rowCount() != size.motifs)
        return fail("the project's motifs did not load");

    ModelInstantiator instantiator;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("tpjFile"), session);
    engine.rootContext()->setContextProperty(QStringLiteral("instantiator"), &instantiator);
    engine.rootContext()->setContextProperty(QStringLiteral("undoManager"), nullptr);
    engine.rootContext()->setContextProperty(QStringLiteral("appHelper"), nullptr);
    QQmlComponent host(&engine);
    host.setData(HostDocument, QUrl(QStringLiteral("qrc:/bench_canvas.qml")));
    if (host.isError())
        return fail(qPrintable(host.errorString()));

    // One of each first, so that every document the canvas loads is compiled.
    if (showOnce(host, true, TopLevelMotifs) < 0 || showOnce(host, false, 0) < 0)
        return fail("the canvas did not show");
    std::vector<double> ours, empty;
    for (int run = 0; run < Runs; ++run) {
        const double withCanvas = showOnce(host, true, TopLevelMotifs);
        const double withoutCanvas = showOnce(host, false, 0);
        if (withCanvas < 0 || withoutCanvas < 0)
            return fail("no frame");
        ours.push_back(withCanvas);
        empty.push_back(withoutCanvas);
    }
    printComparison("canvas first frame", "empty scene", ours, empty);
    quietly([&] { session->closeAndReset(); });
    return 0;
}
