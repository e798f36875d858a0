#include "apphelper.h"
#include "cloudstandin.h"
#include "database.h"
#include "project.h"
#include "reportviewer.h"
#include "testproject.h"
#include "tpjfile.h"
#include "websockethandler.h"

#include "support/appharness.h"
#include "support/cloudrun.h"

#include <private/qzipwriter_p.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace {

// The project file of the local road: a blank and a "#" in its name.
QString projectPath()
{
    // scratchFolder checks the variable without emptying the folder, so this may be called at any
    // time, also in a function that relies on an earlier project. In an address an unescaped "#"
    // would cut the path off, so the name shows up a careless conversion.
    return QDir(scratchFolder("TESSARO_DIALOGS_DIR")).filePath(QStringLiteral("my project #1.tpj"));
}

// The motif ids of the top-level circles that the canvas shows.
QSet<int> shownCircles(QQuickItem *root)
{
    // Gives an empty set while the canvas is not shown yet, so callers can poll it until it equals
    // the ids they expect.
    QSet<int> shown;
    QQuickItem *canvas = findShownItem(root, QStringLiteral("circleCanvas"));
    const QList<QQuickItem *> children = canvas ? canvas->childItems() : QList<QQuickItem *>();
    for (QQuickItem *child : children) {
        // The canvas's children are wrappers whose "item" property holds the circle; a child
        // without such a property gives null and is passed over.
        auto *circle = child->property("item").value<QQuickItem *>();
        if (circle && circle->isVisible() && circle->property("motifId").toInt() > 0)
            shown.insert(circle->property("motifId").toInt());
    }
    return shown;
}

// The recent-projects list as the settings hold it.
QJsonArray recentFiles()
{
    // The list is stored as JSON text in one settings value. A new settings object on each call
    // reads the current state, and a missing or broken value gives an empty array, so callers
    // check the size or compare a field.
    return QJsonDocument::fromJson(userSettings().value(QStringLiteral("recentFiles")).toByteArray())
        .array();
}

// The message box that the dialogs show, once it is up.
QMessageBox *messageBox()
{
    // Stays null when no box shows up within ten seconds; callers verify the pointer before they
    // use it.
    QMessageBox *box = nullptr;
    waitFor(
        [&] {
            const auto widgets = QApplication::topLevelWidgets();
            for (QWidget *widget : widgets) {
                box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible())
                    return true;
            }
            // The last cast may have left a hidden box in the variable. Without this line a wait
            // that runs out would return that box instead of null.
            box = nullptr;
            return false;
        },
        10000);
    return box;
}

// Every message of the run, whatever its category; nothing is printed.
QStringList g_log;

// Messages are kept and not passed on to the former handler. A plain function with a global list
// is what Qt's message handler allows.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_log.append(text);
}

// A small REFI-QDA archive: one user, a code with a sub-code and a second code, one text source
// with one coding. Without its sources folder the archive is one that the import refuses.
// With a loose note, the code "Harbour" refers to a note that belongs to no source.
bool writeRefiQdaArchive(const QString &path, bool withSources = true, bool withLooseNote = false)
{
    // Every GUID here is "0d1c7a52-2b1e-4c55-9f43-1a2b3c4d5e" followed by two digits.
    QByteArray document = "<?xml version='1.0' encoding='utf-8'?>\n"
                          "<Project name='Harbour study' xmlns='urn:QDA-XML:project:1.0'>\n"
                          " <Users><User guid='@01' name='Rita'/></Users>\n"
                          " <CodeBook><Codes>\n"
                          "  <Code guid='@11' name='Harbour' isCodable='true' color='#3A7BD5'>\n"
                          "   <Code guid='@12' name='Boats' isCodable='true' color='#E07A5F'/>\n"
                          "  </Code>\n"
                          "  <Code guid='@13' name='Weather' isCodable='true' color='#81B29A'/>\n"
                          " </Codes></CodeBook>\n"
                          " <Sources>\n"
                          "  <TextSource guid='@21' name='Interview 1' modifyingUser='@01'\n"
                          "      plainTextPath='internal://interview.txt'>\n"
                          "   <PlainTextSelection guid='@31' startPosition='0' endPosition='7'\n"
                          "       modifyingUser='@01'>\n"
                          "    <Coding guid='@41'><CodeRef targetGUID='@11'/></Coding>\n"
                          "   </PlainTextSelection>\n"
                          "  </TextSource>\n"
                          " </Sources>\n"
                          "</Project>\n";
    // Both insertions happen before the "@" is replaced, so the note's GUID and the reference to
    // it are expanded like the others. The first pattern occurs once, in the line of "Harbour".
    if (withLooseNote) {
        document.replace("color='#3A7BD5'>\n", "color='#3A7BD5'>\n   <NoteRef targetGUID='@51'/>\n");
        document.replace(" </Sources>\n", " </Sources>\n <Notes><Note guid='@51'>"
                                          "<PlainTextContent>On harbours</PlainTextContent>"
                                          "</Note></Notes>\n");
    }
    // Turns "@11" into the full GUID ending in 11. The document therefore must not use the
    // character for anything else.
    document.replace('@', "0d1c7a52-2b1e-4c55-9f43-1a2b3c4d5e");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QZipWriter zip(&file);
    zip.addFile(QStringLiteral("project.qde"), document);
    // The coding covers positions 0 to 7, which is the word "Harbour" at the start of this text.
    if (withSources)
        zip.addFile(QStringLiteral("sources/interview.txt"),
                    QByteArrayLiteral("Harbour boats rocked in the rain."));
    // Closing writes the archive's directory, so the status is read afterwards: an error in that
    // last write counts too.
    zip.close();
    return zip.status() == QZipWriter::NoError;
}

// The texts that a property of a QML object takes, in order.
class TextRecorder : public QObject
{
    Q_OBJECT

public:
    // Follows a property that is known by name at run time. The property must exist and have a
    // notify signal, or nothing is connected. The name is kept as a pointer, so it has to be a
    // literal or outlive the recorder, as must the watched object.
    TextRecorder(QObject *watched, const char *property)
        : m_watched(watched)
        , m_property(property)
    {
        const QMetaObject *meta = watched->metaObject();
        // Signal and slot are looked up as meta methods, since the pointer-to-member form needs
        // the signal at compile time. record() has to stay a slot for the lookup to find it.
        connect(watched, meta->property(meta->indexOfProperty(property)).notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("record()")));
    }

    QStringList texts;

public slots:
    // Reads the value while the signal is being delivered, so short-lived texts are caught that a
    // polling test would miss.
    void record() { texts.append(m_watched->property(m_property).toString()); }

private:
    QObject *m_watched;
    const char *m_property;
};

// The name filters of the file chooser once it is up.
QStringList chooserFilters()
{
    // The chooser is looked at and left open; a chooseFile call has to follow to end it. Without a
    // chooser within ten seconds the list is empty and the caller's comparison fails.
    QFileDialog *chooser = nullptr;
    waitFor(
        [&] {
            chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return chooser != nullptr;
        },
        10000);
    return chooser ? chooser->nameFilters() : QStringList();
}

} // namespace

// The sign-in and open dialogs, and the main screen, driven with mouse and keys in whole
// start-ups against the real local service (the cloud against the HTTPS stand-in). Each function
// runs in its own process; the runs of one settings folder share it and its project, a later run
// finding what an earlier one left.
class DialogsTest : public AppHarness
{
    Q_OBJECT

private slots:
    void createProject();
    void reopenProject();
    void protectedProject();
    void lockedProject();
    void failedBackup();
    void damagedProject();
    void serviceCannotStart();
    void cloud();
    void mainScreenFirstRun();
    void mainScreenSecondRun();
    void mainScreenFilledAfterOpen();
    void reportFromTheMainWindow();
    void saveAsFromTheToolBar();
    void cloudCopyRefused();
    void refiQdaLocally();
    void refiQdaInTheCloud();
};

