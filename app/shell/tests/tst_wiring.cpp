#include "apphelper.h"
#include "chooserhook.h"
#include "support/appharness.h"
#include "support/cloudrun.h"
#include "testproject.h"
#include "tpjfile.h"
#include "urlrecorder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Every error and warning of the QML engine about the application's documents in the run: those
// name the document as their file, and the documents' own console messages come in the
// categories "qml" and "js". (Qt's own Quick Controls 1 button may warn from its file while it is
// torn down, in some orders of destruction; that is not a document of the application failing.)
QStringList g_problems;
// What the run was doing, named in front of each problem.
QString g_step;

void recordProblem(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const QString file = QString::fromUtf8(context.file);
    const QString category = QString::fromUtf8(context.category);
    if (file.startsWith(QLatin1String("qrc:")) || category == QLatin1String("qml")
        || category == QLatin1String("js"))
        g_problems.append(g_step + QLatin1String(": ") + text);
}

QString scratchPath(const QString &name)
{
    return QDir(scratchFolder("TESSARO_WIRING_DIR")).filePath(name);
}

// Generates a project of that name in the scratch folder with that many sources (one question,
// answers of 200 characters), codings and motifs, and what `more` adds; its path.
QString scratchProject(const QString &name, int sources, int codings, int motifs,
                       const std::function<void(tessaro::bench::ProjectSize &)> &more = {})
{
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = sources;
    size.codings = codings;
    size.motifs = motifs;
    if (more)
        more(size);
    const QString path = scratchPath(name);
    generateTestProject(path, size);
    return path;
}

QJsonArray recentFiles()
{
    return QJsonDocument::fromJson(userSettings().value(QStringLiteral("recentFiles")).toByteArray())
        .array();
}

// The first item under `root`, shown or not, for which `accept` holds.
QQuickItem *findAny(QQuickItem *root, const std::function<bool(QQuickItem *)> &accept)
{
    return itemsWhere(root, accept, true).value(0);
}

} // namespace

// Every control that a user reaches on the main screen, in its menus and dialogs and through its
// keys, driven with mouse and keys in whole start-ups against the real local service. Each
// function runs in its own process with scratch folders and settings named by its environment.
class WiringTest : public AppHarness
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDocumentLoads();
    void tabsAndSources();
    void searchResultsAndKeys();
    void newProjectAndQueryReports();
    void choosersAndCopies();
    void groupSwitchesShowTheLiveLink();
    void cloudFetchErrorIsShown();

private:
    // Signs in locally and opens the generated project at path with its models loaded.
    void openProject(const QString &path);
    // Signs in locally and opens the project at path through the open dialog's chooser.
    void openThroughTheDialog(const QString &path);
    // Clicks the item with the right button where it rests.
    void rightClick(const QString &name);
    // Moves the pointer onto the item's centre where it rests, again until the status bar's right
    // text satisfies shows: under load a single move can come before the item's hover area takes
    // the pointer. Whether it did.
    bool hover(QQuickItem *target, const std::function<bool(const QString &)> &shows);
    // Whether no dialog shows, once they have closed (up to the time given).
    bool noDialogShows(int milliseconds = 5000);
};

void WiringTest::initTestCase()
{
    // The run's own scratch folder and settings, emptied: never folders or settings it was not
    // given.
    freshScratchFolder("TESSARO_WIRING_DIR");
    QSettings settings = userSettings();
    settings.clear();
    settings.setValue(QStringLiteral("showFirstTimeIntro"), false);
}

void WiringTest::openProject(const QString &path)
{
    click(QStringLiteral("localButton"));
    waitForOpenDialog();
    TPJFile *file = TPJFile::instance();
    QVERIFY2(file->openProject(QJsonObject{{QStringLiteral("name"), path}}, false, QString(), true,
                               true),
             qPrintable(file->getLastOpenError()));
    QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
    QVERIFY(noDialogShows());
}

void WiringTest::openThroughTheDialog(const QString &path)
{
    TPJFile *file = TPJFile::instance();
    click(QStringLiteral("localButton"));
    QVERIFY(waitFor([&] { return shown(QStringLiteral("recentList")); }, 20000));
    typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
    click(QStringLiteral("openOtherButton"));
    chooseFile(path);
    QVERIFY(waitFor([&] { return file->isOpened() && !file->modelsWaiting(); }, 20000));
    QVERIFY(noDialogShows());
}

void WiringTest::rightClick(const QString &name)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, qPrintable(name));
    bool rested = false;
    const QPoint centre = restingCentre(target, &rested);
    QVERIFY2(rested, qPrintable(name));
    QTest::mouseClick(window(), Qt::RightButton, Qt::NoModifier, centre);
}

bool WiringTest::noDialogShows(int milliseconds)
{
    return waitFor(
        [&] { return evaluate(QStringLiteral("CentralManager.overlayCount")).toInt() == 0; },
        milliseconds);
}

