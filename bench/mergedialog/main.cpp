// Prints:
//   add candidate: ours X ms, document GET Y ms, ratio R
//   merge from dialog: ours X ms, merge + open Y ms, ratio R
//
// Generated projects of 1,000 sources and 100,000 codings, medians of 3 (five runs can take over
// the two minutes a benchmark may run), on the xcb platform (an Xvfb of its own when DISPLAY is
// unset), the merge dialog hosted in a window of its own with the master project open.
// Add candidate: from the projects chosen in the chooser being handed to the dialog to the next
// frame with the entry listed, against a bare GET of the same document parsed by QJsonDocument.
// Merge from dialog: from the merge being started with its target until the dialog has closed
// with the result open, against the merger's merge and the session's openProject called
// directly.

#include "benchsupport.h"
#include "connection.h"
#include "datahelper.h"
#include "framedprocess.h"
#include "framewait.h"
#include "projectgenerator.h"
#include "replywait.h"
#include "sessionproject.h"
#include "shellobjects.h"
#include "tpjfile.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 3;

QVariantMap infoMap(const QString &path)
{
    return localProjectInfo(path).toVariantMap();
}

// Runs events until the condition holds, at most boundMs milliseconds.
template<typename Condition>
bool runUntil(Condition condition, int boundMs = 60000)
{
    const Clock::time_point start = Clock::now();
    while (!condition()) {
        if (millisecondsSince(start) > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The dialog implementation inside the host window's dialog base.
QObject *dialogIn(QObject *window)
{
    const QList<QQuickItem *> items = window->findChildren<QQuickItem *>();
    for (QQuickItem *item : items) {
        if (item->property("masterEntries").isValid())
            return item;
    }
    return nullptr;
}

int listed(QObject *dialog, const char *list)
{
    return dialog->property(list).toList().size();
}

} // namespace

int main(int argc, char *argv[])
{
    FramedApplication application(argc, argv, "bench_mergedialog");
    if (!application.isReady())
        return 1;
    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("master.tpj"));
    const QString candidate = dir.filePath(QStringLiteral("candidate.tpj"));
    try {
        ProjectSize size = largeSessionProject();
        size.seed = 1;
        generateProject(master.toStdString(), size);
        size.seed = 2;
        generateProject(candidate.toStdString(), size);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    ShellObjects objects;
    TPJFile *file = objects.file();
    QQmlEngine engine;
    objects.publishTo(engine);
    if (!file->dataHelper().connectToServer(false)) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    DataHelper &data = file->dataHelper();
    const QString base = QStringLiteral("http") + data.connection()->serviceUrl().mid(2)
                         + QStringLiteral("/v1/projects/json");
    QNetworkRequest get(QUrl(base + QStringLiteral("?name=")
                             + QString::fromLatin1(QUrl::toPercentEncoding(candidate))));
    get.setRawHeader("Authorization", "Bearer " + data.connection()->serviceToken());
    QNetworkAccessManager manager;

    QQmlComponent host(&engine);
    host.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"qrc:/qml/dialogs\"\n"
                 "Window { width: 1280; height: 800; visible: true\n"
                 "    property alias base: base\n"
                 "    DialogBase { id: base; implementation: "
                 "\"qrc:/qml/dialogs/PromptDialogs/MergeProjectsDialogImplementation.qml\" } }\n",
                 QUrl());
    const auto openMaster = [&] {
        bool opened = false;
        quietly([&] {
            opened = file->openProject(localProjectInfo(master), false, QString(), true, true);
        });
        return opened;
    };
    // A shown dialog with the master listed.
    const auto showDialog = [&](std::unique_ptr<QObject> &window) -> QObject * {
        window.reset(host.create());
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(host.errorString()));
            return nullptr;
        }
        QObject *dialog = nullptr;
        if (!runUntil([&] {
                dialog = dialogIn(window.get());
                return dialog && listed(dialog, "masterEntries") == 1
                       && !dialog->property("busy").toBool();
            })) {
            std::fprintf(stderr, "the dialog did not list the master\n");
            return nullptr;
        }
        return dialog;
    };

    if (!openMaster()) {
        std::fprintf(stderr, "the master did not open\n");
        return 1;
    }
    std::vector<double> addOurs, addGet;
    {
        std::unique_ptr<QObject> window;
        QObject *dialog = showDialog(window);
        if (!dialog)
            return 1;
        auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
        waitForFrame(quickWindow);
        for (int run = 0; run < Runs; ++run) {
            // The chooser's projects handed over as its accept does.
            Clock::time_point start = Clock::now();
            quietly([&] {
                QMetaObject::invokeMethod(dialog, "addProjects",
                                          Q_ARG(QVariant, QVariantList{infoMap(candidate)}));
            });
            if (listed(dialog, "mergeEntries") != 1 || !waitForFrame(quickWindow)) {
                std::fprintf(stderr, "the candidate was not listed\n");
                return 1;
            }
            addOurs.push_back(millisecondsSince(start));
            quietly([&] { QMetaObject::invokeMethod(dialog, "removeAt", Q_ARG(QVariant, 0)); });

            start = Clock::now();
            const QJsonDocument document = QJsonDocument::fromJson(awaitReply(manager.get(get)));
            addGet.push_back(millisecondsSince(start));
            if (document.object().isEmpty()) {
                std::fprintf(stderr, "the bare GET failed\n");
                return 1;
            }
        }
        objects.merger().clearMerger();
    }
    printComparison("add candidate", "document GET", addOurs, addGet);
    std::fflush(stdout);

    std::vector<double> mergeOurs, mergeDirect;
    for (int run = 0; run < Runs; ++run) {
        if (!openMaster())
            return 1;
        ProjectMerger direct;
        if (!direct.setMaster(localProjectInfo(master), QString())
            || !direct.addProject(localProjectInfo(candidate), QString()))
            return 1;
        const QString theirs = dir.filePath(QStringLiteral("direct%1.tpj").arg(run));
        Clock::time_point start = Clock::now();
        bool opened = false;
        quietly([&] {
            opened = direct.merge(localProjectInfo(theirs), QString())
                     && file->openProject(direct.resultProject(), false, QString(), true, true);
        });
        mergeDirect.push_back(millisecondsSince(start));
        if (!opened) {
            std::fprintf(stderr, "the direct merge failed\n");
            return 1;
        }

        if (!openMaster())
            return 1;
        std::unique_ptr<QObject> window;
        QObject *dialog = showDialog(window);
        if (!dialog)
            return 1;
        quietly([&] {
            QMetaObject::invokeMethod(dialog, "addProjects",
                                      Q_ARG(QVariant, QVariantList{infoMap(candidate)}));
        });
        if (listed(dialog, "mergeEntries") != 1) {
            std::fprintf(stderr, "the candidate was not added: %s\n",
                         qPrintable(dialog->property("errorText").toString()));
            return 1;
        }
        auto *dialogBase = window->property("base").value<QObject *>();
        // The dialog base emits closed() once it has faded out after being hidden.
        const auto closed = [dialogBase] {
            return !dialogBase->property("_shown").toBool()
                   && dialogBase->property("opacity").toDouble() == 0.0;
        };
        const QString ours = dir.filePath(QStringLiteral("ours%1.tpj").arg(run));
        start = Clock::now();
        bool merged = false;
        quietly([&] {
            QMetaObject::invokeMethod(dialog, "runMerge", Q_ARG(QVariant, infoMap(ours)));
            merged = runUntil(closed);
        });
        if (!merged || file->fileName() != ours) {
            std::fprintf(stderr, "the merge from the dialog failed: %s\n",
                         qPrintable(dialog->property("errorText").toString()));
            return 1;
        }
        mergeOurs.push_back(millisecondsSince(start));
    }
    printComparison("merge from dialog", "merge + open", mergeOurs, mergeDirect);
    file->closeAndReset();
    return 0;
}