void DialogsTest::createProject()
{
    // The folder is emptied and the settings cleared together: a recent list that names removed
    // files, or files without their entries, would change what the open dialog shows.
    freshScratchFolder("TESSARO_DIALOGS_DIR");
    userSettings().clear();
    // The introduction has a run of its own (mainScreenFirstRun); here it would cover the
    // opened project.
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    runApplication([this](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("recentList")) != nullptr; }));
        picture(QStringLiteral("dialogs-open.png"));

        // The button has two roles: the first click shows the form with the author's name, the
        // second confirms it and brings up the file chooser.
        click(QStringLiteral("newProjectButton"));
        typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
        picture(QStringLiteral("newproject-dialog.png"));
        click(QStringLiteral("newProjectButton"));
        chooseFile(projectPath());
        // Opening goes on after the chooser has closed. The window title is compared once the open
        // dialog has gone too.
        QVERIFY(waitFor([] { return TPJFile::instance()->isOpened(); }, 20000));
        QVERIFY(waitFor([&] { return item(QStringLiteral("open")) == nullptr; }));
        QCOMPARE(window->title(), QStringLiteral("Tessaro 2.5.3 - ") + projectPath());
        picture(QStringLiteral("dialogs-opened.png"));
    });
    // Read after the application has ended, which proves that the entry was really stored and not
    // just held by the dialog.
    const QJsonArray recent = QJsonDocument::fromJson(
                                  userSettings().value(QStringLiteral("recentFiles")).toByteArray())
                                  .array();
    QCOMPARE(recent.size(), 1);
    QCOMPARE(recent.at(0)[QStringLiteral("path")].toString(), projectPath());
    QCOMPARE(recent.at(0)[QStringLiteral("name")].toString(), QStringLiteral("my project #1.tpj"));
    // Creating a project already makes its first backup: the entry has a time and the .bak file
    // exists. reopenProject and failedBackup rely on both.
    QVERIFY(!recent.at(0)[QStringLiteral("backup")].toString().isEmpty());
    QVERIFY(QFile::exists(projectPath() + QStringLiteral(".bak")));
    QCOMPARE(userSettings().value(QStringLiteral("lastAuthor")).toString(), QStringLiteral("Ada"));
}

// The second run with the first one's settings; the backup of the first run is less than a day
// old, so there is no new one.
void DialogsTest::reopenProject()
{
    // Left by createProject; without it nothing below makes sense, so the function stops here.
    QVERIFY(QFile::exists(projectPath()));
    // Kept as text and compared as text at the end: an unchanged time means that no new backup was
    // made.
    const QString backupTime = recentFiles().at(0)[QStringLiteral("backup")].toString();
    runApplication([this](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(item(QStringLiteral("recentRow0")));
        // The name typed in the first run comes back from the lastAuthor setting.
        QCOMPARE(text(QStringLiteral("authorField")), QStringLiteral("Ada"));
        click(QStringLiteral("recentRow0"), true);
        // On failure the dialog's own error line goes into the test's message, which tells more
        // than a wait that ran out.
        if (!waitFor([] { return TPJFile::instance()->isOpened(); }, 20000))
            QFAIL(qPrintable(QStringLiteral("not opened: ") + text(QStringLiteral("errorLine"))));
        QVERIFY(!shown(QStringLiteral("passwordBox")));
        QCOMPARE(window->title(), QStringLiteral("Tessaro 2.5.3 - ") + projectPath());
    });
    QCOMPARE(recentFiles().size(), 1);
    QCOMPARE(recentFiles().at(0)[QStringLiteral("backup")].toString(), backupTime);
}

// A protected project asks for its password: a wrong one is refused and emptied, the right one
// opens it.
void DialogsTest::protectedProject()
{
    const QString path
        = QDir(scratchFolder("TESSARO_DIALOGS_DIR")).filePath(QStringLiteral("protected.tpj"));
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(item(QStringLiteral("recentList")));
        TPJFile *file = TPJFile::instance();
        // A file from an earlier run may have another state, so it goes first. The project is then
        // made through TPJFile directly, as this test is about opening it, not about the form.
        QFile::remove(path);
        QVERIFY(file->openProject(QJsonObject{{"name", path}, {"project_uuid", ""}}, true,
                                  QStringLiteral("secret"), true));
        file->close();
        QVERIFY(waitFor([] { return !TPJFile::instance()->isOpened(); }));
        // The open dialog closed on the open and comes back on the close: let it settle.
        waitForOpenDialog();

        click(QStringLiteral("openOtherButton"));
        chooseFile(path);
        QVERIFY(waitFor([&] { return item(QStringLiteral("passwordBox")) != nullptr; }));
        // The message names the project by its file name without the suffix.
        QCOMPARE(text(QStringLiteral("errorLine")),
                 QStringLiteral("protected is password protected."));
        QVERIFY(!file->isOpened());
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("wrong"));
        // The Return key confirms the box, so the keyboard road is checked here along with the
        // password.
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(text(QStringLiteral("passwordError")), QStringLiteral("Incorrect password"));
        // The refused password is removed from the field. The next typed one therefore stands
        // alone and is not added to "wrong".
        QCOMPARE(text(QStringLiteral("boxPassword")), QString());
        QVERIFY(!file->isOpened());
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("secret"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitFor([file] { return file->isOpened(); }, 20000));
        QCOMPARE(window->title(), QStringLiteral("Tessaro 2.5.3 - ") + path);
    });
}

// A project whose open lock is set asks first; No leaves it closed, Yes opens it. It is opened
// here as the start-up file, which leaves the list once a project is open.
void DialogsTest::lockedProject()
{
    runApplication([this](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(item(QStringLiteral("recentList")));
        TPJFile *file = TPJFile::instance();
        // Another window's lock: set without this window holding it, so closing keeps it.
        QVERIFY(file->openProject(QJsonObject{{"name", projectPath()}, {"project_uuid", ""}}, false,
                                  QString(), true, true));
        // The preference is stored in the project file itself, so it is still set when the file is
        // opened again below.
        QVERIFY(file->savePreference(QStringLiteral("___db_open_lock"), true));
        file->close();
        waitForOpenDialog();

        controller()->setUserInvokedFile(projectPath());
        // The start-up file is not part of the stored list: the dialog shows one row more than the
        // settings hold. With one stored entry that makes two rows.
        const int listed = recentFiles().size();
        QVERIFY(listed >= 1);
        QVERIFY(waitFor([&] {
            return dialog(QStringLiteral("open"))->property("rows").toList().size() == listed + 1;
        }));
        // The extra row stands first, which makes it recentRow0, the row double-clicked below.
        const QVariantMap first
            = dialog(QStringLiteral("open"))->property("rows").toList().first().toMap();
        QCOMPARE(first.value(QStringLiteral("name")).toString(),
                 QStringLiteral("<i>User Invoked File</i>"));
        QCOMPARE(first.value(QStringLiteral("path")).toString(), projectPath());

        // The order matters: No leaves the project closed and the start-up file in place, so the
        // same row can be used a second time; Yes ends with the project open.
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            // The open waits for the answer in a loop of its own, inside the double click: the
            // box is answered from a timer that runs in that loop.
            QString title;
            QString question;
            // What the timer sees is stored and compared afterwards. A failing check inside the
            // lambda would leave the lambda alone, and the test would go on.
            bool awaiting = false;
            QTimer answerer;
            answerer.setInterval(50);
            connect(&answerer, &QTimer::timeout, this, [&] {
                const auto widgets = QApplication::topLevelWidgets();
                for (QWidget *widget : widgets) {
                    auto *box = qobject_cast<QMessageBox *>(widget);
                    if (!box || !box->isVisible())
                        continue;
                    // Stopped before the click, so the box is answered once and the wait below can
                    // tell from the timer that it was.
                    answerer.stop();
                    title = box->windowTitle();
                    question = box->text();
                    awaiting = file->awaitingOpenConfirmation();
                    QTest::mouseClick(box->button(answer), Qt::LeftButton);
                    return;
                }
            });
            // Started before the double click, because that call does not return until the box has
            // been answered.
            answerer.start();
            click(QStringLiteral("recentRow0"), true);
            QVERIFY(waitFor([&] { return !answerer.isActive(); }, 20000));
            QCOMPARE(title, QStringLiteral("File Already Opened"));
            QCOMPARE(question,
                     QStringLiteral("Please check that the project file is not open in another "
                                    "window.\nIf this is not the case, it is safe to continue."));
            QVERIFY(awaiting);
            QVERIFY(waitFor([file] { return !file->awaitingOpenConfirmation(); }));
            if (answer == QMessageBox::No) {
                // Leaves time for an opening that would come late; a check made at once could pass
                // too early. The refusal is also no error, so the error line stays empty.
                QTest::qWait(300);
                QVERIFY(!file->isOpened());
                QCOMPARE(text(QStringLiteral("errorLine")), QString());
                QCOMPARE(controller()->userInvokedFile(), projectPath());
            }
        }
        QVERIFY(waitFor([file] { return file->isOpened(); }, 20000));
        QCOMPARE(window->title(), QStringLiteral("Tessaro 2.5.3 - ") + projectPath());
        // Once a project is open, the start-up file has served its purpose and is forgotten, while
        // lockedProject's path is found first in the stored list.
        QVERIFY(controller()->userInvokedFile().isEmpty());
    });
    QCOMPARE(recentFiles().at(0)[QStringLiteral("path")].toString(), projectPath());
}