bool WiringTest::hover(QQuickItem *target, const std::function<bool(const QString &)> &shows)
{
    if (!target)
        return false;
    bool rested = false;
    const QPoint centre = restingCentre(target, &rested);
    return rested && waitFor([&] {
               QTest::mouseMove(window(), centre + QPoint(1, 0));
               QTest::mouseMove(window(), centre);
               return shows(text(QStringLiteral("textRight")));
           });
}

// Every panel that the main screen hosts, every dialog row of the main window and the query
// screen load in the real application without an error or a warning of the QML engine.
void WiringTest::everyDocumentLoads()
{
    const QString path = scratchProject(QStringLiteral("documents.tpj"), 3, 30, 12,
                                        [](tessaro::bench::ProjectSize &size) {
                                            size.memos = 4;
                                            size.groups = 3;
                                            size.metadataKeys = 2;
                                            size.questions = 2;
                                        });
    // The choosers that dialogs open at once are cancelled.
    ChooserHook::setAnswerForTesting([](const ChooserHook::Request &) { return QStringList(); });
    // The report and word-cloud viewers run their own event loop until they are closed. The
    // application loads them from their library, as it does outside tests: they are known by
    // their class's name.
    QTimer viewerCloser;
    viewerCloser.setInterval(500);
    connect(&viewerCloser, &QTimer::timeout, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *viewer = qobject_cast<QDialog *>(widget);
            if (viewer && viewer->inherits("ReportViewer") && viewer->isVisible())
                QTimer::singleShot(1000, viewer, &QDialog::reject);
        }
    });
    viewerCloser.start();
    g_problems.clear();
    runApplication(
        [&](QQuickWindow *) {
            g_step = QStringLiteral("open");
            openProject(path);
            if (QTest::currentTestFailed())
                return;
            QQuickItem *root = window()->contentItem();
            const auto loaderStatus = [root](const QString &name) {
                QQuickItem *loader = findAny(root, [&](QQuickItem *candidate) {
                    return candidate->objectName() == name;
                });
                return loader ? loader->property("status").toInt() : -1;
            };
            // The text column's panels, the canvas's areas and model, and each view of the canvas
            // as it is chosen; Loader.Ready is 1.
            const QStringList hosted
                = {"textPanel",    "metadataPanel",   "searchResultsPanel", "partialAnswersPanel",
                   "summaryPanel", "canvasMouseArea", "canvasDropArea",     "motifsModel",
                   "toolBar",      "mainScreen",      "queryScreen",        "chatPanel"};
            for (const QString &name : hosted)
                QVERIFY2(waitFor([&] { return loaderStatus(name) == 1; }), qPrintable(name));
            const QList<QPair<QString, QString>> views
                = {{QStringLiteral("treeCanvas"),
                    QStringLiteral("CentralManager.showAsTreeView = true")},
                   {QStringLiteral("hierarchyView"),
                    QStringLiteral("CentralManager.showAsTreeView = false;"
                                   " CentralManager.showHierarchyViewForMotif = 1")},
                   {QStringLiteral("overlapView"),
                    QStringLiteral("CentralManager.switchToDefaultView();"
                                   " CentralManager.showOverlapViewForMotifId = 1")}};
            for (const auto &[name, script] : views) {
                g_step = name;
                evaluate(script);
                QVERIFY2(waitFor([&] { return loaderStatus(name) == 1; }), qPrintable(name));
            }
            evaluate(QStringLiteral("CentralManager.switchToDefaultView()"));
            const QStringList flags
                = {"showMetadataPanel", "showSearchPanel", "showMetadataOverviewPanel",
                   "showChatPanel",     "showMemosPanel",  "showQueryScreen"};
            for (const QString &flag : flags) {
                g_step = flag;
                evaluate(QStringLiteral("CentralManager.%1 = true").arg(flag));
                QTest::qWait(300);
                evaluate(QStringLiteral("CentralManager.%1 = false").arg(flag));
            }

            // Every row of the two dialog loaders, shown by its flag and closed again.
            const QList<QPair<QString, QString>> rows
                = {{"login", "CentralManager.showLogin = true"},
                   {"open", "CentralManager.showOpenFileDialog = true"},
                   {"cloudOpen", "CentralManager.showCloudOpenFileDialog = true"},
                   {"intro", "CentralManager.showIntroSlider = true"},
                   {"motifPreferences", "CentralManager.showPreferencesDialogForMotif = 1"},
                   {"metadataEditor", "CentralManager.showMetadataEditor = true"},
                   {"motifGroups", "CentralManager.showGroupsDialogForMotifId = 1"},
                   {"import", "CentralManager.showImportDialog = 2"},
                   {"groupEditor", "CentralManager.showGroupEditor = true"},
                   {"inlineMetadata", "CentralManager.showInlineMetadataKeyValueEditor = 2"},
                   {"answerEditor", "CentralManager.showAnswerEditor = { answerId: 1, cursor: 3 }"},
                   {"generalPreferences", "CentralManager.showGeneralPreferencesDialog = true"},
                   {"prompt", "CentralManager.promptDialogData = {}"},
                   {"mergeProjects", "CentralManager.showMergeProjectsDialog = true"},
                   {"questionsEditor", "CentralManager.showEditQuestionsDialog = true"},
                   {"reportProgress", "CentralManager.reportRequested()"},
                   {"wordCloudProgress",
                    "CentralManager.wordCloudOutputFolder = appHelper.createWordCloudFolder()"},
                   {"about", "CentralManager.showAboutDialog = true"},
                   {"shortcutKeys", "CentralManager.showMotifShortcutKeyEditorDialog = true"},
                   {"mergeMotifs", "CentralManager.showMergeDialogForMotifId = 1"},
                   {"csvImport", "CentralManager.showCSVImportDialog = true"},
                   {"saveAsRemote", "CentralManager.saveAsRemote = 1"},
                   {"exportQDPX", "CentralManager.showExportQDPXDialog = true"}};
            for (const auto &[name, script] : rows) {
                g_step = name;
                evaluate(script);
                // The dialog base of the row and the implementation it loads (its loader's status).
                QQuickItem *base = nullptr;
                int status = -1;
                const bool loaded = waitFor(
                    [&] {
                        base = findAny(root, [&](QQuickItem *candidate) {
                            return candidate->objectName() == name
                                   && candidate->property("implementation").isValid();
                        });
                        QQuickItem *content = base ? findAny(base,
                                                             [](QQuickItem *candidate) {
                                                                 return candidate
                                                                     ->property("sourceComponent")
                                                                     .isValid();
                                                             })
                                                   : nullptr;
                        status = content ? content->property("status").toInt() : -1;
                        return status == 1 || status == 3;
                    },
                    60000);
                QVERIFY2(loaded && status == 1, qPrintable(name));
                QTest::qWait(200);
                // Rows that reset other flags as they close (the sign-in shows the open dialog) or
                // that close themselves (the progress dialogs, a cancelled chooser) end alike.
                QPointer<QQuickItem> shown(base);
                if (shown && shown->property("_shown").toBool())
                    QMetaObject::invokeMethod(shown, "close");
                evaluate(QStringLiteral("CentralManager.showOpenFileDialog = false"));
                QVERIFY2(noDialogShows(60000), qPrintable(name));
            }
            QVERIFY2(g_problems.isEmpty(), qPrintable(g_problems.join(QLatin1Char('\n'))));
        },
        // Each message of the run is looked at from the start, the main window's loading too.
        [] { qInstallMessageHandler(recordProblem); });
    viewerCloser.stop();
    ChooserHook::setAnswerForTesting({});
    QVERIFY2(g_problems.isEmpty(), qPrintable(g_problems.join(QLatin1Char('\n'))));
}

