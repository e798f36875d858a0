// Prints:
//   properties panel switch: ours X ms, plain rows Y ms, ratio R
//
// Medians, both sides in the same run, on the xcb platform (an Xvfb of its own when DISPLAY is
// unset), the project file in memory (/dev/shm): 2,000 sources and 25 keys of 4 values, every
// source holding one value of each key (50,000 links). Ours: the main window with the
// properties panel on the main screen's stack; from a new CentralManager.currentSourceId until
// the next swapped frame. Plain rows: in the same window, at the panel's place and size, a
// Repeater of 25 rows (the key's name and a Flow of Text tags) whose tag lists for every source
// were computed before the clock, switched to the same sources.

#include "benchsupport.h"
#include "projectgenerator.h"
#include "shellbench.h"
#include "sourcemetadatakeymodel.h"
#include "sourcemetadatamodel.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Sources = 2000;
constexpr int Keys = 25;
constexpr int Runs = 40;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_metadatapanel: %s\n", what);
    return 1;
}

const char PlainRows[] = "import QtQuick 2.15\n"
                         "Column {\n"
                         "    property var keyNames: []\n"
                         "    property var tags: []\n"
                         "    spacing: 25\n"
                         "    clip: true\n"
                         "    Repeater {\n"
                         "        model: keyNames\n"
                         "        delegate: Column {\n"
                         "            width: parent.width\n"
                         "            Text { text: modelData; font.pixelSize: 16 }\n"
                         "            Flow {\n"
                         "                width: parent.width\n"
                         "                spacing: 4\n"
                         "                Repeater {\n"
                         "                    model: tags[index] || []\n"
                         "                    delegate: Text { text: modelData }\n"
                         "                }\n"
                         "            }\n"
                         "        }\n"
                         "    }\n"
                         "}\n";

} // namespace

int main(int argc, char *argv[])
{
    WindowProcess process(argc, argv, "metadatapanel");
    if (const char *failed = process.failure())
        return fail(failed);
    const QTemporaryDir &scratch = process.scratch();
    armWatchdog(BenchSeconds, "bench_metadatapanel: not finished within the time limit");
    QSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);

    ProjectSize size = sourcesOnly(Sources, 10, 100);
    size.metadataKeys = Keys;
    const QString path = scratch.filePath(QStringLiteral("properties.tpj"));
    generateProject(path.toStdString(), size);

    registerModelMetaTypes();
    ShellBench shell;
    TPJFile *file = shell.file();
    if (const char *failed = shell.showConnectedMainWindow())
        return fail(failed);
    QQuickWindow *window = shell.window();
    if (!shell.openInMainWindow(path) || !waitUntil([&] {
            return file->getSourceMetadataModel()->rowCount() == Sources * Keys
                   && file->getSourceMetadataKeyModel()->rowCount() == Keys;
        }))
        return fail("cannot open the properties project");

    shell.evaluate(QStringLiteral("CentralManager.currentSourceId = 1;"
                                  "CentralManager.showMetadataPanel = true"));
    QQuickItem *loader = findNamedItem(window->contentItem(), QStringLiteral("metadataPanel"));
    QQuickItem *panel = nullptr;
    QQuickItem *keyList = nullptr;
    if (!loader || !waitUntil([&] {
            panel = loader->property("item").value<QQuickItem *>();
            keyList = panel ? findNamedItem(panel, QStringLiteral("keyList")) : nullptr;
            return keyList && keyList->property("count").toInt() == Keys && loader->isVisible();
        }))
        return fail("the properties panel did not show its keys");
    waitForFrame(window);

    // The plain side's rows: the key names and, per source, the texts of its values per key.
    QStringList keyNames;
    std::vector<int> keyIds;
    for (const SourceMetadataKey &key : file->getSourceMetadataKeyModel()->items()) {
        keyNames.append(key.key());
        keyIds.push_back(key.keyId());
    }
    std::vector<QVariantList> tags(Runs + 2);
    for (int run = 0; run < Runs + 2; ++run) {
        const int sourceId = run + 2;
        for (int keyId : keyIds) {
            QVariantList texts;
            for (const QVariant &value : file->getSourceMetadataModel()->values(sourceId, keyId))
                texts.append(value.toString());
            tags[run].append(QVariant(texts));
        }
    }
    QQmlComponent plain(&shell.engine());
    plain.setData(PlainRows, QUrl());
    std::unique_ptr<QQuickItem> reference(qobject_cast<QQuickItem *>(plain.create()));
    if (!reference)
        return fail(qPrintable(plain.errorString()));
    reference->setProperty("keyNames", keyNames);
    reference->setParentItem(loader->parentItem());
    reference->setPosition(loader->position());
    reference->setSize(loader->size());
    reference->setVisible(false);

    std::vector<double> ours, theirs;
    const Clock::time_point benchStart = Clock::now();
    for (int run = 0; run < Runs; ++run) {
        const int sourceId = run + 2;
        Clock::time_point start = Clock::now();
        shell.evaluate(QStringLiteral("CentralManager.currentSourceId = %1").arg(sourceId));
        waitForFrame(window);
        ours.push_back(millisecondsSince(start));

        panel->setVisible(false);
        reference->setVisible(true);
        reference->setProperty("tags", tags[run + 1]);
        waitForFrame(window);
        start = Clock::now();
        reference->setProperty("tags", tags[run]);
        waitForFrame(window);
        theirs.push_back(millisecondsSince(start));
        reference->setVisible(false);
        panel->setVisible(true);
        waitForFrame(window);
        if (!anotherRunFits(benchStart, ours.back() + theirs.back() + 100))
            break;
    }
    printComparison("properties panel switch", "plain rows", ours, theirs);
    return 0;
}
