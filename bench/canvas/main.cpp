// Prints:
//   canvas first frame: ours X ms, empty scene Y ms, ratio R
//   canvas against its floor: ours X ms, floor Y ms, ratio R
//
// Medians of 7 on the xcb platform (an Xvfb of its own when DISPLAY is unset), with a generated
// project of 1,000 motifs, 300 of them top-level, opened through the session on the real local
// service. Ours runs from switching on the canvas of a new window (its mouse and drop areas, the
// canvas's motif model and one level-0 delegate per top-level motif, loaded as the main screen
// loads them) and showing it, until the first frame swapped with every delegate loaded; the
// reference runs from showing the same window with the canvas off to its first frame swapped.
// The delegates load asynchronously, with the engine incubating through the application's
// incubation controller. Both documents are compiled before the clock starts.
//
// The floor is the same canvas with a stripped-down level-0 delegate of the same structure: one
// rectangle and one text per motif, and each circle's path of children whose delegates are a
// rectangle and a text too. It shows the least that one item per motif, asynchronous level-0
// delegates and a path view per circle cost; the ratio is what the circles' states, rings,
// gradients and titles add on top.

#include "benchfail.h"
#include "benchsupport.h"
#include "framedprocess.h"
#include "framewait.h"
#include "motifmodel.h"
#include "projectgenerator.h"
#include "qmlregistration.h"
#include "sessionengine.h"
#include "sessionproject.h"
#include "tpjfile.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 7;
constexpr int TopLevelMotifs = 300;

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
    property url delegateSource: "qrc:/qml/Motif/CircleMotif/CircleMotifLevel0Delegate.qml"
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
                source: window.delegateSource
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

// The floor's level-0 delegate: the properties the host sets, one rectangle and one text, and the
// children's path with a rectangle and a text per child.
const char FloorDelegate[] = R"(
import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Motif/CircleMotif"

Item {
    id: delegate

    property var dataSource
    property var autoposition: ({ x: 0, y: 0 })
    property var mouseArea: null
    property var dropArea: null

    visible: dataSource !== undefined && dataSource !== null && dataSource.visible === true

    Rectangle {
        id: circle

        readonly property int motifId: delegate.dataSource ? delegate.dataSource.motifId : 0
        readonly property real scaledR: Units.dp(25)

        x: (delegate.dataSource ? delegate.dataSource.x : 0) * CentralManager.canvasBaseScale
           - width / 2
        y: (delegate.dataSource ? delegate.dataSource.y : 0) * CentralManager.canvasBaseScale
           - height / 2
        width: 2 * scaledR * (delegate.dataSource ? delegate.dataSource.scale : 1)
        height: width
        radius: width / 2
        color: delegate.dataSource ? delegate.dataSource.color : "#ffffff"

        Text {
            anchors.centerIn: parent
            text: delegate.dataSource ? delegate.dataSource.title : ""
            textFormat: Text.PlainText
            color: "white"
        }
    }

    CirclePath {
        parentMotifId: circle.motifId
        anchors.centerIn: circle
        width: 2 * circle.scaledR * 1.2
        height: width
        delegate: Rectangle {
            visible: model.visible === true
            width: 2 * circle.scaledR * model.scale
            height: width
            radius: width / 2
            color: model.color

            Text {
                anchors.centerIn: parent
                text: model.title
                textFormat: Text.PlainText
                color: "white"
            }
        }
    }
}
)";

// Shows a new window of the host, with the canvas on or off, and returns the milliseconds from
// switching the canvas on and showing the window to the first frame swapped with all its
// delegates loaded; a negative number when none came within a minute. The window is made with
// the canvas off, so that the canvas is made on the clock, and the engine incubates as the
// application's engine does.
double showOnce(QQmlEngine &engine, QQmlComponent &host, bool canvas, int delegates,
                const QUrl &delegate = QUrl())
{
    QVariantMap initial{{QStringLiteral("canvas"), false}};
    if (!delegate.isEmpty())
        initial.insert(QStringLiteral("delegateSource"), delegate);
    std::unique_ptr<QObject> object(host.createWithInitialProperties(initial));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(host.errorString()));
        return -1;
    }
    const double elapsed = timeToFrame(
        window,
        [&] {
            window->setProperty("canvas", canvas);
            window->show();
        },
        [&] { return window->property("loaded").toInt() >= delegates; });
    const bool swapped = elapsed >= 0;
    if (swapped && !qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        std::fprintf(stderr, "%s %.1f ms\n",
                     canvas ? (delegate.isEmpty() ? "canvas" : "floor") : "empty", elapsed);
    window->close();
    object.reset();
    // Everything of this run goes before the next starts its clock.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.collectGarbage();
    return swapped ? elapsed : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    FramedApplication application(argc, argv, "bench_canvas");
    if (!application.isReady())
        return 1;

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
    if (!openOnSession(path))
        return fail("cannot open the project");
    TPJFile *session = TPJFile::instance();
    if (session->getMotifModel()->rowCount() != size.motifs)
        return fail("the project's motifs did not load");

    SessionEngine published(session);
    QQmlEngine &engine = published.engine();
    QQmlComponent host(&engine);
    host.setData(HostDocument, QUrl(QStringLiteral("qrc:/bench_canvas.qml")));
    if (host.isError())
        return fail(qPrintable(host.errorString()));

    const QString floorPath = dir.filePath(QStringLiteral("FloorDelegate.qml"));
    std::ofstream(floorPath.toStdString()) << FloorDelegate;
    const QUrl floor = QUrl::fromLocalFile(floorPath);

    // One of each first, so that every document the canvas loads is compiled.
    if (showOnce(engine, host, true, TopLevelMotifs) < 0 || showOnce(engine, host, false, 0) < 0
        || showOnce(engine, host, true, TopLevelMotifs, floor) < 0)
        return fail("the canvas did not show");
    std::vector<double> ours, empty, floors;
    for (int run = 0; run < Runs; ++run) {
        const double withCanvas = showOnce(engine, host, true, TopLevelMotifs);
        const double withoutCanvas = showOnce(engine, host, false, 0);
        const double withFloor = showOnce(engine, host, true, TopLevelMotifs, floor);
        if (withCanvas < 0 || withoutCanvas < 0 || withFloor < 0)
            return fail("no frame");
        ours.push_back(withCanvas);
        empty.push_back(withoutCanvas);
        floors.push_back(withFloor);
    }
    printComparison("canvas first frame", "empty scene", ours, empty);
    printComparison("canvas against its floor", "floor", ours, floors);
    quietly([&] { session->closeAndReset(); });
    return 0;
}