// The tab bar shows the source list's open tabs from the moment a project opens, with the first
// source in the text panel and its coverage in the status bar; choosing and removing sources from
// the tabs and the list works; reopening the project restores its tabs. Hover texts leave the
// status bar with the pointer, and a long message there stays clear of the zoom slider.
void WiringTest::tabsAndSources()
{
    const QString path = scratchProject(QStringLiteral("sources.tpj"), 4, 40, 8);
    runApplication([&](QQuickWindow *) {
        TPJFile *file = TPJFile::instance();
        // The sign-in's local button: its hover text leaves with the dialog.
        hover(item(QStringLiteral("localButton")), [](const QString &shown) {
            return shown == QStringLiteral("Continue with local storage");
        });
        QCOMPARE(text(QStringLiteral("textRight")), QStringLiteral("Continue with local storage"));
        openThroughTheDialog(path);
        QVERIFY(!text(QStringLiteral("textRight")).contains(QStringLiteral("local storage")));

        // Three tabs, the first source shown.
        const auto tabTitles = [&] {
            QStringList titles;
            for (int id = 1; id <= 4; ++id) {
                if (QQuickItem *tab = findShownItem(window()->contentItem(),
                                                    QStringLiteral("sourceTab%1").arg(id)))
                    titles.append(
                        findShownItem(tab, QStringLiteral("tabTitle"))->property("text").toString());
            }
            return titles;
        };
        QVERIFY(waitFor([&] { return tabTitles().size() == 3; }));
        QCOMPARE(tabTitles(), (QStringList{"Source 1", "Source 2", "Source 3"}));
        QVERIFY(waitFor([&] { return evaluate("CentralManager.currentSourceId").toInt() == 1; }));
        QQuickItem *message = findAny(window()->contentItem(), [](QQuickItem *candidate) {
            return candidate->objectName() == QLatin1String("messageLabel");
        });
        QVERIFY(message);
        QVERIFY(waitFor([&] { return !message->isVisible(); }));
        QVERIFY(item(QStringLiteral("answerText")));

        // The status bar names the shown source's coverage.
        QAbstractItemModel *sources = file->getSourceModel();
        const auto coverage = [&](int sourceId) {
            const int role = sources->roleNames().key("sourcePercentageCoded");
            for (int row = 0; row < sources->rowCount(); ++row) {
                const QModelIndex index = sources->index(row, 0);
                if (sources->data(index, sources->roleNames().key("sourceId")).toInt() == sourceId)
                    return sources->data(index, role).toInt();
            }
            return -1;
        };
        const int global = sources->property("globalPercentageCoded").toInt();
        QVERIFY(coverage(1) > 0);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("textRight"))
                   == QStringLiteral("Source Coded: %1% (%2% total)").arg(coverage(1)).arg(global);
        }));
        picture(QStringLiteral("tabs-after-open.png"));

        // A tab and a row of the full list choose their source; the list's choice takes the
        // first tab.
        click(QStringLiteral("sourceTab3"));
        QVERIFY(waitFor([&] { return evaluate("CentralManager.currentSourceId").toInt() == 3; }));
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("textRight"))
                .startsWith(QStringLiteral("Source Coded: %1%").arg(coverage(3)));
        }));
        QQuickItem *toggle = item(QStringLiteral("toggleAllSources"));
        hover(toggle, [](const QString &shown) {
            return shown == QStringLiteral("Toggle All Sources List");
        });
        QCOMPARE(text(QStringLiteral("textRight")), QStringLiteral("Toggle All Sources List"));
        clickItem(toggle);
        click(QStringLiteral("sourceRow4"));
        QVERIFY(waitFor([&] { return evaluate("CentralManager.currentSourceId").toInt() == 4; }));
        QVERIFY(waitFor([&] {
            return tabTitles() == QStringList{"Source 1", "Source 2", "Source 4"};
        }));
        QCOMPARE(file->getPreference(QStringLiteral("SourcesList.CurrentIds"), QString()).toString(),
                 QStringLiteral("[4,1,2]"));
        hover(item(QStringLiteral("canvasArea")), [](const QString &shown) {
            return shown.startsWith(QStringLiteral("Source Coded: "));
        });
        QVERIFY(text(QStringLiteral("textRight")).startsWith(QStringLiteral("Source Coded: ")));

        // Removing from the tab's menu asks first; Yes removes the source and its tab.
        rightClick(QStringLiteral("sourceTab2"));
        chooseInPopup(QStringLiteral("Remove the Source"));
        QQuickItem *box = item(QStringLiteral("removeSourceBox"));
        QVERIFY(box);
        QCOMPARE(text(QStringLiteral("questionText")),
                 QStringLiteral(
                     "Do you really want to remove source entitled \"Source 2\" (id = 2)?"));
        picture(QStringLiteral("remove-source-box.png"));
        click(QStringLiteral("questionYes"));
        QVERIFY(waitFor([&] { return !file->sourceExists(2); }, 10000));
        QVERIFY(waitFor([&] {
            return tabTitles() == QStringList{"Source 1", "Source 3", "Source 4"};
        }));
        // The list's delete button asks the same; No keeps the source.
        clickItem(item(QStringLiteral("toggleAllSources")));
        click(QStringLiteral("deleteSource3"));
        QCOMPARE(text(QStringLiteral("questionText")),
                 QStringLiteral(
                     "Do you really want to remove source entitled \"Source 3\" (id = 3)?"));
        click(QStringLiteral("questionNo"));
        QVERIFY(!box->isVisible());
        QVERIFY(file->sourceExists(3));

        // A message longer than the bar has room for ends before the zoom slider.
        evaluate(QStringLiteral("CentralManager.showStatusMessage('%1', 0)")
                     .arg(QString(40, QLatin1Char('x')).repeated(5)));
        QQuickItem *right = item(QStringLiteral("textRight"));
        QQuickItem *slider = item(QStringLiteral("zoomSlider"));
        QVERIFY(right->mapToScene(QPointF()).x()
                >= slider->mapToScene(QPointF(slider->width(), 0)).x());

        // Opened again, the project shows the tabs it had.
        file->close();
        QVERIFY(waitFor([&] { return item(QStringLiteral("recentRow0")) != nullptr; }, 20000));
        click(QStringLiteral("recentRow0"));
        click(QStringLiteral("openSelectedButton"));
        QVERIFY(waitFor([&] { return file->isOpened() && !file->modelsWaiting(); }, 20000));
        QVERIFY(waitFor([&] {
            return tabTitles() == QStringList{"Source 1", "Source 3", "Source 4"};
        }));
        QCOMPARE(file->getPreference(QStringLiteral("SourcesList.CurrentIds"), QString()).toString(),
                 QStringLiteral("[4,1,3]"));
        QVERIFY(waitFor([&] { return evaluate("CentralManager.currentSourceId").toInt() == 4; }));
    });
}