// A due backup that fails shows the alert, keeps the entry's old time and still opens.
void DialogsTest::failedBackup()
{
    // The first run's project alone in the list, its backup 25 hours old.
    const QString old
        = QDateTime::currentDateTimeUtc().addSecs(-25 * 3600).toString(Qt::ISODateWithMs);
    // The list is replaced as a whole, so recentRow0 is sure to be this project. A time 25 hours
    // back makes the backup due, as the limit is a day.
    const QJsonArray recent{QJsonObject{{"name", QFileInfo(projectPath()).fileName()},
                                        {"path", projectPath()},
                                        {"backup", old}}};
    userSettings().setValue(QStringLiteral("recentFiles"),
                            QString::fromUtf8(QJsonDocument(recent).toJson(QJsonDocument::Compact)));
    // The complete copy takes the backup's name in one step; a folder that is not empty there
    // blocks it. The first run's backup waits aside.
    const QString blocker = projectPath() + QStringLiteral(".bak");
    const QString aside = blocker + QStringLiteral(".aside");
    // A rename does not replace an existing file, so one left by a broken run would block it.
    QFile::remove(aside);
    QVERIFY(QFile::rename(blocker, aside));
    QVERIFY(QDir().mkpath(blocker + QStringLiteral("/inside")));

    runApplication([this](QQuickWindow *) {
        click(QStringLiteral("localButton"));
        click(QStringLiteral("recentRow0"), true);
        // The project opens although its backup failed: the failure is told, not made a condition.
        QVERIFY(waitFor([] { return TPJFile::instance()->isOpened(); }, 20000));
        // The alert stays after the open dialog has gone.
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("open")); }));
        QCOMPARE(text(QStringLiteral("messageTitle")), QStringLiteral("Failed to create backup"));
        QCOMPARE(text(QStringLiteral("messageText")),
                 QStringLiteral("Tessaro failed to backup your file. Please make sure you make "
                                "regular backups to prevent data loss."));
        click(QStringLiteral("messageOk"));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("messageText")); }));
    });
    // The folder has to go before the rename, because it holds the name that the first run's
    // backup gets back.
    QDir(blocker).removeRecursively();
    QVERIFY(QFile::rename(aside, blocker));
    QCOMPARE(recentFiles().size(), 1);
    // The old time stays, so the backup is still due at the next opening instead of being put off
    // for a day.
    QCOMPARE(recentFiles().at(0)[QStringLiteral("backup")].toString(), old);
    // Looks for half-finished copies beside the backup. The file set aside matched the pattern
    // too, but it has its old name again by now.
    QCOMPARE(QDir(QFileInfo(projectPath()).path())
                 .entryList({QFileInfo(blocker).fileName() + QStringLiteral(".*")}, QDir::Files),
             QStringList());
}

// A project whose motifs table is gone while its codings refer to it, chosen in the open dialog
// beside a good backup that is due to be renewed: the open is refused with the table named, the
// file keeps every coding, and the backup is not replaced.
void DialogsTest::damagedProject()
{
    const QDir dir(freshScratchFolder("TESSARO_DIALOGS_DIR"));
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    userSettings().setValue(QStringLiteral("lastAuthor"), QStringLiteral("Ada"));
    const QString path = dir.filePath(QStringLiteral("damaged.tpj"));
    // Starts from a size with nothing in it and fills in what matters here; the number of codings
    // is the figure compared at the end.
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 3;
    size.codings = 40;
    size.motifs = 5;
    generateTestProject(path, size);
    const QString backup = path + QStringLiteral(".bak");
    // Copied while the motifs table is still there, so the backup is complete and worth
    // protecting.
    QVERIFY(QFile::copy(path, backup));
    tessaro::models::Database::openSqlite(path.toStdString())->exec("drop table tbl_motif");
    // Counts the rows through a read-only connection, so the check itself cannot change or repair
    // the file that it examines.
    const auto codings = [](const QString &file) {
        return tessaro::models::Database::openSqliteReadOnly(file.toStdString())
            ->query("select count(*) from tbl_highlight")
            .value(0, 0)
            .toInt();
    };

    // An old time makes the backup due. Only then does the test prove something: a fresh one would
    // be left alone in any case.
    const QString old
        = QDateTime::currentDateTimeUtc().addSecs(-25 * 3600).toString(Qt::ISODateWithMs);
    const QJsonArray recent{
        QJsonObject{{"name", QFileInfo(path).fileName()}, {"path", path}, {"backup", old}}};
    userSettings().setValue(QStringLiteral("recentFiles"),
                            QString::fromUtf8(QJsonDocument(recent).toJson(QJsonDocument::Compact)));

    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        click(QStringLiteral("recentRow0"), true);
        // Waits for the table's name in the text and not just for a message, since the item may be
        // shown with other words first.
        QVERIFY(waitFor(
            [&] {
                QQuickItem *box = findShownItem(window->contentItem(),
                                                QStringLiteral("messageText"));
                return box && box->property("text").toString().contains(QLatin1String("tbl_motif"));
            },
            20000));
        QVERIFY(text(QStringLiteral("messageText"))
                    .startsWith(QLatin1String("The project file is damaged: the table tbl_motif "
                                              "is missing")));
        QVERIFY(!TPJFile::instance()->isOpened());
        picture(QStringLiteral("damaged-project.png"));
    });
    // Both files still hold all 40 codings: the refused opening has removed none as lacking a
    // motif, and the complete backup was not overwritten by a copy of the damaged file.
    QCOMPARE(codings(path), size.codings);
    QCOMPARE(codings(backup), size.codings);
    QCOMPARE(recentFiles().at(0)[QStringLiteral("backup")].toString(), old);
    // No partial backup lies beside the finished one, so no new backup was left half done.
    QCOMPARE(dir.entryList({QStringLiteral("damaged.tpj.bak.*")}, QDir::Files), QStringList());
}

// A local service that does not start is reported; after OK the dialog is usable again.
void DialogsTest::serviceCannotStart()
{
    userSettings().clear();
    runApplication([this](QQuickWindow *) {
        // Set inside the callback but before the click, since the click on "local" is what starts
        // the service.
        WebSocketHandler::setServiceProgramForTesting(
            QStringLiteral("/nonexistent/tessaro-service"));
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("errorBox")) != nullptr; }, 30000));
        QCOMPARE(text(QStringLiteral("errorText")),
                 QStringLiteral("Unable to start the local server."));
        // While the error box is up the buttons behind it are disabled; the click on OK has to
        // come first.
        QVERIFY(!item(QStringLiteral("localButton"))->isEnabled());
        click(QStringLiteral("errorOkButton"));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("errorBox")); }));

        // The override is taken back within the same start-up, so the second click proves that a
        // failed start leaves nothing behind that blocks a later one.
        WebSocketHandler::setServiceProgramForTesting(QString());
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("recentList")) != nullptr; }, 20000));
    });
}

