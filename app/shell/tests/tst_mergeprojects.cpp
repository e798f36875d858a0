// The merge dialog in whole start-ups, driven with mouse and keys: local projects on the real
// local service, and the cloud mode on the real cloud-mode service with the project manager's
// HTTPS stand-in.

#include "api.h"
#include "apphelper.h"
#include "buildsettings.h"
#include "cloudstandin.h"
#include "connection.h"
#include "documentcheck.h"
#include "project.h"
#include "projectmerger.h"
#include "startup.h"
#include "support/guitest.h"
#include "testcertificates.h"
#include "testproject.h"
#include "tpjfile.h"

#include "support/cloudsetup.h"
#include "support/privilegeendpoint.h"
#include "support/serviceprocess.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

int g_argc = 1;
char g_name[] = "Tessaro";
char *g_argv[] = {g_name, nullptr};

QList<QQuickItem *> findItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            found.append(child);
        found.append(findItems(child, name));
    }
    return found;
}

// The visible item under root whose "text" is that text and that has a handler of that name.
QQuickItem *findByText(QQuickItem *root, const QString &text, const char *method)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (child->property("text").toString() == text
            && child->metaObject()->indexOfMethod(method) >= 0)
            return child;
        if (QQuickItem *found = findByText(child, text, method))
            return found;
    }
    return nullptr;
}

QSettings userSettings()
{
    return QSettings(QStringLiteral(TESSARO_ORGANIZATION_NAME), QStringLiteral("Tessaro"));
}

QJsonObject info(const QString &path)
{
    return QJsonObject{{QStringLiteral("name"), path}, {QStringLiteral("project_uuid"), QString()}};
}

} // namespace

class MergeDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void mergeLocally();
    void protectedMaster();
    void cloud();

private:
    void runApplication(const std::function<void(QQuickWindow *)> &steps,
                        const std::function<void()> &afterApplicationCreated = {});
    // Types the text into the open file chooser and accepts it; a question whether to replace
    // an existing file is answered with Yes.
    void chooseFile(const QString &typed);
    QQuickItem *item(const QString &name);
    // Whether a visible item of that name is there now.
    bool shown(const QString &name);
    void click(const QString &name, bool twice = false);
    void clickItem(QQuickItem *target, bool twice = false);
    void typeInto(const QString &name, const QString &text);
    QString text(const QString &name);
    QVariant evaluate(const QString &script);
    ProjectMerger *merger();
    QObject *mergeDialog();
    QVariantList entries(const char *list);
    void showSource(int sourceId);
    void openMergeDialog();
    void grab(const QString &name);
    // Makes a closed project through the session.
    QString created(const QString &name, bool singleQuestion, const QString &password);

    QQuickWindow *m_window = nullptr;
    QDir m_folder;
};

void MergeDialogTest::runApplication(const std::function<void(QQuickWindow *)> &steps,
                                     const std::function<void()> &afterApplicationCreated)
{
    Startup startup(g_argc, g_argv);
    if (afterApplicationCreated)
        startup.setAfterApplicationCreated(afterApplicationCreated);
    bool ran = false;
    startup.setBeforeEventLoop([&](QQmlApplicationEngine &engine) {
        QTimer::singleShot(0, qApp, [&] {
            QObject *root = engine.rootObjects().value(0);
            QVERIFY(waitFor(
                [&] {
                    m_window = root->property("mainWindow").value<QQuickWindow *>();
                    return m_window && m_window->isExposed();
                },
                20000));
            steps(m_window);
            if (QTest::currentTestFailed())
                m_window->grabWindow().save(screenshotPath(
                    QStringLiteral("failure-%1.png").arg(QTest::currentTestFunction())));
            ran = true;
            QCoreApplication::exit(0);
        });
        QTimer::singleShot(150000, qApp, [] { QCoreApplication::exit(3); });
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(ran);
}

void MergeDialogTest::chooseFile(const QString &typed)
{
    QFileDialog *chooser = nullptr;
    QVERIFY(waitFor(
        [&] {
            chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return chooser && chooser->windowHandle() && chooser->windowHandle()->isExposed();
        },
        10000));
    QPointer<QFileDialog> open(chooser);
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // The question whether to replace a file runs in a loop of its own inside the Return: it is
    // answered from a timer that runs in that loop.
    QTimer answerer;
    answerer.setInterval(50);
    connect(&answerer, &QTimer::timeout, this, [] {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *question = qobject_cast<QMessageBox *>(widget);
            if (question && question->isVisible() && question->button(QMessageBox::Yes)) {
                QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
                return;
            }
        }
    });
    answerer.start();
    for (int attempt = 0; attempt < 3 && open && open->isVisible(); ++attempt) {
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, typed);
        // The chooser may still put a name of its own into the field once its folder has been
        // read: then the name is typed again.
        if (!waitFor([&] {
                QCompleter *completer = name->completer();
                if (completer && completer->popup() && completer->popup()->isVisible())
                    completer->popup()->hide();
                return name->text() == typed;
            }))
            continue;
        QTest::keyClick(name, Qt::Key_Return);
        waitFor([&] { return !open || !open->isVisible(); }, 5000);
    }
    QVERIFY2(!open || !open->isVisible(), qPrintable(typed));
}