// The search results' copy button and check box act on the parts of the results, as an item's
// own copy-from-all and select-from-all do; the columns behind the results are as wide as the text panel's; the
// circles take their sizes from the coding counts once the project has opened; Ctrl+Z undoes
// wherever the focus is unless a text has its own typing to undo, and the Undo button's hover
// text is the undo manager's.
void WiringTest::searchResultsAndKeys()
{
    const QString path = scratchProject(QStringLiteral("search.tpj"), 3, 600, 200);
    runApplication([&](QQuickWindow *) {
        TPJFile *file = TPJFile::instance();
        openThroughTheDialog(path);

        // Every top-level circle is as large as its motif's share of the codings makes it.
        QAbstractItemModel *motifs = file->getMotifModel();
        const int countRole = motifs->roleNames().key("highlightsCount");
        const int idRole = motifs->roleNames().key("motifId");
        const auto circles = [&] {
            QList<QQuickItem *> found;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *parent) {
                for (QQuickItem *child : parent->childItems()) {
                    if (child->property("type").toString() == QLatin1String("motif")
                        && child->property("level").toInt() == 0)
                        found.append(child);
                    walk(child);
                }
            };
            walk(item(QStringLiteral("circleCanvas")));
            return found;
        };
        int largest = 0;
        QHash<int, int> counts;
        QVERIFY(waitFor([&] {
            for (int row = 0; row < motifs->rowCount(); ++row) {
                const QModelIndex index = motifs->index(row, 0);
                const int count = motifs->data(index, countRole).toInt();
                counts[motifs->data(index, idRole).toInt()] = count;
                largest = std::max(largest, count);
            }
            return largest > 1;
        }));
        QVERIFY(waitFor([&] { return !circles().isEmpty(); }));
        QVERIFY(waitFor([&] {
            const QList<QQuickItem *> shown = circles();
            for (QQuickItem *circle : shown) {
                const double expected
                    = 0.7 + 0.8 * counts.value(circle->property("motifId").toInt()) / largest;
                if (qAbs(circle->property("motifScale").toDouble() - expected) > 1e-6)
                    return false;
            }
            return true;
        }));

        // A search with results in every source.
        click(QStringLiteral("searchButton"));
        QQuickItem *panel = item(QStringLiteral("searchPanel"));
        QVERIFY(waitFor(
            [&] { return findShownItem(panel, QStringLiteral("searchField")) != nullptr; }));
        typeInto(QStringLiteral("searchField"), QStringLiteral("home"));
        QTest::keyClick(window(), Qt::Key_Return);
        QVERIFY(
            waitFor([&] { return findShownItem(window()->contentItem(), "passageText") != nullptr; },
                    20000));
        evaluate(QStringLiteral("CentralManager.searchPanelMinimized = true"));
        QQuickItem *copy = item(QStringLiteral("copyButton"));
        QQuickItem *selectAll = item(QStringLiteral("selectAllBox"));
        QVERIFY(!copy->isEnabled());
        QCOMPARE(selectAll->property("tooltip").toString(), QStringLiteral("Select All"));
        clickItem(selectAll);
        QVERIFY(waitFor([&] { return copy->isEnabled(); }));
        QCOMPARE(selectAll->property("tooltip").toString(), QStringLiteral("Deselect All"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        clickItem(copy);
        const QString copied = QGuiApplication::clipboard()->text();
        for (const char *title : {"-- Source 1 --", "-- Source 2 --", "-- Source 3 --"})
            QVERIFY2(copied.contains(QLatin1String(title)), qPrintable(copied));
        // An item's copy button with Ctrl held copies from all the parts too.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QQuickItem *results = findAny(window()->contentItem(), [](QQuickItem *candidate) {
            return candidate->objectName() == QLatin1String("searchResults");
        });
        QQuickItem *itemCopy = findAny(results, [](QQuickItem *candidate) {
            return candidate->objectName() == QLatin1String("copyButton") && candidate->isVisible();
        });
        QVERIFY(itemCopy);
        // The results are still laid out under load: the click waits until the button rests.
        bool rested = false;
        const QPoint itemCopyCentre = restingCentre(itemCopy, &rested);
        QVERIFY(rested);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier, itemCopyCentre);
        QVERIFY(waitFor([&] { return QGuiApplication::clipboard()->text() == copied; }));
        clickItem(selectAll);
        QVERIFY(waitFor([&] { return !copy->isEnabled(); }));
        QCOMPARE(selectAll->property("tooltip").toString(), QStringLiteral("Select All"));
        // An item's request to select from all selects every part, and then none, as the box does.
        QQuickItem *result = findAny(results, [](QQuickItem *candidate) {
            return candidate->property("simpleLoadMore").isValid() && candidate->isVisible();
        });
        QVERIFY(result);
        QMetaObject::invokeMethod(result, "selectFromAllRequested");
        QVERIFY(waitFor([&] { return copy->isEnabled(); }));
        QVERIFY(selectAll->property("checked").toBool());
        QMetaObject::invokeMethod(result, "selectFromAllRequested");
        QVERIFY(waitFor([&] { return !copy->isEnabled(); }));
        QVERIFY(!selectAll->property("checked").toBool());

        // With the memos shown, the columns behind the results are the text panel's.
        click(QStringLiteral("memoButton"));
        QVERIFY(evaluate(QStringLiteral("CentralManager.showMemosPanel")).toBool());
        const int memoColumn
            = evaluate(QStringLiteral("Units.dp(25) + CentralManager.memoColumnSize")).toInt();
        QQuickItem *memoBar = findShownItem(results, QStringLiteral("memoColumnBar"));
        QQuickItem *codingBar = findShownItem(results, QStringLiteral("codingColumnBar"));
        QVERIFY(memoBar && codingBar);
        QCOMPARE(memoBar->width(), memoColumn);
        QCOMPARE(codingBar->x(), memoColumn);
        QCOMPARE(codingBar->property("color").value<QColor>(),
                 evaluate(QStringLiteral("ApplicationStyle.highlights_bar_color")).value<QColor>());
        QQuickItem *passage = findShownItem(results, QStringLiteral("passageText"));
        QCOMPARE(passage->mapToItem(results, QPointF()).x(),
                 memoColumn + evaluate("CentralManager.highlightsColumnWidth").toDouble());
        evaluate(QStringLiteral("CentralManager.showSearchPanel = false"));

        // A memo added, undone and redone from the tool bar: the note it brings into view takes
        // the focus, and Ctrl+Z still reaches the undo manager.
        evaluate(QStringLiteral("var memo = instantiator.memo(); memo.start = 0; memo.length = 6;"
                                " memo.questionId = 1; memo.sourceId = 1; memo.content = 'Note';"
                                " undoManager.addMemo(memo)"));
        QVERIFY(
            waitFor([&] { return findShownItem(window()->contentItem(), "memoEditor") != nullptr; },
                    10000));
        const int added = evaluate(QStringLiteral("undoManager.index")).toInt();
        click(QStringLiteral("undoButton"));
        QVERIFY(waitFor(
            [&] { return findShownItem(window()->contentItem(), "memoEditor") == nullptr; }));
        click(QStringLiteral("redoButton"));
        QVERIFY(waitFor([&] {
            QQuickItem *note = findShownItem(window()->contentItem(), "memoEditor");
            return note && note->hasActiveFocus();
        }));
        QCOMPARE(evaluate(QStringLiteral("undoManager.index")).toInt(), added);
        // The window's shortcuts act in the active window (no window manager activates it here).
        activateMainWindow();
        QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(waitFor([&] { return evaluate("undoManager.index").toInt() == added - 1; }));
        QTest::keyClick(window(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(waitFor([&] { return evaluate("undoManager.index").toInt() == added; }));

        // Typing in the note and Ctrl+Z: the note's own typing is undone, not the memo.
        QQuickItem *note = nullptr;
        QVERIFY(waitFor([&] {
            return (note = findShownItem(window()->contentItem(), "memoEditor")) != nullptr;
        }));
        clickItem(note);
        QTest::keyClick(window(), Qt::Key_End, Qt::ControlModifier);
        for (const char character : {'a', 'b', 'c'})
            QTest::keyClick(window(), character);
        QVERIFY(note->property("text").toString().endsWith(QLatin1String("abc")));
        QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!note->property("text").toString().endsWith(QLatin1String("abc")));
        QCOMPARE(evaluate(QStringLiteral("undoManager.index")).toInt(), added);

        // The Undo button's hover text is the undo manager's text of the step.
        evaluate(QStringLiteral("var motif = instantiator.motif(true); motif.x = 100; motif.y = 100;"
                                " var coding = instantiator.highlight(); coding.start = 2;"
                                " coding.length = 5; coding.questionId = 1; coding.sourceId = 1;"
                                " coding.motifId = motif.motifId;"
                                " undoManager.addHighlightToNewMotif(coding, motif)"));
        QVERIFY(waitFor([&] {
            return evaluate(QStringLiteral("undoManager.undoText")).toString()
                   == QStringLiteral("Code into new Motif.");
        }));
        evaluate(QStringLiteral("CentralManager.showPreferencesDialogForMotif = -1"));
        QVERIFY(noDialogShows());
        hover(item(QStringLiteral("undoButton")),
              [](const QString &shown) { return shown == QStringLiteral("Code into new Motif."); });
        QCOMPARE(text(QStringLiteral("textRight")), QStringLiteral("Code into new Motif."));
    });
}