// The sign-in and the cloud open dialog against the HTTPS stand-in of the account service and
// the project manager. The stand-in serves no project service: the connect after a sign-in
// fails, and the cloud open dialog is shown as the main window shows it after a connect.
void DialogsTest::cloud()
{
    userSettings().clear();
    // Declared out here so that both callbacks share it: the second one fills it, the first one
    // uses it.
    std::unique_ptr<CloudStandIn> cloud;
    // Tokens with unusual spelling, so that a search through messages and log lines does not hit
    // them by chance.
    const QByteArray accessToken = "AccessT0ken7";
    const QByteArray refreshToken = "RefreshT0ken7";
    runApplication(
        [&](QQuickWindow *window) {
            HttpsStandIn &standIn = cloud->server();
            // Scripted answers belong to a method and a path. Several for the same pair are given
            // out in turn, which the project lists below depend on.
            standIn.script("POST", "/auth/login",
                           StandInAnswer::json(
                               200, R"({"status":false,"message":"Wrong email or password."})"));
            typeInto(QStringLiteral("emailField"), QStringLiteral("ann@example.org"));
            typeInto(QStringLiteral("passwordField"), QStringLiteral("pw"));
            QCOMPARE(text(QStringLiteral("emailField")), QStringLiteral("ann@example.org"));
            click(QStringLiteral("signInButton"));
            QVERIFY(waitFor([&] { return item(QStringLiteral("errorBox")) != nullptr; }));
            QCOMPARE(text(QStringLiteral("errorText")), QStringLiteral("Wrong email or password."));
            // The address is stored after a successful sign-in alone; a refused one leaves the
            // setting empty.
            QVERIFY(userSettings().value(QStringLiteral("email")).toString().isEmpty());
            click(QStringLiteral("errorOkButton"));

            standIn.reset();
            const QByteArray welcome
                = R"({"status":true,"message":"Welcome","account":{"access_token":")" + accessToken
                  + R"(","refresh_token":")" + refreshToken
                  + R"(","region":"EU","name":"Ann"},"regional_service_map":{"euv2":"127.0.0.1:)"
                  + QByteArray::number(standIn.port()) + R"("}})";
            standIn.script("POST", "/auth/login", StandInAnswer::json(200, welcome));
            click(QStringLiteral("signInButton"));
            QVERIFY(waitFor([&] { return item(QStringLiteral("errorBox")) != nullptr; }, 20000));
            QCOMPARE(text(QStringLiteral("errorText")),
                     QStringLiteral("Unable to connect to server. Please try again later..."));
            // The settings element writes after a short delay.
            if (!waitFor([] {
                    return userSettings().value(QStringLiteral("email")).toString()
                           == QLatin1String("ann@example.org");
                }))
                QFAIL(qPrintable(QStringLiteral("email setting: ")
                                 + userSettings().value(QStringLiteral("email")).toString()
                                 + QStringLiteral(", field: ") + text(QStringLiteral("emailField"))
                                 + QStringLiteral(", file: ") + userSettings().fileName()));
            QCOMPARE(evaluate(QStringLiteral("CentralManager.currentAuthor")).toString(),
                     QStringLiteral("Ann"));
            QCOMPARE(evaluate(QStringLiteral("CentralManager.cloud")).toBool(), true);
            // What QML gets of a sign-in: the account without its tokens.
            const QVariantMap signedIn = controller()->login(QStringLiteral("ann@example.org"),
                                                             QStringLiteral("pw"));
            QVERIFY(signedIn.value(QStringLiteral("status")).toBool());
            const QString value = signedIn.value(QStringLiteral("value")).toString();
            QCOMPARE(QJsonDocument::fromJson(value.toUtf8())["account"]["name"].toString(),
                     QStringLiteral("Ann"));
            // Both tokens are looked for in both texts of the answer, the value and the message.
            for (const QByteArray &token : {accessToken, refreshToken}) {
                QVERIFY(!value.contains(QString::fromLatin1(token)));
                QVERIFY(!signedIn.value(QStringLiteral("message"))
                             .toString()
                             .contains(QString::fromLatin1(token)));
            }
            click(QStringLiteral("errorOkButton"));

            // The lists: the first load fails, "Try again" loads both.
            const QByteArray projects = R"({"status":true,"projects":[
                {"name":"Interviews","project_uuid":"11111111-1111-4111-8111-111111111111","created_at":"2026-03-02T09:05:00Z"},
                {"name":"","project_uuid":"22222222-2222-4222-8222-222222222222"},
                {"name":"No uuid"},
                {"name":"Field notes","project_uuid":"33333333-3333-4333-8333-333333333333","created_at":"2025-11-20T17:45:30Z"}]})";
            // What the manager returns after the deletion: the second of the two usable projects
            // alone.
            const QByteArray afterRemoval = R"({"status":true,"projects":[
                {"name":"Field notes","project_uuid":"33333333-3333-4333-8333-333333333333","created_at":"2025-11-20T17:45:30Z"}]})";
            const QByteArray shares = R"({"status":true,"shares":[
                {"name":"Team study","project_uuid":"44444444-4444-4444-8444-444444444444","created_at":"2026-01-15T23:59:00Z"},
                {"project_uuid":"55555555-5555-4555-8555-555555555555"}]})";
            // Three answers for one path, in this order: the dialog's first load fails, "Try
            // again" gets the list, and the reload after the deletion gets the shorter one.
            standIn.script("GET", "/projects", StandInAnswer::json(503, R"({"status":false})"));
            standIn.script("GET", "/projects", StandInAnswer::json(200, projects));
            standIn.script("GET", "/projects", StandInAnswer::json(200, afterRemoval));
            standIn.script("GET", "/projects/share", StandInAnswer::json(200, shares));
            standIn.script("DELETE", "/projects/11111111-1111-4111-8111-111111111111",
                           StandInAnswer::json(200, R"({"status":true,"message":"Deleted"})"));
            evaluate(QStringLiteral("CentralManager.showCloudOpenFileDialog = true;"
                                    "CentralManager.showLogin = false"));
            QVERIFY(item(QStringLiteral("tryAgainButton")));
            QObject *cloudDialog = dialog(QStringLiteral("cloudOpen"));
            QVERIFY(cloudDialog);
            QVERIFY(!text(QStringLiteral("errorLine")).isEmpty());
            QCOMPARE(cloudDialog->property("ownProjects").toList().size(), 0);
            QCOMPARE(text(QStringLiteral("ownEmpty")),
                     QStringLiteral("No projects found in the Cloud"));

            // Counts the requests with exactly this method and path, so "/projects" does not
            // include "/projects/share".
            const auto requestsTo = [&](const QByteArray &method, const QString &path) {
                int count = 0;
                for (const StandInRequest &request : standIn.requests())
                    count += request.method == method && request.path == path;
                return count;
            };
            // The first load may have asked for the shares already, so the count is compared with
            // this one and not with a fixed number.
            const int sharedBefore = requestsTo("GET", QStringLiteral("/projects/share"));
            click(QStringLiteral("tryAgainButton"));
            QVERIFY(
                waitFor([&] { return cloudDialog->property("ownProjects").toList().size() == 2; }));
            QCOMPARE(requestsTo("GET", QStringLiteral("/projects/share")), sharedBefore + 1);
            QCOMPARE(text(QStringLiteral("errorLine")), QString());
            QVERIFY(!shown(QStringLiteral("tryAgainButton")));
            // Four entries came in and two are shown: the one with an empty name and the one
            // without a uuid are left out. Among the shares the entry without a name is dropped
            // likewise.
            const QVariantList own = cloudDialog->property("ownProjects").toList();
            QCOMPARE(own.at(0).toMap().value(QStringLiteral("name")).toString(),
                     QStringLiteral("Interviews"));
            QCOMPARE(own.at(1).toMap().value(QStringLiteral("name")).toString(),
                     QStringLiteral("Field notes"));
            const QVariantList shared = cloudDialog->property("sharedProjects").toList();
            QCOMPARE(shared.size(), 1);
            QCOMPARE(shared.at(0).toMap().value(QStringLiteral("name")).toString(),
                     QStringLiteral("Team study"));
            // Local time, which the test's environment sets to UTC.
            QStringList times;
            for (QQuickItem *row : shownItems(window->contentItem(), QStringLiteral("createdAt")))
                times.append(row->property("text").toString());
            // The rows are collected from both lists in no promised order. Sorted as text they
            // begin with the hour: 09:05, 17:45, 23:59.
            times.sort();
            QCOMPARE(times, QStringList({"09:05  02 Mar 2026", "17:45  20 Nov 2025",
                                         "23:59  15 Jan 2026"}));
            QCOMPARE(cloudDialog->property("ownSelected").toInt(), 0);

            // Row 0 is "Interviews", whose uuid ends the path of the scripted DELETE. Here the
            // click returns while the box is up, so the box can be answered directly.
            click(QStringLiteral("deleteButton0"));
            QMessageBox *box = messageBox();
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Remove Project"));
            QCOMPARE(box->text(), QStringLiteral("You are about to permanently delete project "
                                                 "Interviews.\nIt is not possible to undo this "
                                                 "action.\nContinue?"));
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            QVERIFY(
                waitFor([&] { return cloudDialog->property("ownProjects").toList().size() == 1; }));
            QCOMPARE(requestsTo("DELETE",
                                QStringLiteral("/projects/11111111-1111-4111-8111-111111111111")),
                     1);
            // One failed load, one by "Try again" and one after the deletion: the dialog asks the
            // manager again instead of striking the row itself.
            QCOMPARE(requestsTo("GET", QStringLiteral("/projects")), 3);
            QCOMPARE(text(QStringLiteral("errorLine")),
                     QStringLiteral("Project removed successfully"));
            picture(QStringLiteral("dialogs-cloud.png"));
        },
        [&] {
            // Installed before the window callback runs, so the messages of the sign-ins are
            // recorded as well.
            qInstallMessageHandler(recordMessage);
            cloud = std::make_unique<CloudStandIn>();
            QVERIFY2(cloud->error().isEmpty(), qPrintable(cloud->error()));
        });
    // No message of the whole run held a token.
    QVERIFY(!g_log.isEmpty());
    // The list is known to hold something at this point; an empty one would pass the loop without
    // proving anything.
    for (const QString &line : qAsConst(g_log)) {
        QVERIFY2(!line.contains(QString::fromLatin1(accessToken)), qPrintable(line));
        QVERIFY2(!line.contains(QString::fromLatin1(refreshToken)), qPrintable(line));
    }
}

