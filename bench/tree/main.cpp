// Prints:
//   tree first frame: ours X ms, empty scene Y ms, ratio R
//
// Medians of 7 runs on the xcb platform (an Xvfb of its own when DISPLAY is unset), on a
// generated project of 1,000 motifs in three levels, 300 of them top-level, open on the local
// service. Each run makes a fresh window with an empty scene and times its show to its first
// frame; then, in the same window, it times creating the motif tree until every top-level entry
// has loaded and the next frame is swapped. The tree document is compiled before the clocks
// start. Between runs the tree's deferred deletions and the script engine's garbage are cleared,
// so that no run's empty scene pays for the previous run's tree.

#include "apphelper.h"
#include "benchsupport.h"
#include "dataaccess.h"
#include "framedprocess.h"
#include "incubationcontroller.h"
#include "localproject.h"
#include "modelinstantiator.h"
#include "motifmodel.h"
#include "projectgenerator.h"
#include "projectmerger.h"
#include "qmlregistration.h"
#include "tpjfile.h"
#include "undomanager.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 7;
constexpr int Motifs = 1000;
constexpr int TopLevel = 300;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_tree: %s\n", what);
    return 1;
}

// Runs events until the window has shown its next frame (at most ten seconds).
bool waitForFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    bound.start(10000);
    return loop.exec() == 0;
}

// Runs events until the tree reports all its top-level entries loaded and a frame has been
// swapped after that (at most two minutes).
bool waitForLoadedFrame(QQuickWindow *window, QObject *tree, int count)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    auto loaded = [tree, count] { return tree->property("loadedEntries").toInt() >= count; };
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&loop, loaded] {
        if (loaded())
            loop.quit();
    });
    QObject::connect(&bound, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    bound.start(120000);
    // Entries made before the loop starts have asked for their frame already.
    window->update();
    return loop.exec() == 0;
}

// The generated tree has a tenth of the motifs at the top; the next ones up to TopLevel move up
// too, which leaves three levels.
bool raiseTopLevel(const std::filesystem::path &project)
{
    const std::filesystem::path script = project.parent_path() / "raise.sql";
    QFile file(QString::fromStdString(script.string()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArrayLiteral("UPDATE tbl_motif SET \"parentMotifId\" = -1 WHERE \"motifId\" ")
               + "BETWEEN " + QByteArray::number(Motifs / 10 + 1) + " AND "
               + QByteArray::number(TopLevel) + ";\n");
    file.close();
    return runSqlite3(project, script);
}

int measure(const std::filesystem::path &folder)
{
    const std::filesystem::path project = folder / "tree.tpj";
    ProjectSize size;
    size.sources = 50;
    size.codings = 5000;
    size.memos = 0;
    size.motifs = Motifs;
    size.answerLength = 1000;
    size.metadataKeys = 0;
    size.groups = 0;
    size.chatMessages = 0;
    generateProject(project.string(), size);
    if (!raiseTopLevel(project))
        return fail("cannot raise the top-level motifs");

    TPJFile *file = TPJFile::instance();
    file->init();
    if (!connectAndOpen(file->dataHelper(), QString::fromStdString(project.string())))
        return fail("cannot open the project");
    emit file->fileOpened();
    MotifModel *motifs = file->getMotifModel();
    motifs->setData(file->dataHelper().findAll<Motif>());
    if (motifs->rowCount() != Motifs)
        return fail("the motifs did not load");
    // The counts load at the next pass of the event loop; this read runs that load now.
    motifs->highlightsCount(1);

    UndoManager undoManager(file);
    AppHelper controller(&undoManager, file);
    ModelInstantiator instantiator;
    ProjectMerger projectMerger;
    IncubationController incubation;
    QQmlEngine engine;
    // The engine's asynchronous loads run as the application's do.
    engine.setIncubationController(&incubation);
    publishContextObjects(engine.rootContext(),
                          {file, &controller, &undoManager, &instantiator, &projectMerger});

    QQmlComponent windowComponent(&engine);
    windowComponent.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                            "Window { width: 1280; height: 800; color: \"#0f1140\" }\n",
                            QUrl());
    QQmlComponent treeComponent(&engine, QUrl(QStringLiteral(
                                             "qrc:/qml/Motif/TreeViewMotif/TreeViewCanvas.qml")));
    if (!windowComponent.isReady() || !treeComponent.isReady()) {
        std::fprintf(stderr, "%s%s\n", qPrintable(windowComponent.errorString()),
                     qPrintable(treeComponent.errorString()));
        return 1;
    }

    std::vector<double> ours, empty;
    for (int run = 0; run < Runs; ++run) {
        std::unique_ptr<QObject> windowObject(windowComponent.create());
        auto *window = qobject_cast<QQuickWindow *>(windowObject.get());
        if (!window)
            return fail("no window");
        Clock::time_point start = Clock::now();
        window->show();
        if (!waitForFrame(window))
            return fail("no first frame");
        empty.push_back(millisecondsSince(start));

        start = Clock::now();
        QObject *treeObject = treeComponent.beginCreate(engine.rootContext());
        auto *tree = qobject_cast<QQuickItem *>(treeObject);
        if (!tree)
            return fail("no tree");
        tree->setParentItem(window->contentItem());
        tree->setPosition(QPointF(20, 20));
        tree->setSize(QSizeF(window->width() - 40 - 12, 2 * window->height()));
        treeComponent.completeCreate();
        const int entries = tree->property("model").value<QObject *>()->property("count").toInt();
        if (entries != TopLevel)
            return fail("the tree does not list the top-level motifs");
        if (!waitForLoadedFrame(window, tree, entries))
            return fail("the tree did not load");
        ours.push_back(millisecondsSince(start));
        delete tree;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine.collectGarbage();
    }

    printComparison("tree first frame", "empty scene", ours, empty);
    DataHelper &helper = file->dataHelper();
    helper.closeProject();
    helper.closeConnection();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    XvfbDisplay display;
    if (!display.isReady())
        return fail("no X display and no Xvfb");
    prepareFramedProcess();
    QApplication application(argc, argv);
    nameBenchApplication("bench_tree");
    registerQmlTypes();
    registerModelMetaTypes();
    return runInScratchFolder("tree", measure);
}