// A new project named without its extension is written as a project file; "Password Protected"
// with no password is refused; the query screen's report entries wait for a source.
void WiringTest::newProjectAndQueryReports()
{
    runApplication([&](QQuickWindow *) {
        TPJFile *file = TPJFile::instance();
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("recentList")) != nullptr; }, 20000));
        typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
        click(QStringLiteral("newProjectButton"));
        click(QStringLiteral("passwordSwitch"));
        QCOMPARE(text(QStringLiteral("passwordMatch")), QString());
        click(QStringLiteral("newProjectButton"));
        QCOMPARE(text(QStringLiteral("errorLine")), QStringLiteral("Please provide a password!"));
        QTest::qWait(300);
        QVERIFY(!qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        QVERIFY(!file->isOpened());
        click(QStringLiteral("passwordSwitch"));
        click(QStringLiteral("newProjectButton"));
        chooseFile(scratchPath(QStringLiteral("study")));
        QVERIFY(waitFor([&] { return file->isOpened(); }, 20000));
        const QString created = scratchPath(QStringLiteral("study.tpj"));
        QVERIFY(QFileInfo::exists(created));
        QVERIFY(!QFileInfo::exists(scratchPath(QStringLiteral("study"))));
        QCOMPARE(window()->title(), QStringLiteral("Tessaro 2.5.3 - ") + created);
        QVERIFY(noDialogShows());

        // No source yet: neither query report can be asked for.
        click(QStringLiteral("queryButton"));
        click(QStringLiteral("exportButton"));
        QQuickItem *left = item(QStringLiteral("leftQueryReportEntry"));
        QVERIFY(left);
        QVERIFY(!left->isEnabled());
        evaluate(QStringLiteral("CentralManager.twoPaneQuery = true"));
        QVERIFY(!item(QStringLiteral("rightQueryReportEntry"))->isEnabled());
        // The first click outside the menu closes it, the second goes home.
        click(QStringLiteral("homeButton"));
        click(QStringLiteral("homeButton"));
        QVERIFY(waitFor([&] { return !evaluate("CentralManager.showQueryScreen").toBool(); }));
        // A new blank source is the current one: the reports can be asked for.
        click(QStringLiteral("addSource"));
        chooseInPopup(QStringLiteral("New Blank Source"));
        QVERIFY(waitFor([&] { return evaluate("CentralManager.currentSourceId").toInt() > 0; }));
        click(QStringLiteral("queryButton"));
        click(QStringLiteral("exportButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("leftQueryReportEntry"))->isEnabled(); }));
        QVERIFY(item(QStringLiteral("rightQueryReportEntry"))->isEnabled());
    });
}

