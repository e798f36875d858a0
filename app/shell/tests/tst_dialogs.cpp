#include "buildsettings.h"
#include "startup.h"
#include "support/guitest.h"
#include "tpjfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {

int g_argc = 1;
char g_name[] = "Tessaro";
char *g_argv[] = {g_name, nullptr};

// The project file of the local road: a blank and a "#" in its name.
QString projectPath()
{
    return QDir(qEnvironmentVariable("TESSARO_DIALOGS_DIR"))
        .filePath(QStringLiteral("my project #1.tpj"));
}

// The visible item of that name anywhere under `root`.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The per-user settings that the application reads and writes.
QSettings userSettings()
{
    return QSettings(QStringLiteral(TESSARO_ORGANIZATION_NAME), QStringLiteral("Tessaro"));
}

} // namespace

// The sign-in and open dialogs driven with mouse and keys in a whole start-up, against the real
// local service. Each function runs in its own process; they share the settings folder and the
// project, the second run finding what the first created.
class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void createProject();
    void reopenProject();
    void protectedProject();

private:
    void chooseFile(const QString &path);
    // Starts Tessaro and runs `steps` once the main window shows; fails the test when the steps
    // fail or the program does not end.
    void runApplication(const std::function<void(QQuickWindow *)> &steps);
    QQuickItem *item(const QString &name);
    void click(const QString &name, bool twice = false);
    void typeInto(const QString &name, const QString &text);
    QString text(const QString &name);

    QQuickWindow *m_window = nullptr;
};

void DialogsTest::runApplication(const std::function<void(QQuickWindow *)> &steps)
{
    Startup startup(g_argc, g_argv);
    bool ran = false;
    startup.setBeforeEventLoop([&](QQmlApplicationEngine &engine) {
        QTimer::singleShot(0, qApp, [&] {
            QObject *root = engine.rootObjects().value(0);
            QVERIFY(waitFor([&] {
                m_window = root->property("mainWindow").value<QQuickWindow *>();
                return m_window && m_window->isExposed();
            }));
            steps(m_window);
            ran = true;
            QCoreApplication::exit(0);
        });
        // Whatever happens, the program ends.
        QTimer::singleShot(90000, qApp, [] { QCoreApplication::exit(3); });
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(ran);
}

// The chooser is the platform's file dialog; the path is typed into its name field.
void DialogsTest::chooseFile(const QString &path)
{
    QFileDialog *chooser = nullptr;
    QVERIFY(waitFor(
        [&] {
            return (chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                   != nullptr;
        },
        10000));
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QTest::keyClicks(name, path);
    QTest::keyClick(name, Qt::Key_Return);
}

QQuickItem *DialogsTest::item(const QString &name)
{
    QQuickItem *found = nullptr;
    waitFor([&] { return (found = findItem(m_window->contentItem(), name)) != nullptr; }, 10000);
    return found;
}

void DialogsTest::click(const QString &name, bool twice)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, qPrintable(name));
    QVERIFY2(waitFor([target] { return target->isEnabled(); }), qPrintable(name));
    const QPoint centre
        = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    if (twice)
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    else
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
}

void DialogsTest::typeInto(const QString &name, const QString &value)
{
    click(name);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_Backspace);
    for (const char character : value.toLatin1())
        QTest::keyClick(m_window, character);
}

QString DialogsTest::text(const QString &name)
{
    QQuickItem *target = item(name);
    return target ? target->property("text").toString() : QString();
}