// The first start with fresh settings: a new project, the introduction to its end, the main
// screen with its menus, the open dialog left with Cancel, the preferences saving the light theme
// and the about box.
void DialogsTest::mainScreenFirstRun()
{
    // Unlike the other functions that begin afresh, this one does not set showFirstTimeIntro, so
    // the introduction comes up once the project is open.
    freshScratchFolder("TESSARO_DIALOGS_DIR");
    userSettings().clear();
    runApplication([this](QQuickWindow *) {
        click(QStringLiteral("localButton"));
        waitForOpenDialog();
        click(QStringLiteral("newProjectButton"));
        typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
        click(QStringLiteral("newProjectButton"));
        chooseFile(projectPath());
        QVERIFY(waitFor([] { return TPJFile::instance()->isOpened(); }, 20000));

        QVERIFY(waitFor([&] { return text(QStringLiteral("introHeading")) == "Add Sources"; }));
        // Eight clicks lead from the first page, "Add Sources", to the ninth, "Return to Main
        // View".
        for (int step = 2; step <= 9; ++step)
            click(QStringLiteral("introNext"));
        QVERIFY(
            waitFor([&] { return text(QStringLiteral("introHeading")) == "Return to Main View"; }));
        click(QStringLiteral("introClose"));
        // Closing takes a moment: the button has to be gone and firstRow back at -1 before the
        // overlay count is read.
        QVERIFY(waitFor([&] {
            return !shown(QStringLiteral("introClose"))
                   && evaluate(QStringLiteral("firstRow")).toInt() == -1;
        }));
        QCOMPARE(evaluate(QStringLiteral("CentralManager.overlayCount")).toInt(), 0);

        QVERIFY(item(QStringLiteral("statusBar")));
        QVERIFY(item(QStringLiteral("homeButton")));
        click(QStringLiteral("viewButton"));
        QObject *viewMenu = item(QStringLiteral("viewMenu"));
        QVERIFY(viewMenu && viewMenu->property("opened").toBool());
        // Closed by a call, not by a click elsewhere, so that the open menu cannot take the next
        // click for itself.
        QVERIFY(QMetaObject::invokeMethod(viewMenu, "close"));

        click(QStringLiteral("projectButton"));
        click(QStringLiteral("openNewOrExisting"));
        QVERIFY(item(QStringLiteral("recentList")));
        // Cancel has to bring back the same state: the dialog was opened over a project, and that
        // project is still open afterwards.
        click(QStringLiteral("cancelButton"));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("recentList")); }));
        QVERIFY(TPJFile::instance()->isOpened());

        click(QStringLiteral("settingsButton"));
        click(QStringLiteral("generalPreferencesEntry"));
        // The switch alone stores nothing here; the theme is looked at after "save" has closed the
        // preferences.
        click(QStringLiteral("lightSwitch"));
        click(QStringLiteral("saveButton"));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("lightSwitch")); }));
        QVERIFY(!evaluate(QStringLiteral("CentralManager.darkTheme")).toBool());

        click(QStringLiteral("helpButton"));
        click(QStringLiteral("aboutEntry"));
        QVERIFY(!text(QStringLiteral("licencesText")).isEmpty());
        click(QStringLiteral("okButton"));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("licencesText")); }));
    });
    // Read again after the application has ended: mainScreenSecondRun starts from these two
    // values.
    QCOMPARE(userSettings().value(QStringLiteral("showFirstTimeIntro")).toBool(), false);
    QCOMPARE(userSettings().value(QStringLiteral("darkTheme")).toBool(), false);
}

// The second start with the first one's settings: no introduction, the light theme kept.
void DialogsTest::mainScreenSecondRun()
{
    runApplication([this](QQuickWindow *) {
        // Looked at before the first click, so the stored theme holds for the sign-in dialog
        // already, not just for the main screen.
        QVERIFY(!evaluate(QStringLiteral("CentralManager.darkTheme")).toBool());
        click(QStringLiteral("localButton"));
        waitForOpenDialog();
        click(QStringLiteral("recentRow0"), true);
        QVERIFY(waitFor([] { return TPJFile::instance()->isOpened(); }, 20000));
        QVERIFY(item(QStringLiteral("statusBar")));
        // The introduction could come up late; a whole second without it counts as its absence.
        QTest::qWait(1000);
        QVERIFY(!shown(QStringLiteral("introNext")));
        QVERIFY(!evaluate(QStringLiteral("CentralManager.darkTheme")).toBool());
    });
}

// A project with motifs, sources and codings: the main screen shows it before its models load,
// they load once it has, and then every top-level motif has its circle, the source list holds
// every source and the status bar the coded share.
void DialogsTest::mainScreenFilledAfterOpen()
{
    freshScratchFolder("TESSARO_DIALOGS_DIR");
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    const QString path
        = QDir(scratchFolder("TESSARO_DIALOGS_DIR")).filePath(QStringLiteral("filled.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 30;
    size.codings = 600;
    size.motifs = 40;
    generateTestProject(path, size);
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        waitForOpenDialog();
        TPJFile *file = TPJFile::instance();
        // Both start with values that fail the checks below, so a fileOpened signal that does not
        // come cannot pass unnoticed.
        bool waitedAtOpen = false;
        int motifsAtOpen = -1;
        // The slot runs inside openProject, while the signal is given. That is the one moment at
        // which the project is open and its models are still empty; after the call it could be too
        // late.
        const QMetaObject::Connection watch = connect(file, &TPJFile::fileOpened, this, [&] {
            waitedAtOpen = file->modelsWaiting();
            motifsAtOpen = file->getMotifModel()->rowCount();
        });
        const bool opened = file->openProject(QJsonObject{{QStringLiteral("name"), path}}, false,
                                              QString(), true, true);
        // Ended here because the lambda writes to local variables and the signal has done its
        // duty.
        disconnect(watch);
        QVERIFY2(opened, qPrintable(file->getLastOpenError()));
        QVERIFY(waitedAtOpen);
        QCOMPARE(motifsAtOpen, 0);
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));

        const QList<Motif> motifs = file->getMotifModel()->items();
        QCOMPARE(motifs.size(), size.motifs);
        // A parent id of zero or less marks a top-level motif. Those are the ids that must match
        // the circles; motifs below them are not counted.
        QSet<int> topLevel;
        for (const Motif &motif : motifs) {
            if (motif.parentMotifId() <= 0)
                topLevel.insert(motif.getId());
        }
        QVERIFY(!topLevel.isEmpty());
        QSet<int> shown;
        // Each round compares complete sets, so an extra circle fails just as a missing one does.
        // The last set stays in the variable for the message.
        QVERIFY2(waitFor([&] { return (shown = shownCircles(window->contentItem())) == topLevel; },
                         10000),
                 qPrintable(
                     QStringLiteral("%1 of %2 circles").arg(shown.size()).arg(topLevel.size())));

        QQuickItem *list = findShownItem(window->contentItem(), QStringLiteral("sourcesListView"));
        QVERIFY(list);
        QVERIFY(waitFor([&] { return list->property("count").toInt() == size.sources; }));
        // The text takes its final form when the share has been worked out. "(0% total)" is shut
        // out because the 600 codings must give more than that.
        QVERIFY(waitFor([&] {
            const QString coded
                = item(QStringLiteral("statusBar"))->property("textRight").toString();
            return coded.endsWith(QLatin1String("% total)"))
                   && !coded.endsWith(QLatin1String("(0% total)"));
        }));
        // The generated motifs lie all over the canvas: arranged, they come into view.
        evaluate(QStringLiteral("CentralManager.autoArrangeMotifs = true"));
        QTest::qWait(500);
        QVERIFY(window->grabWindow().save(screenshotPath(QStringLiteral("mainscreen-filled.png"))));

        // A chosen source shows its text, codings painted and listed beside it.
        evaluate(QStringLiteral("CentralManager.currentSourceId = 1"));
        QQuickItem *panel = findShownItem(window->contentItem(), QStringLiteral("textPanel"));
        QVERIFY(panel);
        // The panel wraps the view in its "item" property, which may be null while it loads; the
        // lambda gives false then and is asked again.
        QVERIFY(waitFor([&] {
            QObject *shown = panel->property("item").value<QObject *>();
            return shown && shown->property("allLoaded").toBool()
                   && shown->property("answerCount").toInt() == 1;
        }));
        // The text row shows once the answer is set.
        QVERIFY(waitFor([&] {
            QQuickItem *answer = findShownItem(panel, QStringLiteral("answerText"));
            return answer && answer->property("length").toInt() == size.answerLength;
        }));
        picture(QStringLiteral("mainscreen-source.png"));

        // A selection of the text dragged onto a circle of the canvas is coded.
        auto *text = findShownItem(panel, QStringLiteral("answerText"));
        // The circle itself: the first visible item of the type "motif" in a level-0 delegate.
        std::function<QQuickItem *(QQuickItem *)> circleIn = [&](QQuickItem *item) {
            // Searches depth first and skips an invisible item with everything below it. It gives
            // null when nothing fits. The std::function has a name that the lambda can call, which
            // a lambda of type auto lacks.
            for (QQuickItem *child : item->childItems()) {
                if (!child->isVisible())
                    continue;
                if (child->property("type").toString() == QLatin1String("motif")
                    && child->property("motifId").toInt() > 0)
                    return child;
                if (QQuickItem *found = circleIn(child))
                    return found;
            }
            return static_cast<QQuickItem *>(nullptr);
        };
        QQuickItem *canvas = findShownItem(window->contentItem(), QStringLiteral("circleCanvas"));
        QVERIFY(canvas);
        QQuickItem *circle = circleIn(canvas);
        QVERIFY(circle);
        // Turns a character position into a point of the window: one pixel right of the
        // character's left edge, at half the line's height, so the press falls on the text.
        const auto at = [&](int position) {
            QRectF rect;
            QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                                      Q_ARG(int, position));
            return text->mapToScene(QPointF(rect.x() + 1, rect.y() + rect.height() / 2)).toPoint();
        };
        const int coded = file->highlights(1, 1).size();
        // Pressing at 5 and letting go at 12 selects the seven characters from 5 to 11. The stop
        // at 9 makes it a movement in steps, not a jump.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(5));
        QTest::mouseMove(window, at(9));
        QTest::mouseMove(window, at(12));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(12));
        QCOMPARE(text->property("selectedText").toString().size(), 7);
        // A second press within the double-click time would count as a double click and change the
        // selection that is to be dragged.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        // Position 8 lies inside the selection from 5 to 12; a press outside it would start a new
        // selection instead of a drag.
        const QPoint from = at(8);
        const QPoint to
            = circle->mapToScene(QPointF(circle->width() / 2, circle->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::qWait(450);
        // Twenty moves along the straight line: the tenth is halfway and the twentieth falls
        // exactly on the circle's middle, where the button is let go.
        for (int i = 1; i <= 20; ++i)
            QTest::mouseMove(window, from + (to - from) * i / 20);
        QTest::qWait(450);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY(waitFor([&] { return file->highlights(1, 1).size() == coded + 1; }));
        bool found = false;
        // The new coding must carry the dragged range, start 5 and length 7. The count alone would
        // also accept one at another place.
        for (const Highlight &coding : file->highlights(1, 1))
            found = found || (coding.start() == 5 && coding.length() == 7);
        QVERIFY(found);
    });
}