// The Word export asks with a save chooser for a new file of the Word filter; Save As opens the
// copy, which the recent list keeps first and which is written with its extension; the
// REFI-QDA export names the file it wrote.
void WiringTest::choosersAndCopies()
{
    const QString path = scratchProject(QStringLiteral("copies.tpj"), 2, 20, 6);
    UrlRecorder opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "openUrl");
    runApplication([&](QQuickWindow *) {
        TPJFile *file = TPJFile::instance();
        openThroughTheDialog(path);
        QVERIFY(waitFor([&] { return evaluate("CentralManager.currentSourceId").toInt() == 1; }));

        // Word: a save chooser with the Word filter, which takes a new name.
        click(QStringLiteral("exportButton"));
        click(QStringLiteral("exportWordEntry"));
        QFileDialog *chooser = nullptr;
        QVERIFY(waitFor([&] {
            chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return chooser && chooser->isVisible();
        }));
        QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(chooser->nameFilters(), QStringList{QStringLiteral("Word Files (*.docx *.DOCX)")});
        QTest::qWait(300);
        QVERIFY(chooser->grab().save(screenshotPath(QStringLiteral("export-word-chooser.png"))));
        chooseFile(scratchPath(QStringLiteral("report")));
        QVERIFY(
            waitFor([&] { return QFileInfo::exists(scratchPath(QStringLiteral("report.docx"))); },
                    20000));
        QVERIFY(
            waitFor([&] { return evaluate("CentralManager.showExportDOCXDialog").toInt() == 0; }));

        // Save As: the copy is opened, written with its extension and listed first.
        const int coverage = [&] {
            QAbstractItemModel *sources = file->getSourceModel();
            return sources
                ->data(sources->index(0, 0), sources->roleNames().key("sourcePercentageCoded"))
                .toInt();
        }();
        click(QStringLiteral("projectButton"));
        click(QStringLiteral("saveAsEntry"));
        chooseFile(scratchPath(QStringLiteral("copy")));
        const QString copy = scratchPath(QStringLiteral("copy.tpj"));
        QVERIFY(waitFor([&] { return window()->title().endsWith(copy); }, 20000));
        QVERIFY(waitFor([&] { return file->isOpened() && !file->modelsWaiting(); }, 20000));
        QCOMPARE(recentFiles().at(0)[QStringLiteral("path")].toString(), copy);
        QCOMPARE(recentFiles().at(1)[QStringLiteral("path")].toString(), path);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("textRight"))
                .startsWith(QStringLiteral("Source Coded: %1%").arg(coverage));
        }));
        QVERIFY(coverage > 0);

        // REFI-QDA: the archive named without its extension is written with it, and the message
        // names that file.
        const QString archive = scratchPath(QStringLiteral("exchange"));
        ChooserHook::setAnswerForTesting(
            [&](const ChooserHook::Request &) { return QStringList{archive}; });
        click(QStringLiteral("exportButton"));
        click(QStringLiteral("exportQdpxEntry"));
        click(QStringLiteral("saveButton"));
        QVERIFY(
            waitFor([&] { return QFileInfo::exists(archive + QStringLiteral(".qdpx")); }, 30000));
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("statusLine"))
                   == QStringLiteral("Exported successfully as %1.qdpx").arg(archive);
        }));
        ChooserHook::setAnswerForTesting({});
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The written Word file was handed to the system to open.
    QVERIFY(opened.urls.contains(QUrl::fromLocalFile(scratchPath(QStringLiteral("report.docx")))));
}

