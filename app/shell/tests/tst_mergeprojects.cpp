// The merge dialog in whole start-ups, driven with mouse and keys: local projects on the real
// local service, and the cloud mode on the real cloud-mode service with the project manager's
// HTTPS stand-in.

#include "apphelper.h"
#include "cloudstandin.h"
#include "documentcheck.h"
#include "project.h"
#include "projectmerger.h"
#include "testproject.h"
#include "tpjfile.h"

#include "support/appharness.h"
#include "support/cloudrun.h"

#include <QColor>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

namespace {

// The local tests describe a project by its file path, which goes into the name field as it is,
// with an empty UUID. That is why a list entry's name can later be compared directly with a path
// such as that of A.tpj.
QJsonObject info(const QString &path)
{
    return QJsonObject{{QStringLiteral("name"), path}, {QStringLiteral("project_uuid"), QString()}};
}

} // namespace

// Each slot is one start-up of its own: it prepares the settings, hands its steps to
// runApplication as a lambda and works on the window through the harness. State is read from two
// sides, the dialog's own lists through entries() and the merger behind them through merger(),
// because a refusal or a cancel has to leave both in agreement.
class MergeDialogTest : public AppHarness
{
    Q_OBJECT

public:
    // The limit is set in the constructor, so it is there before the first slot runs.
    MergeDialogTest() { setTimeLimit(150000); }

private slots:
    void mergeLocally();
    void protectedMaster();
    void cloud();

private:
    ProjectMerger *merger();
    QObject *mergeDialog();
    QVariantList entries(const char *list);
    void openMergeDialog();
    // Makes a closed project through the session.
    QString created(const QString &name, bool singleQuestion, const QString &password);

    // Set at the start of both local tests, before created() builds its first path from it. The
    // cloud test writes no local file and leaves it alone.
    QDir m_folder;
};

// The merger is looked up by its context name on each call and not kept, so no pointer is carried
// from one start-up into the next. The cast gives null when the name is unknown or belongs to
// another type, and the tests use the result without a check.
ProjectMerger *MergeDialogTest::merger()
{
    return qobject_cast<ProjectMerger *>(contextObject(QStringLiteral("projectMerger")));
}

QObject *MergeDialogTest::mergeDialog()
{
    // The lists' page may be hidden: any item that holds the lists.
    QList<QQuickItem *> pending{window()->contentItem()};
    // A breadth-first walk: candidates leave at the front and their children join at the back, so
    // of two items with the property the one nearer the root is returned.
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeFirst();
        // The dialog is known by its property, not by an object name. isValid() tells a missing
        // property from one that holds an empty list, so a dialog without a master is found as
        // well.
        if (candidate->property("masterEntries").isValid())
            return candidate;
        pending += candidate->childItems();
    }
    return nullptr;
}

// Gives an empty list both when the list has no entries and when there is no dialog. A test that
// expects zero entries must therefore first see some other sign that the dialog is up, as
// protectedMaster() does with the password box.
QVariantList MergeDialogTest::entries(const char *list)
{
    QObject *dialog = mergeDialog();
    return dialog ? dialog->property(list).toList() : QVariantList();
}

// Returns as soon as the master list is shown, which can be before it has an entry: a protected
// project waits for its password first. Callers therefore wait for the entries themselves. The
// project button must be on screen already, so the tests open a project and show a source
// beforehand.
void MergeDialogTest::openMergeDialog()
{
    click(QStringLiteral("projectButton"));
    // The menu's entry: the shown item of that text that can be triggered.
    QQuickItem *entry = nullptr;
    // The search is repeated on each poll because the menu's items may appear only after the
    // click. The pointer is captured by reference, so the item found by the last poll is the one
    // clicked below.
    QVERIFY(waitFor([&] {
        // value(0) gives null for an empty result, so a poll that comes too early answers false
        // and does not read past the list. The text alone could also match a label inside the
        // entry; the trigger() method singles out the entry itself.
        entry = itemsWhere(window()->contentItem(), [](QQuickItem *item) {
                    return item->property("text").toString() == QLatin1String("Merge Projects")
                           && item->metaObject()->indexOfMethod("trigger()") >= 0;
                }).value(0);
        return entry != nullptr;
    }));
    clickItem(entry);
    QVERIFY(waitFor([&] { return item(QStringLiteral("masterList")) != nullptr; }));
}