// A report requested on the main window: the progress dialog renders the pictures into a new
// folder and writes the report, which opens in the viewer; once the viewer is closed, the folder
// is removed and forgotten.
void DialogsTest::reportFromTheMainWindow()
{
    freshScratchFolder("TESSARO_DIALOGS_DIR");
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    const QString path
        = QDir(scratchFolder("TESSARO_DIALOGS_DIR")).filePath(QStringLiteral("report.tpj"));
    // Five sources, so that "Source 5" in the report's text stands for the last of them.
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 5;
    size.codings = 60;
    size.motifs = 12;
    generateTestProject(path, size);
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        waitForOpenDialog();
        TPJFile *file = TPJFile::instance();
        QVERIFY(file->openProject(QJsonObject{{QStringLiteral("name"), path}}, false, QString(),
                                  true, true));
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));

        // The written report opens in the viewer, whose own event loop runs until it is closed:
        // a timer looks at the page there, takes its picture and closes it.
        bool viewerShown = false;
        // Filled by a script's answer that arrives later than the question. A tick of the timer
        // therefore works with the text that an earlier tick asked for.
        QString pageText;
        QTimer closer;
        closer.setInterval(250);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            ReportViewer *viewer = nullptr;
            // The viewer is made by the application, so it is searched among the top-level widgets
            // at each tick; until it is visible the tick ends without doing anything.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *candidate = qobject_cast<ReportViewer *>(widget);
                    candidate && candidate->isVisible())
                    viewer = candidate;
            }
            if (!viewer)
                return;
            auto *view = viewer->findChild<QWebEngineView *>(QStringLiteral("webView"));
            // The script answers with an empty text until the page is complete, which keeps a
            // half-loaded page from being taken for the report.
            view->page()->runJavaScript(QStringLiteral(
                                            "document.readyState === 'complete' && document.body"
                                            " ? document.body.innerText : ''"),
                                        [&](const QVariant &text) {
                                            // A page that goes away answers with nothing.
                                            if (!text.toString().isEmpty())
                                                pageText = text.toString();
                                        });
            // Two reasons to wait: no text yet, or the closing is already under way. Without the
            // flag each further tick would plan another picture and another close.
            if (pageText.isEmpty() || viewerShown)
                return;
            viewerShown = true;
            // The pause lets the page be painted before the picture is taken. With the viewer as
            // its context the call is dropped if the viewer has been destroyed by then.
            QTimer::singleShot(1500, viewer, [viewer] {
                viewer->grab().save(screenshotPath(QStringLiteral("report-viewer.png")));
                viewer->reject();
            });
        });
        // Must run before the report is requested, since the viewer's event loop holds up whatever
        // stands after it.
        closer.start();

        evaluate(QStringLiteral("CentralManager.reportRequested()"));
        // Remembered now because the property is emptied at the end, and the test still has to ask
        // whether the folder is gone.
        const QString folder
            = evaluate(QStringLiteral("CentralManager.reportOutputFolder")).toString();
        QVERIFY(QFileInfo(folder).isDir());
        // The first rendered picture shows that the work has begun and the progress dialog is up,
        // so the window can be photographed with it.
        QVERIFY(waitFor([&] { return QFile::exists(folder + "/data/main_canvas_alpha_asc.png"); },
                        30000));
        QVERIFY(window->grabWindow().save(screenshotPath(QStringLiteral("report-progress.png"))));
        // The empty property is the sign that everything is over, the viewer's closing included.
        QVERIFY(waitFor(
            [&] {
                return evaluate(QStringLiteral("CentralManager.reportOutputFolder"))
                    .toString()
                    .isEmpty();
            },
            60000));
        QVERIFY(viewerShown);
        QVERIFY2(pageText.contains(QStringLiteral("Sources Summary"))
                     && pageText.contains(QStringLiteral("Source 5")),
                 qPrintable(pageText.left(400)));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(evaluate(QStringLiteral("CentralManager.reportCriteria === null")).toBool());
    });
}

// The tool bar's "Save As..." with a path typed into the chooser opens the copy, which the title
// names; its "Export Project (Sources Only)" writes a new file without a word in the status bar.
void DialogsTest::saveAsFromTheToolBar()
{
    const QDir folder(freshScratchFolder("TESSARO_DIALOGS_DIR"));
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    const QString original = folder.filePath(QStringLiteral("interviews.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 3;
    size.motifs = 2;
    size.codings = 6;
    generateTestProject(original, size);
    const QString copy = folder.filePath(QStringLiteral("interviews copy.tpj"));
    const QString sources = folder.filePath(QStringLiteral("sources only.tpj"));
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        waitForOpenDialog();
        TPJFile *file = TPJFile::instance();
        // Opened through TPJFile and not by a click in the list, which the settings prepared above
        // leave empty.
        QVERIFY2(file->openProject(QJsonObject{{QStringLiteral("name"), original}}, false,
                                   QString(), true, false),
                 qPrintable(file->getLastOpenError()));
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
        showSource(file->getSourceModel()->items().first().sourceId());

        chooseFromMenu(QStringLiteral("projectButton"), QStringLiteral("saveAsEntry"));
        // Typed without the extension, which the copy gets.
        chooseFile(folder.filePath(QStringLiteral("interviews copy")));
        // The typed name ends in "copy" and the file name in "copy.tpj": the suffix is added, and
        // the copy, not the original, is the project now open.
        QVERIFY(waitFor([&] { return file->fileName() == copy; }, 20000));
        QVERIFY(file->isOpened());
        QVERIFY2(waitFor([&] { return window->title().endsWith(QLatin1String(" - ") + copy); }),
                 qPrintable(window->title()));
        // Opening the copy loads the models anew, so this wait is needed a second time before the
        // rows are counted.
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
        QCOMPARE(file->getSourceModel()->rowCount(), size.sources);
        picture(QStringLiteral("saveas-opened.png"));

        showSource(file->getSourceModel()->items().first().sourceId());
        chooseFromMenu(QStringLiteral("exportButton"), QStringLiteral("exportSourcesEntry"));
        chooseFile(sources);
        QVERIFY(waitFor([&] { return QFile::exists(sources); }, 20000));
        // A status message could follow the file after a moment, so the check for an empty one is
        // not made at once.
        QTest::qWait(300);
        QCOMPARE(item(QStringLiteral("statusBar"))->property("statusMessage").toString(), QString());
        // Exporting, unlike saving under a new name, leaves the open project as it is.
        QCOMPARE(file->fileName(), copy);
    });
}