// In the motif properties and in the motif's groups dialog, a group switch shows the motif's link
// as it is, also when its row scrolls out of the list and back; a removed link stays removed.
void WiringTest::groupSwitchesShowTheLiveLink()
{
    const QString path = scratchProject(QStringLiteral("groups.tpj"), 1, 0, 30,
                                        [](tessaro::bench::ProjectSize &size) { size.groups = 60; });
    runApplication([&](QQuickWindow *) {
        openProject(path);
        if (QTest::currentTestFailed())
            return;
        TPJFile *file = TPJFile::instance();
        const auto linked = [file] { return file->getAssociatedGroups(2).contains(2); };
        const QStringList dialogs
            = {QStringLiteral("CentralManager.showPreferencesDialogForMotif = 2"),
               QStringLiteral("CentralManager.showGroupsDialogForMotifId = 2")};
        for (const QString &show : dialogs) {
            QVERIFY(linked());
            evaluate(show);
            // The rows may be made again while the dialog settles: the switch is looked up each
            // time.
            QQuickItem *groupSwitch = nullptr;
            QVERIFY2(waitFor([&] {
                         groupSwitch = findShownItem(window()->contentItem(), "groupSwitch2");
                         return groupSwitch && groupSwitch->property("checked").toBool();
                     }),
                     qPrintable(show));
            QTest::qWait(300);
            groupSwitch = item(QStringLiteral("groupSwitch2"));
            const int steps = evaluate(QStringLiteral("undoManager.index")).toInt();
            clickItem(groupSwitch);
            QVERIFY(waitFor([&] { return !linked(); }));
            QCOMPARE(evaluate(QStringLiteral("undoManager.index")).toInt(), steps + 1);

            // The row leaves the list's view and comes back as a new row (the list's current
            // row, the first, would stay).
            QQuickItem *list = item(QStringLiteral("groupList"));
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QVERIFY(waitFor([&] { return !findShownItem(list, QStringLiteral("groupSwitch2")); }));
            QMetaObject::invokeMethod(list, "positionViewAtBeginning");
            QVERIFY(waitFor([&] {
                return (groupSwitch = findShownItem(list, QStringLiteral("groupSwitch2")))
                       != nullptr;
            }));
            QVERIFY(!groupSwitch->property("checked").toBool());
            QTest::qWait(500);
            QVERIFY(!linked());
            QCOMPARE(evaluate(QStringLiteral("undoManager.index")).toInt(), steps + 1);

            // Switched on again, the link is made again.
            clickItem(groupSwitch);
            QVERIFY(waitFor([&] { return linked(); }));
            QVERIFY(groupSwitch->property("checked").toBool());
            QCOMPARE(evaluate(QStringLiteral("undoManager.index")).toInt(), steps + 2);
            click(QStringLiteral("cancelButton"));
            QVERIFY(noDialogShows());
        }
    });
}