QQuickItem *MergeDialogTest::item(const QString &name)
{
    const QRect window(QPoint(), m_window->size());
    QQuickItem *found = nullptr;
    waitFor(
        [&] {
            const QList<QQuickItem *> candidates = findItems(m_window->contentItem(), name);
            for (QQuickItem *candidate : candidates) {
                const QPointF centre(candidate->width() / 2, candidate->height() / 2);
                if (window.contains(candidate->mapToScene(centre).toPoint())) {
                    found = candidate;
                    return true;
                }
            }
            found = candidates.value(0);
            return false;
        },
        10000);
    return found;
}

bool MergeDialogTest::shown(const QString &name)
{
    return !findItems(m_window->contentItem(), name).isEmpty();
}

void MergeDialogTest::click(const QString &name, bool twice)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, qPrintable(name));
    QVERIFY2(waitFor([target] { return target->isEnabled(); }), qPrintable(name));
    clickItem(target, twice);
}

void MergeDialogTest::clickItem(QQuickItem *target, bool twice)
{
    // Click where the item stays for two frames drawn in a row.
    const auto centreOf = [target] {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    };
    QPoint centre = centreOf();
    int steadyFrames = 0;
    QElapsedTimer clock;
    clock.start();
    while (steadyFrames < 2 && clock.elapsed() < 10000) {
        QSignalSpy frame(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        if (!frame.wait(10000))
            continue;
        const QPoint settled = centreOf();
        const bool inside = QRect(QPoint(), m_window->size()).contains(settled);
        steadyFrames = settled == centre && inside ? steadyFrames + 1 : 0;
        centre = settled;
    }
    QVERIFY2(steadyFrames >= 2, qPrintable(target->objectName()));
    if (twice)
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    else
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
}

void MergeDialogTest::typeInto(const QString &name, const QString &value)
{
    click(name);
    QQuickItem *target = item(name);
    QVERIFY(target);
    if (!waitFor([target] { return target->hasActiveFocus(); }, 2000)) {
        m_window->requestActivate();
        QVERIFY(waitFor([target] { return target->hasActiveFocus(); }));
    }
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_Backspace);
    for (const char character : value.toLatin1())
        QTest::keyClick(m_window, character);
}

QString MergeDialogTest::text(const QString &name)
{
    QQuickItem *target = item(name);
    return target ? target->property("text").toString() : QString();
}

QVariant MergeDialogTest::evaluate(const QString &script)
{
    QQmlExpression expression(qmlContext(m_window), m_window, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qFatal("%s", qPrintable(expression.error().toString()));
    return result;
}

ProjectMerger *MergeDialogTest::merger()
{
    return qobject_cast<ProjectMerger *>(qmlEngine(m_window)
                                             ->rootContext()
                                             ->contextProperty(QStringLiteral("projectMerger"))
                                             .value<QObject *>());
}

QObject *MergeDialogTest::mergeDialog()
{
    // The lists' page may be hidden: any item that holds the lists.
    QList<QQuickItem *> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeFirst();
        if (candidate->property("masterEntries").isValid())
            return candidate;
        pending += candidate->childItems();
    }
    return nullptr;
}