// Goes through the one shared TPJFile instance and closes it again, so it must run before the test
// opens the project it wants to keep open. A failed creation gives an empty string, which can't be
// confused with a path.
QString MergeDialogTest::created(const QString &name, bool singleQuestion, const QString &password)
{
    const QString path = m_folder.filePath(name);
    TPJFile *file = TPJFile::instance();
    if (!file->openProject(info(path), true, password, singleQuestion, true))
        return QString();
    file->close();
    return path;
}

// Free-flow A open; B free-flow, C protected, D structured. The checks, the prompt, the two
// refusals, removing, page two's validation, an existing target and the opened result.
void MergeDialogTest::mergeLocally()
{
    // The folder comes first: the paths of A and of the merge result are built from it here, and
    // created() uses it later inside the lambda.
    m_folder = QDir(freshScratchFolder("TESSARO_MERGE_DIR"));
    userSettings().clear();
    // Set after clear(), which would wipe it, and before the application starts, so that the start
    // page is what the first click meets.
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    const QString a = m_folder.filePath(QStringLiteral("A.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    // These three sources are the whole expected content of the result. B is taken off the list
    // before the merge and C is made without sources, so the merged project must show 3 + 0 = 3.
    size.sources = 3;
    size.motifs = 2;
    size.codings = 6;
    generateTestProject(a, size);
    const QString result = m_folder.filePath(QStringLiteral("merged.tpj"));
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("open")) != nullptr; }));
        // B, C and D are made while nothing else is open, because created() closes the shared
        // instance and would close A with it. C differs from B by its password, D by its question
        // type.
        const QString b = created(QStringLiteral("B.tpj"), true, QString());
        const QString c = created(QStringLiteral("C.tpj"), true, QStringLiteral("secret"));
        const QString d = created(QStringLiteral("D.tpj"), false, QString());
        QVERIFY(!b.isEmpty() && !c.isEmpty() && !d.isEmpty());
        TPJFile *file = TPJFile::instance();
        QVERIFY2(file->openProject(info(a), false, QString(), true, false),
                 qPrintable(file->getLastOpenError()));
        // The models fill after openProject() has returned. Without this wait items().first()
        // below could be called on an empty list.
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
        showSource(file->getSourceModel()->items().first().sourceId());
        openMergeDialog();
        QVERIFY(waitFor([&] { return entries("masterEntries").size() == 1; }));
        QCOMPARE(text(QStringLiteral("entryTitle")), QStringLiteral("A.tpj"));
        QVERIFY(merger()->masterProject());
        QCOMPARE(text(QStringLiteral("setMasterButton")), QStringLiteral("Change Master Project"));
        // One master and nothing to merge is not enough to go on to page two.
        QVERIFY(!item(QStringLiteral("nextButton"))->isEnabled());

        // Three quoted paths with spaces between them, the way a file dialog takes several names
        // at once. The order matters: B is added, C stops at its prompt, and D is reached only
        // after that prompt is answered.
        const QString typed = QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(b, c, d);
        // Cancel at C's prompt skips C and goes on with D.
        click(QStringLiteral("addProjectButton"));
        chooseFile(typed);
        QVERIFY(waitFor([&] { return item(QStringLiteral("passwordBox")) != nullptr; }));
        QCOMPARE(text(QStringLiteral("errorLine")), QStringLiteral("Password required."));
        // B is on the list before C's prompt is answered, so the files are handled one after the
        // other and not as a whole.
        QCOMPARE(entries("mergeEntries").size(), 1);
        click(QStringLiteral("boxCancel"));
        // D's refusal can only follow once the cancelled prompt has let the run go on, so this
        // message also proves that Cancel did not end it.
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == d + QStringLiteral(" cannot be added because question type is different.");
        }));
        QCOMPARE(entries("mergeEntries").size(), 1);
        QCOMPARE(merger()->addedProjects().size(), 1);

        // C again with its password, then D; B is on the list already.
        click(QStringLiteral("addProjectButton"));
        chooseFile(typed);
        QVERIFY(waitFor([&] { return item(QStringLiteral("passwordBox")) != nullptr; }));
        QCOMPARE(text(QStringLiteral("passwordError")), QString());
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("wrong"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("passwordError")) == QLatin1String("Incorrect password");
        }));
        // A wrong password empties the field and keeps the prompt open, and C is still not on the
        // list.
        QCOMPARE(text(QStringLiteral("boxPassword")), QString());
        QCOMPARE(entries("mergeEntries").size(), 1);
        // The short word is there for the picture. The next call has to replace it, since
        // "secsecret" would be refused as well.
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("sec"));
        picture(QStringLiteral("merge-password.png"));
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("secret"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitFor([&] { return entries("mergeEntries").size() == 2; }));
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == d + QStringLiteral(" cannot be added because question type is different.");
        }));
        // The names count from 0, so mergeEntry1 is the second row, C. The same three files gave
        // one new entry: B was not added twice.
        QVERIFY(item(QStringLiteral("mergeEntry1")));
        QCOMPARE(merger()->addedProjects().size(), 2);
        picture(QStringLiteral("merge-lists.png"));

        // A cannot be merged into itself, nor B become the master while it is on the list.
        click(QStringLiteral("addProjectButton"));
        chooseFile(a);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == a + QStringLiteral(" is already present as Master.");
        }));
        click(QStringLiteral("setMasterButton"));
        chooseFile(b);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == b
                          + QStringLiteral(" is already on the list to merge. You need to remove it "
                                           "first to add as Master.");
        }));
        // The refused change leaves A as master. With an empty list value(0) would give an empty
        // name, so the comparison would fail without a crash.
        QCOMPARE(entries("masterEntries").value(0).toMap().value("name").toString(), a);

        // A double click on the master removes nothing; on B it removes B.
        click(QStringLiteral("masterEntry0"), true);
        // A fixed wait, because the expected result is that nothing changes and there is no event
        // to poll for. Too short a wait would let a late removal go unseen.
        QTest::qWait(300);
        QCOMPARE(entries("masterEntries").size(), 1);
        QVERIFY(merger()->masterProject());
        click(QStringLiteral("mergeEntry0"), true);
        QVERIFY(waitFor([&] { return entries("mergeEntries").size() == 1; }));
        // With B gone from row 0, C has moved up into its place.
        QCOMPARE(entries("mergeEntries").value(0).toMap().value("name").toString(), c);
        QCOMPARE(merger()->addedProjects().size(), 1);

        // Page two.
        click(QStringLiteral("nextButton"));
        // Two spaces count as no name at all, so the check must look past a field that is merely
        // not empty.
        typeInto(QStringLiteral("authorField"), QStringLiteral("  "));
        click(QStringLiteral("mergeButton"));
        QCOMPARE(text(QStringLiteral("errorLine")), QStringLiteral("Author's name is required!"));
        typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
        click(QStringLiteral("passwordSwitch"));
        typeInto(QStringLiteral("passwordField"), QStringLiteral("one"));
        typeInto(QStringLiteral("passwordRepeatField"), QStringLiteral("two"));
        QCOMPARE(text(QStringLiteral("passwordMismatch")),
                 QStringLiteral("Passwords do not match."));
        QCOMPARE(item(QStringLiteral("passwordMismatch"))->property("color").value<QColor>(),
                 QColor(Qt::red));
        // With "one" against "two" the merge stops at its message, before any file is asked for.
        // Hence no chooseFile() follows this click.
        click(QStringLiteral("mergeButton"));
        QCOMPARE(text(QStringLiteral("errorLine")),
                 QStringLiteral("Please repeat password exactly!"));
        picture(QStringLiteral("merge-page-two.png"));
        typeInto(QStringLiteral("passwordRepeatField"), QStringLiteral("one"));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("passwordMismatch")); }));

        // An existing target is not overwritten; the lists and the merger stay.
        click(QStringLiteral("mergeButton"));
        // B is no longer on the list but its file still exists, so the refusal comes from the file
        // on disk and not from the list's own rules.
        chooseFile(b);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == QLatin1String("Merge failed. Cannot overwrite existing file.");
        }));
        QCOMPARE(entries("masterEntries").size(), 1);
        QCOMPARE(entries("mergeEntries").size(), 1);
        QCOMPARE(merger()->addedProjects().size(), 1);

        // The same button again with nothing re-entered: the failed attempt kept the lists, the
        // author and the password.
        click(QStringLiteral("mergeButton"));
        chooseFile(result);
        // The session's file name changes to the result once the merged project has been opened,
        // which makes it the sign that writing and opening are both done. The longer limit allows
        // for the two steps together.
        QVERIFY(waitFor([&] { return file->fileName() == result; }, 30000));
        QVERIFY(waitFor([&] { return window->title().endsWith(QLatin1String(" - ") + result); }));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("mergeProjects")); }));
        QVERIFY(!merger()->masterProject());
        QVERIFY(merger()->addedProjects().isEmpty());
        QCOMPARE(evaluate(QStringLiteral("CentralManager.currentProject.name")).toString(), result);
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
        QCOMPARE(file->getSourceModel()->rowCount(), size.sources);
        picture(QStringLiteral("merge-opened.png"));

        // The written file is parsed by a separate Project object, so these checks do not depend
        // on what the session holds in memory. It needs "one", the password typed on page two.
        Project written(info(result));
        QVERIFY(written.parseProject(QStringLiteral("one")));
        QCOMPARE(written.sourceList.size(), size.sources);
        const QStringList breaches = documentInvariantBreaches(written);
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(QLatin1Char('\n'))));
        file->close();
    });
}