void DialogsTest::createProject()
{
    QDir(qEnvironmentVariable("TESSARO_DIALOGS_DIR")).removeRecursively();
    QDir().mkpath(qEnvironmentVariable("TESSARO_DIALOGS_DIR"));
    userSettings().clear();
    runApplication([this](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("recentList")) != nullptr; }));
        QTest::qWait(300);
        QVERIFY(window->grabWindow().save(screenshotPath(QStringLiteral("dialogs-open.png"))));

        click(QStringLiteral("newProjectButton"));
        typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
        click(QStringLiteral("newProjectButton"));
        chooseFile(projectPath());
        QVERIFY(waitFor([] { return TPJFile::instance()->isOpened(); }, 20000));
        QVERIFY(waitFor([&] { return item(QStringLiteral("open")) == nullptr; }));
        QCOMPARE(window->title(), QStringLiteral("Tessaro 2.5.3 - ") + projectPath());
        QTest::qWait(300);
        QVERIFY(window->grabWindow().save(screenshotPath(QStringLiteral("dialogs-opened.png"))));
    });
    const QJsonArray recent = QJsonDocument::fromJson(
                                  userSettings().value(QStringLiteral("recentFiles")).toByteArray())
                                  .array();
    QCOMPARE(recent.size(), 1);
    QCOMPARE(recent.at(0)[QStringLiteral("path")].toString(), projectPath());
    QCOMPARE(recent.at(0)[QStringLiteral("name")].toString(), QStringLiteral("my project #1.tpj"));
    QVERIFY(!recent.at(0)[QStringLiteral("backup")].toString().isEmpty());
    QVERIFY(QFile::exists(projectPath() + QStringLiteral(".bak")));
    QCOMPARE(userSettings().value(QStringLiteral("lastAuthor")).toString(), QStringLiteral("Ada"));
}

void DialogsTest::reopenProject()
{
    QVERIFY(QFile::exists(projectPath()));
    runApplication([this](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(item(QStringLiteral("recentRow0")));
        QCOMPARE(text(QStringLiteral("authorField")), QStringLiteral("Ada"));
        click(QStringLiteral("recentRow0"), true);
        QVERIFY(waitFor([] { return TPJFile::instance()->isOpened(); }, 20000));
        QVERIFY(findItem(window->contentItem(), QStringLiteral("passwordBox")) == nullptr);
        QCOMPARE(window->title(), QStringLiteral("Tessaro 2.5.3 - ") + projectPath());
    });
}

// A protected project asks for its password: a wrong one is refused and emptied, the right one
// opens it.
void DialogsTest::protectedProject()
{
    const QString path = QDir(qEnvironmentVariable("TESSARO_DIALOGS_DIR"))
                             .filePath(QStringLiteral("protected.tpj"));
    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        QVERIFY(item(QStringLiteral("recentList")));
        TPJFile *file = TPJFile::instance();
        QFile::remove(path);
        QVERIFY(file->openProject(QJsonObject{{"name", path}, {"project_uuid", ""}}, true,
                                  QStringLiteral("secret"), true));
        file->close();
        QVERIFY(waitFor([] { return !TPJFile::instance()->isOpened(); }));
        // The open dialog closed on the open and comes back on the close: let it settle.
        QVERIFY(waitFor([&] {
            QQuickItem *base = item(QStringLiteral("open"));
            return base && base->opacity() == 1.0;
        }));

        click(QStringLiteral("openOtherButton"));
        chooseFile(path);
        QVERIFY(waitFor([&] { return item(QStringLiteral("passwordBox")) != nullptr; }));
        QCOMPARE(text(QStringLiteral("errorLine")),
                 QStringLiteral("protected is password protected."));
        QVERIFY(!file->isOpened());
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("wrong"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(text(QStringLiteral("passwordError")), QStringLiteral("Incorrect password"));
        QCOMPARE(text(QStringLiteral("boxPassword")), QString());
        QVERIFY(!file->isOpened());
        typeInto(QStringLiteral("boxPassword"), QStringLiteral("secret"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitFor([file] { return file->isOpened(); }, 20000));
        QCOMPARE(window->title(), QStringLiteral("Tessaro 2.5.3 - ") + path);
    });
}

int main(int argc, char *argv[])
{
    // The application object belongs to the start-up under test.
    DialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogs.moc"