QVariantList MergeDialogTest::entries(const char *list)
{
    QObject *dialog = mergeDialog();
    return dialog ? dialog->property(list).toList() : QVariantList();
}

void MergeDialogTest::showSource(int sourceId)
{
    QQuickItem *toggle = item(QStringLiteral("toggleAllSources"));
    QVERIFY(toggle);
    if (!toggle->property("checked").toBool())
        click(QStringLiteral("toggleAllSources"));
    click(QStringLiteral("sourceRow%1").arg(sourceId));
    QVERIFY(waitFor([&] {
        return evaluate(QStringLiteral("CentralManager.currentSourceId")).toInt() == sourceId;
    }));
}

void MergeDialogTest::openMergeDialog()
{
    click(QStringLiteral("projectButton"));
    QQuickItem *entry = nullptr;
    QVERIFY(waitFor([&] {
        return (entry = findByText(m_window->contentItem(), QStringLiteral("Merge Projects"),
                                   "trigger()"))
               != nullptr;
    }));
    clickItem(entry);
    QVERIFY(waitFor([&] { return item(QStringLiteral("masterList")) != nullptr; }));
}

void MergeDialogTest::grab(const QString &name)
{
    QTest::qWait(300);
    QVERIFY(m_window->grabWindow().save(screenshotPath(name)));
}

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
    m_folder = QDir(qEnvironmentVariable("TESSARO_MERGE_DIR"));
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder.path());
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    const QString a = m_folder.filePath(QStringLiteral("A.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 3;
    size.motifs = 2;
    size.codings = 6;
    generateTestProject(a, size);
    const QString result = m_folder.filePath(QStringLiteral("merged.tpj"));
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("open")) != nullptr; }));
        const QString b = created(QStringLiteral("B.tpj"), true, QString());
        const QString c = created(QStringLiteral("C.tpj"), true, QStringLiteral("secret"));
        const QString d = created(QStringLiteral("D.tpj"), false, QString());
        QVERIFY(!b.isEmpty() && !c.isEmpty() && !d.isEmpty());
        TPJFile *file = TPJFile::instance();
        QVERIFY2(file->openProject(info(a), false, QString(), true, false),
                 qPrintable(file->getLastOpenError()));
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
        showSource(file->getSourceModel()->items().first().sourceId());
        openMergeDialog();
        QVERIFY(waitFor([&] { return entries("masterEntries").size() == 1; }));
        QCOMPARE(text(QStringLiteral("entryTitle")), QStringLiteral("A.tpj"));
        QVERIFY(merger()->masterProject());
        QCOMPARE(text(QStringLiteral("setMasterButton")), QStringLiteral("Change Master Project"));
        QVERIFY(!item(QStringLiteral("nextButton"))->isEnabled());

        const QString typed = QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(b, c, d);
        // Cancel at C's prompt skips C and goes on with D.
        click(QStringLiteral("addProjectButton"));
        chooseFile(typed);
        QVERIFY(waitFor([&] { return item(QStringLiteral("passwordBox")) != nullptr; }));
        QCOMPARE(text(QStringLiteral("errorLine")), QStringLiteral("Password required."));
        QCOMPARE(entries("mergeEntries").size(), 1);
        click(QStringLiteral("boxCancel"));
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
        QCOMPARE(text(QStringLiteral("boxPassword")), QString());
        QCOMPARE(entries("mergeEntries").size(), 1);
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("sec"));
        grab(QStringLiteral("merge-password.png"));
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("secret"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitFor([&] { return entries("mergeEntries").size() == 2; }));
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == d + QStringLiteral(" cannot be added because question type is different.");
        }));
        QVERIFY(item(QStringLiteral("mergeEntry1")));
        QCOMPARE(merger()->addedProjects().size(), 2);
        grab(QStringLiteral("merge-lists.png"));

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
        QCOMPARE(entries("masterEntries").value(0).toMap().value("name").toString(), a);

        // A double click on the master removes nothing; on B it removes B.
        click(QStringLiteral("masterEntry0"), true);
        QTest::qWait(300);
        QCOMPARE(entries("masterEntries").size(), 1);
        QVERIFY(merger()->masterProject());
        click(QStringLiteral("mergeEntry0"), true);
        QVERIFY(waitFor([&] { return entries("mergeEntries").size() == 1; }));
        QCOMPARE(entries("mergeEntries").value(0).toMap().value("name").toString(), c);
        QCOMPARE(merger()->addedProjects().size(), 1);

        // Page two.
        click(QStringLiteral("nextButton"));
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
        click(QStringLiteral("mergeButton"));
        QCOMPARE(text(QStringLiteral("errorLine")),
                 QStringLiteral("Please repeat password exactly!"));
        grab(QStringLiteral("merge-page-two.png"));
        typeInto(QStringLiteral("passwordRepeatField"), QStringLiteral("one"));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("passwordMismatch")); }));

        // An existing target is not overwritten; the lists and the merger stay.
        click(QStringLiteral("mergeButton"));
        chooseFile(b);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == QLatin1String("Merge failed. Cannot overwrite existing file.");
        }));
        QCOMPARE(entries("masterEntries").size(), 1);
        QCOMPARE(entries("mergeEntries").size(), 1);
        QCOMPARE(merger()->addedProjects().size(), 1);

        click(QStringLiteral("mergeButton"));
        chooseFile(result);
        QVERIFY(waitFor([&] { return file->fileName() == result; }, 30000));
        QVERIFY(waitFor([&] { return window->title().endsWith(QLatin1String(" - ") + result); }));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("mergeProjects")); }));
        QVERIFY(!merger()->masterProject());
        QVERIFY(merger()->addedProjects().isEmpty());
        QCOMPARE(evaluate(QStringLiteral("CentralManager.currentProject.name")).toString(), result);
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
        QCOMPARE(file->getSourceModel()->rowCount(), size.sources);
        grab(QStringLiteral("merge-opened.png"));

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
    m_folder = QDir(qEnvironmentVariable("TESSARO_MERGE_DIR"));
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder.path());
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("open")) != nullptr; }));
        const QString other = created(QStringLiteral("other.tpj"), true, QString());
        const QString locked = m_folder.filePath(QStringLiteral("locked.tpj"));
        TPJFile *file = TPJFile::instance();
        QVERIFY(file->openProject(info(locked), true, QStringLiteral("pw"), true, true));
        file->saveSource(Source(1, QStringLiteral("Interview"), QString(), "ann", QDateTime()));
        QVERIFY(waitFor([&] { return file->getSourceModel()->rowCount() == 1; }, 10000));
        QVERIFY(waitFor([&] { return !shown(QStringLiteral("open")); }));
        showSource(1);
        openMergeDialog();
        QVERIFY(waitFor([&] { return item(QStringLiteral("passwordBox")) != nullptr; }));
        QCOMPARE(text(QStringLiteral("errorLine")), QStringLiteral("Password required."));
        QCOMPARE(entries("masterEntries").size(), 0);
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("pw"));
        click(QStringLiteral("boxOpen"));
        QVERIFY(waitFor([&] { return entries("masterEntries").size() == 1; }));
        QVERIFY(merger()->masterProject());

        click(QStringLiteral("addProjectButton"));
        chooseFile(other);
        QVERIFY(waitFor([&] { return entries("mergeEntries").size() == 1; }));
        click(QStringLiteral("nextButton"));
        typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
        click(QStringLiteral("mergeButton"));
        chooseFile(other);
        QVERIFY(waitFor([&] {
            return text(QStringLiteral("errorLine"))
                   == QLatin1String("Merge failed. Cannot overwrite existing file.");
        }));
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
    using namespace tessaro::testing;
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    const std::string tokenKey = "merge-dialog-cloud-key-0123456789";
    std::unique_ptr<CloudStandIn> cloud;
    TemporaryDirectory serviceDir;
    PrivilegeEndpoint privileges;
    const unsigned short port = freeTcpPort();
    const std::unique_ptr<ServiceProcess> service
        = startCloudService(serviceDir, port,
                            {{"token_private_key", tokenKey},
                             {"project_privilege_endpoint", privileges.urlTemplate()}});
    const std::string user = randomUuid();
    const QString uuid = QString::fromStdString(randomUuid());
    privileges.setRight(user, uuid.toStdString(), "owner");
    runApplication(
        [&](QQuickWindow *window) {
            TPJFile *file = TPJFile::instance();
            file->dataHelper().connection()->setTokens(QString::fromStdString(
                                                           signedAccessToken(user, tokenKey)),
                                                       QStringLiteral("R1"));
            API::instance()->setCurrentRegion(QStringLiteral("eu"));
            API::instance()->setRegionalServiceMap(
                QJsonObject{{"euv2", QStringLiteral("127.0.0.1:%1").arg(port)}});
            QVERIFY(file->dataHelper().connectToServer(true));
            evaluate(
                QStringLiteral("CentralManager.cloud = true; CentralManager.showLogin = false"));
            const QJsonObject project{{"name", "Study"}, {"project_uuid", uuid}, {"region", "eu"}};
            QVERIFY2(file->openProject(project, true, QString(), true, true),
                     qPrintable(file->getLastOpenError()));
            file->saveSource(Source(1, QStringLiteral("Interview"), QString(), "ann", QDateTime()));
            QVERIFY(waitFor([&] { return file->getSourceModel()->rowCount() == 1; }, 10000));
            showSource(1);

            HttpsStandIn &manager = cloud->server();
            const QByteArray document
                = QJsonDocument(QJsonObject{{"status", true},
                                            {"project_json", Project(true).convertToJson()}})
                      .toJson(QJsonDocument::Compact);
            manager.script("GET", "/projects/" + uuid + "/json", StandInAnswer::json(200, document));
            manager.script("GET", "/projects/22222222-2222-4222-8222-222222222222/json",
                           StandInAnswer::json(200, document));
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
            QVERIFY(!item(QStringLiteral("cloudTake"))->isEnabled());
            QCOMPARE(text(QStringLiteral("cloudTake")), QStringLiteral("Add Project"));
            click(QStringLiteral("cloudCancel"));

            manager.reset();
            manager.script("GET", "/projects/22222222-2222-4222-8222-222222222222/json",
                           StandInAnswer::json(200, document));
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
            QCOMPARE(item(QStringLiteral("cloudProjects"))->property("count").toInt(), 1);
            click(QStringLiteral("cloudEntry0"), true);
            QVERIFY(waitFor([&] { return entries("mergeEntries").size() == 1; }, 20000));
            QCOMPARE(entries("mergeEntries").value(0).toMap().value("name").toString(),
                     QStringLiteral("<b>Second</b>"));

            click(QStringLiteral("nextButton"));
            click(QStringLiteral("mergeButton"));
            QCOMPARE(text(QStringLiteral("errorLine")),
                     QStringLiteral("Merged project title is required!"));
            manager.reset();
            manager.script("GET", "/projects", StandInAnswer::json(200, R"({"status":true})"));
            typeInto(QStringLiteral("titleField"), QStringLiteral("Taken"));
            click(QStringLiteral("mergeButton"));
            QVERIFY(waitFor([&] {
                return text(QStringLiteral("errorLine"))
                       == QLatin1String("Project with this title already exists! Please rename "
                                        "the merge result.");
            }));
            QCOMPARE(manager.requests().last().queryValue("name"), QStringLiteral("Taken"));
            grab(QStringLiteral("merge-cloud.png"));
            click(QStringLiteral("cancelButton"));
            QVERIFY(waitFor([&] { return !shown(QStringLiteral("mergeProjects")); }));
            Q_UNUSED(window)
            file->close();
        },
        [&] {
            cloud = std::make_unique<CloudStandIn>();
            QVERIFY2(cloud->error().isEmpty(), qPrintable(cloud->error()));
            QVERIFY(
                TestCertificates::trustFile(QString::fromStdString(serviceDir.file("cert.pem"))));
        });
}

int main(int argc, char *argv[])
{
    MergeDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mergeprojects.moc"