// Opened on a protected project, the dialog asks for its password at once. Cancel after a failed
// merge empties the merger.
void MergeDialogTest::protectedMaster()
{
    m_folder = QDir(freshScratchFolder("TESSARO_MERGE_DIR"));
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("open")) != nullptr; }));
        // Made before locked.tpj is opened, because created() would close that project again.
        const QString other = created(QStringLiteral("other.tpj"), true, QString());
        const QString locked = m_folder.filePath(QStringLiteral("locked.tpj"));
        TPJFile *file = TPJFile::instance();
        QVERIFY(file->openProject(info(locked), true, QStringLiteral("pw"), true, true));
        // The source gets id 1 here, and showSource(1) below relies on it. It reaches the model
        // later, hence the wait for one row.
        file->saveSource(Source(1, QStringLiteral("Interview"), QString(), "ann", QDateTime()));
        QVERIFY(waitFor([&] { return file->getSourceModel()->rowCount() == 1; }, 10000));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("open")); }));
        showSource(1);
        openMergeDialog();
        QVERIFY(waitFor([&] { return item(QStringLiteral("passwordBox")) != nullptr; }));
        QCOMPARE(text(QStringLiteral("errorLine")), QStringLiteral("Password required."));
        // The project is open in the session with this very password, and yet it is not listed as
        // master until the prompt has been answered.
        QCOMPARE(entries("masterEntries").size(), 0);
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("pw"));
        // The password is confirmed with the button here; mergeLocally() uses the Return key, so
        // both ways are covered.
        click(QStringLiteral("boxOpen"));
        QVERIFY(waitFor([&] { return entries("masterEntries").size() == 1; }));
        QVERIFY(merger()->masterProject());

        click(QStringLiteral("addProjectButton"));
        chooseFile(other);
        QVERIFY(waitFor([&] { return entries("mergeEntries").size() == 1; }));
        click(QStringLiteral("nextButton"));
        typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
        click(QStringLiteral("mergeButton"));
        // The file just added is also chosen as target. It is certain to exist, which makes the
        // merge fail.
        chooseFile(other);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == QLatin1String("Merge failed. Cannot overwrite existing file.");
        }));
        // The failed merge kept the added project. Without this check the empty merger below could
        // come from the failure and not from Cancel.
        QCOMPARE(merger()->addedProjects().size(), 1);
        click(QStringLiteral("cancelButton"));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("mergeProjects")); }));
        QVERIFY(!merger()->masterProject());
        QVERIFY(merger()->addedProjects().isEmpty());
        QVERIFY(!evaluate(QStringLiteral("CentralManager.showMergeProjectsDialog")).toBool());
        Q_UNUSED(window)
        file->close();
    });
}