// In the cloud, the save-in-the-cloud dialog in its sources mode shows the project manager's
// refusal on its error line. The project is open on the real cloud-mode service; the manager is
// the HTTPS stand-in.
void DialogsTest::cloudCopyRefused()
{
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    CloudRun cloud("dialogs-cloud-copy-key-0123456789");
    const QString refusal = QStringLiteral("A project named Taken exists already.");
    runApplication(
        [&](QQuickWindow *) {
            TPJFile *file = TPJFile::instance();
            // A failed check inside openStudy ends openStudy alone. The question after it keeps
            // this function from going on without an open project.
            cloud.openStudy(*this, false);
            if (QTest::currentTestFailed())
                return;
            HttpsStandIn &manager = cloud.manager();
            // The manager answers with status 200 and puts the refusal in the body, so the dialog
            // has to read the "status" field and not rely on the HTTP code.
            manager.script("POST", "/projects/json",
                           StandInAnswer::json(200, QJsonDocument(QJsonObject{{"status", false},
                                                                              {"message", refusal}})
                                                        .toJson(QJsonDocument::Compact)));
            chooseFromMenu(QStringLiteral("exportButton"), QStringLiteral("exportSourcesEntry"));
            QVERIFY(waitFor([&] { return item(QStringLiteral("nameField")) != nullptr; }));
            typeInto(QStringLiteral("nameField"), QStringLiteral("Taken"));
            click(QStringLiteral("saveButton"));
            QVERIFY(waitFor([&] { return text(QStringLiteral("errorLine")) == refusal; }, 20000));
            // Shows that the typed name was really sent, and that the refusal is the answer to
            // this request.
            QCOMPARE(QJsonDocument::fromJson(manager.requests().last().body)["name"].toString(),
                     QStringLiteral("Taken"));
            // A refused copy does not touch the project that is open.
            QVERIFY(file->isOpened());
            picture(QStringLiteral("saveas-cloud-error.png"));
            file->close();
        },
        [&] { cloud.prepare(); });
}