// A cloud project whose document cannot be fetched is not announced as password protected: the
// cloud open dialog shows why it cannot be read, and asks for no password.
void WiringTest::cloudFetchErrorIsShown()
{
    CloudRun cloud("wiring-cloud-fetch-key-0123456789");
    const QString uuid = cloud.projectUuid();
    runApplication(
        [&](QQuickWindow *) {
            QVERIFY(cloud.connect());
            HttpsStandIn &manager = cloud.manager();
            manager.script("GET", "/projects",
                           StandInAnswer::json(200, QStringLiteral(
                                                        R"({"status":true,"projects":[)"
                                                        R"({"name":"Study","project_uuid":"%1",)"
                                                        R"("created_at":"2026-03-02T09:05:00Z"}]})")
                                                        .arg(uuid)
                                                        .toUtf8()));
            manager.script("GET", "/projects/share",
                           StandInAnswer::json(200, R"({"status":true,"shares":[]})"));
            manager.script("GET", "/projects/" + uuid + "/json",
                           StandInAnswer::json(503,
                                               R"({"status":false,"message":"Storage is down."})"));
            evaluate(QStringLiteral("CentralManager.currentAuthor = 'Ann';"
                                    " CentralManager.cloud = true; CentralManager.showLogin = false;"
                                    " CentralManager.showCloudOpenFileDialog = true"));
            QVERIFY(waitFor([&] { return text(QStringLiteral("errorLine")).isEmpty(); }, 20000));
            click(QStringLiteral("openSelectedButton"));
            QVERIFY(waitFor([&] { return !text(QStringLiteral("errorLine")).isEmpty(); }, 20000));
            const QString line = text(QStringLiteral("errorLine"));
            QVERIFY2(!line.contains(QLatin1String("password protected")), qPrintable(line));
            QString reason;
            QMetaObject::invokeMethod(contextObject(QStringLiteral("projectMerger")), "probeError",
                                      Q_RETURN_ARG(QString, reason));
            QVERIFY(!reason.isEmpty());
            QCOMPARE(line, reason);
            QVERIFY(!shown(QStringLiteral("passwordBox")));
            QVERIFY(!TPJFile::instance()->isOpened());
        },
        [&] { cloud.prepare(); });
}

int main(int argc, char **argv)
{
    WiringTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wiring.moc"