// Cloud mode: the project list leaves out entries without name or UUID and says when it is
// empty; page two asks for a title that the project manager does not know yet.
void MergeDialogTest::cloud()
{
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    // Declared outside runApplication because both lambdas hold it by reference and it must
    // outlive the run.
    CloudRun cloud("merge-dialog-cloud-key-0123456789");
    runApplication(
        [&](QQuickWindow *window) {
            TPJFile *file = TPJFile::instance();
            cloud.openStudy(*this, true);
            // A failed check inside openStudy() returns from that function only. Without this test
            // the steps below would go on without an open project.
            if (QTest::currentTestFailed())
                return;
            HttpsStandIn &manager = cloud.manager();
            manager.script("GET", "/projects/22222222-2222-4222-8222-222222222222/json",
                           StandInAnswer::json(200, CloudRun::projectDocument(true)));
            openMergeDialog();
            QVERIFY(waitFor([&] { return entries("masterEntries").size() == 1; }, 20000));
            QCOMPARE(text(QStringLiteral("entryTitle")), QStringLiteral("Study"));

            // An empty list, then one with unusable entries.
            manager.script("GET", "/projects",
                           StandInAnswer::json(200, R"({"status":true,"projects":[]})"));
            click(QStringLiteral("addProjectButton"));
            QVERIFY(waitFor([&] { return item(QStringLiteral("cloudEmpty")) != nullptr; }));
            QCOMPARE(text(QStringLiteral("cloudEmpty")),
                     QStringLiteral("No projects found in the Cloud"));
            // With nothing in the list there is nothing to take, so the button stays disabled.
            QVERIFY(!item(QStringLiteral("cloudTake"))->isEnabled());
            QCOMPARE(text(QStringLiteral("cloudTake")), QStringLiteral("Add Project"));
            click(QStringLiteral("cloudCancel"));

            // The answers are scripted afresh after the reset, the project's document included,
            // because taking the entry below needs it again.
            manager.reset();
            manager.script("GET", "/projects/22222222-2222-4222-8222-222222222222/json",
                           StandInAnswer::json(200, CloudRun::projectDocument(true)));
            manager.script(
                "GET", "/projects",
                StandInAnswer::json(
                    200,
                    R"({"status":true,"projects":[{"name":"","project_uuid":"u-x"},)"
                    R"({"name":"No uuid"},{"name":"<b>Second</b>","project_uuid":"22222222-2222-4222-8222-222222222222",)"
                    R"("created_at":"2026-01-02T03:04:05Z"}]})"));
            click(QStringLiteral("addProjectButton"));
            QVERIFY(waitFor([&] { return item(QStringLiteral("cloudEntry0")) != nullptr; }));
            QVERIFY(!shown(QStringLiteral("cloudEmpty")));
            // Of the three entries the first has an empty name and the second no UUID, so 3 - 2 =
            // 1 is left and it becomes cloudEntry0.
            QCOMPARE(item(QStringLiteral("cloudProjects"))->property("count").toInt(), 1);
            click(QStringLiteral("cloudEntry0"), true);
            QVERIFY(waitFor([&] { return entries("mergeEntries").size() == 1; }, 20000));
            // The tags in the name arrive as plain characters and are neither dropped nor escaped
            // in the entry's data.
            QCOMPARE(entries("mergeEntries").value(0).toMap().value("name").toString(),
                     QStringLiteral("<b>Second</b>"));

            click(QStringLiteral("nextButton"));
            click(QStringLiteral("mergeButton"));
            QCOMPARE(text(QStringLiteral("errorLine")),
                     QStringLiteral("Merged project title is required!"));
            manager.reset();
            // A bare positive status in answer to the title query means that the title is taken.
            manager.script("GET", "/projects", StandInAnswer::json(200, R"({"status":true})"));
            typeInto(QStringLiteral("titleField"), QStringLiteral("Taken"));
            click(QStringLiteral("mergeButton"));
            QVERIFY(waitFor([&] {
                return text(QStringLiteral("errorLine"))
                       == QLatin1String("Project with this title already exists! Please rename "
                                        "the merge result.");
            }));
            // Shows that the refusal came from asking the project manager about this title, and
            // not from a check within the dialog.
            QCOMPARE(manager.requests().last().queryValue("name"), QStringLiteral("Taken"));
            picture(QStringLiteral("merge-cloud.png"));
            click(QStringLiteral("cancelButton"));
            QVERIFY(waitFor([&] { return !shown(QStringLiteral("mergeProjects")); }));
            Q_UNUSED(window)
            file->close();
        },
        [&] { cloud.prepare(); });
}

// No application object is made here, since the tests do their start-ups through runApplication.
int main(int argc, char *argv[])
{
    MergeDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mergeprojects.moc"