// A REFI-QDA archive chosen in the local open dialog (its suffix in capitals) shows the REFI-QDA
// box; "Save as" converts it into the chosen new project file, which opens on the main screen.
// An archive that the import refuses leaves the dialog with the import's message.
void DialogsTest::refiQdaLocally()
{
    const QDir folder(freshScratchFolder("TESSARO_DIALOGS_DIR"));
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    const QString archive = folder.filePath(QStringLiteral("x.QDPX"));
    const QString broken = folder.filePath(QStringLiteral("broken.qdpx"));
    // This archive carries the loose note, which makes the import report an omission later on. The
    // second one has no sources folder and is refused.
    QVERIFY(writeRefiQdaArchive(archive, true, true));
    QVERIFY(writeRefiQdaArchive(broken, false));
    const QString target = folder.filePath(QStringLiteral("converted study.tpj"));
    // The chooser for opening offers both filters, the one for the new project file just the
    // first; both lists below come from this one.
    const QStringList bothFilters{QStringLiteral("Motif Files (*.tpj *.TPJ)"),
                                  QStringLiteral("REFI-QDA archives (*.QDPX *qdpx)")};
    runApplication([&](QQuickWindow *window) {
        TPJFile *file = TPJFile::instance();
        click(QStringLiteral("localButton"));
        waitForOpenDialog();
        typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
        // Attached before the first attempt, because "Converting..." stands on the line too
        // briefly to be polled for.
        TextRecorder lines(dialog(QStringLiteral("open")), "errorText");

        // Refused by the import: its message stays on the error line, nothing is written.
        click(QStringLiteral("openOtherButton"));
        // Read while the chooser is open; chooseFile then uses the same chooser and closes it.
        QCOMPARE(chooserFilters(), bothFilters);
        chooseFile(broken);
        QVERIFY(item(QStringLiteral("refiBox")));
        click(QStringLiteral("refiSaveAs"));
        QCOMPARE(chooserFilters(), bothFilters.mid(0, 1));
        chooseFile(target);
        const QString corrupted = QStringLiteral("Corrupted file: Extracted directory does not "
                                                 "contain qde file or sources folder.");
        QVERIFY(waitFor([&] { return text(QStringLiteral("errorLine")) == corrupted; }, 20000));
        // What came before "Converting..." is cut off, so the comparison covers the conversion
        // alone: the start, then the failure.
        QCOMPARE(lines.texts.mid(lines.texts.indexOf(QStringLiteral("Converting..."))),
                 QStringList({QStringLiteral("Converting..."), corrupted}));
        QVERIFY(!file->isOpened());
        // The same target is used again for the good archive, so a leftover here would also
        // disturb the second attempt.
        QVERIFY(!QFile::exists(target));
        QVERIFY(item(QStringLiteral("openOtherButton"))->isEnabled());

        // Without this the texts of the refused attempt would stand before those of the next one,
        // and the search for "Converting..." would find the old line.
        lines.texts.clear();
        click(QStringLiteral("openOtherButton"));
        chooseFile(archive);
        QVERIFY(item(QStringLiteral("refiBox")));
        QVERIFY(!file->isOpened());
        QCOMPARE(text(QStringLiteral("refiIntroduction")),
                 QStringLiteral("You are about to import data from the following REFI-QDA "
                                "exchange file into a new Tessaro project file:"));
        QCOMPARE(text(QStringLiteral("refiArchive")), QStringLiteral("x.QDPX"));
        QVERIFY(item(QStringLiteral("refiArchive"))->property("font").value<QFont>().italic());
        QVERIFY(text(QStringLiteral("refiNote"))
                    .contains(QStringLiteral("<a href=\"%1\">")
                                  .arg(controller()->qdaStandardUrl().toString())));
        picture(QStringLiteral("open-refi-box.png"));

        click(QStringLiteral("refiSaveAs"));
        chooseFile(target);
        if (!waitFor([&] { return file->isOpened(); }, 30000))
            QFAIL(qPrintable(QStringLiteral("not opened: ") + text(QStringLiteral("errorLine"))));
        QVERIFY(waitFor([&] { return item(QStringLiteral("open")) == nullptr; }));
        QCOMPARE(window->title(), QStringLiteral("Tessaro 2.5.3 - ") + target);
        // The four texts in order: converting, success, loading, and an empty line once the
        // project is open.
        QCOMPARE(lines.texts.mid(lines.texts.indexOf(QStringLiteral("Converting..."))),
                 QStringList({QStringLiteral("Converting..."),
                              QStringLiteral("Successful conversion."),
                              QStringLiteral("Loading..."), QString()}));

        // What the conversion left out is told over the opened project.
        QQuickItem *alert = findItem(window->contentItem(), QStringLiteral("alertBox"));
        QVERIFY(alert);
        QVERIFY(waitFor([alert] { return alert->isVisible(); }));
        // Searched inside the alert, since the same object names are used for other message boxes
        // in this window.
        QCOMPARE(alert->findChild<QQuickItem *>(QStringLiteral("messageTitle"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("REFI-QDA Import"));
        QCOMPARE(alert->findChild<QQuickItem *>(QStringLiteral("messageText"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("1 note(s) not attached to a source were left out."));
        QTest::qWait(300);
        QVERIFY(window->grabWindow().save(screenshotPath(QStringLiteral("open-refi-notice.png"))));
        clickItem(alert->findChild<QQuickItem *>(QStringLiteral("messageOk")));
        QVERIFY(waitFor([alert] { return !alert->isVisible(); }));

        // The imported motifs, by the interface's author, the top-level ones on the canvas.
        QVERIFY(waitFor([&] { return file->getMotifModel()->rowCount() == 3; }, 10000));
        QMap<QString, int> parents;
        QSet<int> topLevel;
        for (const Motif &motif : file->getMotifModel()->items()) {
            QCOMPARE(motif.author(), QStringLiteral("Ada"));
            parents.insert(motif.title(), motif.parentMotifId());
            if (motif.parentMotifId() <= 0)
                topLevel.insert(motif.getId());
        }
        // The map keeps its keys sorted, so the titles can be compared without regard to the order
        // in the model.
        QCOMPARE(parents.keys(), QStringList({"Boats", "Harbour", "Weather"}));
        QCOMPARE(parents.value(QStringLiteral("Harbour")), -1);
        QVERIFY(parents.value(QStringLiteral("Boats")) > 0);
        QSet<int> shown;
        // Harbour and Weather have circles on the canvas; Boats has a parent and is not among the
        // expected ids.
        QVERIFY2(waitFor([&] { return (shown = shownCircles(window->contentItem())) == topLevel; },
                         10000),
                 qPrintable(
                     QStringLiteral("%1 of %2 circles").arg(shown.size()).arg(topLevel.size())));
        QVERIFY(waitFor([&] { return file->getSourceModel()->rowCount() == 1; }));
        QTest::qWait(500);
        QVERIFY(
            window->grabWindow().save(screenshotPath(QStringLiteral("open-refi-converted.png"))));
    });
    // The refused attempt left no entry: the list holds the converted project alone, under its new
    // path and not the archive's.
    QCOMPARE(recentFiles().size(), 1);
    QCOMPARE(recentFiles().at(0)[QStringLiteral("path")].toString(), target);
}

// In the cloud, a REFI-QDA archive chosen with "Upload Project" shows the REFI-QDA box; its
// "Save as" asks for the new project's title and password, and "Convert and Save" uploads the
// converted project to the project manager (the HTTPS stand-in) and opens the project that the
// manager names, on the real cloud-mode service.
void DialogsTest::refiQdaInTheCloud()
{
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    QTemporaryDir folder;
    const QString archive = QDir(folder.path()).filePath(QStringLiteral("field notes.qdpx"));
    QVERIFY(writeRefiQdaArchive(archive));
    CloudRun cloud("dialogs-cloud-refi-key-0123456789");
    const QString uuid = cloud.projectUuid();
    runApplication(
        [&](QQuickWindow *window) {
            TPJFile *file = TPJFile::instance();
            QVERIFY(cloud.connect());
            HttpsStandIn &manager = cloud.manager();
            // Empty lists, so the dialog loads without an error and its error line can serve as
            // the sign that loading is over.
            manager.script("GET", "/projects",
                           StandInAnswer::json(200, R"({"status":true,"projects":[]})"));
            manager.script("GET", "/projects/share",
                           StandInAnswer::json(200, R"({"status":true,"shares":[]})"));
            // The project that the manager makes of the upload, as the service holds it.
            const QJsonObject project{{"name", "Converted"},
                                      {"project_uuid", uuid},
                                      {"region", "eu"},
                                      {"created_at", "2026-03-02T09:05:00Z"}};
            QVERIFY2(file->openProject(project, true, QStringLiteral("pw"), true, true),
                     qPrintable(file->getLastOpenError()));
            file->close();
            evaluate(QStringLiteral("CentralManager.currentAuthor = 'Ann';"
                                    "CentralManager.cloud = true; CentralManager.showLogin = false;"
                                    "CentralManager.showCloudOpenFileDialog = true"));
            QVERIFY(item(QStringLiteral("uploadButton")));
            // Waits for a quiet error line before the upload, so that a later message surely comes
            // from the conversion.
            QVERIFY(waitFor([&] { return text(QStringLiteral("errorLine")).isEmpty(); }, 10000));

            click(QStringLiteral("uploadButton"));
            QCOMPARE(chooserFilters(), QStringList({QStringLiteral("Motif Files (*.tpj *.TPJ)"),
                                                    QStringLiteral("REFI-QDA archives (*.QDPX "
                                                                   "*qdpx)")}));
            chooseFile(archive);
            QVERIFY(item(QStringLiteral("refiBox")));
            QCOMPARE(text(QStringLiteral("refiArchive")), QStringLiteral("field notes.qdpx"));
            click(QStringLiteral("refiSaveAs"));
            QVERIFY(waitFor([&] {
                return text(QStringLiteral("header"))
                       == QLatin1String("Convert REFI-QDA to Cloud Project");
            }));
            QCOMPARE(text(QStringLiteral("newProjectButton")), QStringLiteral("Convert and Save"));
            QCOMPARE(item(QStringLiteral("newProjectButton"))->property("tooltip").toString(),
                     QStringLiteral("Convert REFI-QDA to Tessaro Cloud project"));
            typeInto(QStringLiteral("titleField"), QStringLiteral("Converted"));
            click(QStringLiteral("passwordSwitch"));
            // The same password as for the prepared project: with another one the opening after
            // the upload would be refused.
            typeInto(QStringLiteral("newPassword"), QStringLiteral("pw"));
            typeInto(QStringLiteral("newPasswordRepeat"), QStringLiteral("pw"));
            const QByteArray answer = QJsonDocument(QJsonObject{{"status", true},
                                                                {"message", "Upload successful"},
                                                                {"project", project}})
                                          .toJson(QJsonDocument::Compact);
            // The manager refuses the first upload: its message stays on the error line and
            // the conversion can be tried again.
            const QString refusal = QStringLiteral("A project named Converted exists already.");
            manager.script("POST", "/projects/json",
                           StandInAnswer::json(200, QJsonDocument(QJsonObject{{"status", false},
                                                                              {"message", refusal}})
                                                        .toJson(QJsonDocument::Compact)));
            // The second answer for this path: the first upload gets the refusal, the repeated one
            // gets the project.
            manager.script("POST", "/projects/json", StandInAnswer::json(200, answer));
            click(QStringLiteral("newProjectButton"));
            QVERIFY(waitFor([&] { return text(QStringLiteral("errorLine")) == refusal; }, 30000));
            QVERIFY(!file->isOpened());
            // The form keeps its conversion mode after the refusal; with the button back to its
            // plain meaning a second click would make an empty project.
            QCOMPARE(text(QStringLiteral("newProjectButton")), QStringLiteral("Convert and Save"));
            picture(QStringLiteral("cloud-refi-convert.png"));
            // The number of requests so far. Skipping that many leaves out the refused upload, so
            // the count below concerns the second attempt alone.
            const int before = manager.requestCount();
            click(QStringLiteral("newProjectButton"));
            if (!waitFor([&] { return file->isOpened(); }, 30000))
                QFAIL(
                    qPrintable(QStringLiteral("not opened: ") + text(QStringLiteral("errorLine"))));
            QVERIFY(waitFor([&] { return item(QStringLiteral("cloudOpen")) == nullptr; }));
            QCOMPARE(file->currentProject().value(QStringLiteral("project_uuid")).toString(), uuid);

            // One upload: the title, and the converted project protected by the password.
            QList<StandInRequest> uploads;
            // The dialog may send other requests in the same time, so those with POST are picked
            // out before they are counted.
            for (const StandInRequest &request : manager.requests().mid(before)) {
                if (request.method == "POST")
                    uploads.append(request);
            }
            QCOMPARE(uploads.size(), 1);
            QCOMPARE(uploads.at(0).path, QStringLiteral("/projects/json"));
            const QJsonObject sent = QJsonDocument::fromJson(uploads.at(0).body).object();
            QCOMPARE(sent.value(QStringLiteral("name")).toString(), QStringLiteral("Converted"));
            const QJsonObject document = sent.value(QStringLiteral("project_json")).toObject();
            QStringList titles;
            for (const QJsonValue &motif : document.value(QStringLiteral("motifs")).toArray())
                titles.append(motif[QStringLiteral("title")].toString());
            QStringList authors;
            for (const QJsonValue &motif : document.value(QStringLiteral("motifs")).toArray())
                authors.append(motif[QStringLiteral("author")].toString());
            // The order of the motifs in the document is not promised, so the titles are sorted.
            // The authors are equal and need no sorting.
            titles.sort();
            QCOMPARE(titles, QStringList({"Boats", "Harbour", "Weather"}));
            QCOMPARE(authors, QStringList({"Ann", "Ann", "Ann"}));
            // The password itself is not looked for: a preference with this key is the mark of a
            // protected project in the uploaded document.
            bool protectedByPassword = false;
            for (const QJsonValue &preference :
                 document.value(QStringLiteral("preferences")).toArray())
                protectedByPassword = protectedByPassword
                                      || preference[QStringLiteral("key")].toString()
                                             == QLatin1String("___db_hash");
            QVERIFY(protectedByPassword);
            // The stand-in keeps no uploads: the opened project is the one made before.
            QTest::qWait(500);
            QVERIFY(
                window->grabWindow().save(screenshotPath(QStringLiteral("cloud-refi-opened.png"))));
            file->close();
        },
        [&] { cloud.prepare(); });
}

// A main function of its own, because QTEST_MAIN would create an application object here and there
// may be just one in a process.
int main(int argc, char *argv[])
{
    // The application object belongs to the start-up under test.
    DialogsTest test;
    // The arguments go to Qt Test, which takes the name of a function from them; that is how a
    // process runs a single one.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogs.moc"
