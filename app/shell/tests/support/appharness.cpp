/*
 * Drives the whole application from a test. runApplication() gives Startup a hook that queues the
 * test's steps, so they run inside the main event loop, and it stores the main window that the
 * other methods work on; they are of use only from within those steps. Clicks by name find a shown
 * item, wait until it is enabled and at rest, and send mouse events to its centre. A failed check
 * leaves only the method it stands in, so the steps go on unless they ask whether the test has
 * failed.
 */
#include "appharness.h"

#include "apphelper.h"
#include "boxanswerer.h"
#include "startup.h"
#include "tpjfile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// QApplication keeps a reference to the count and uses the vector as long as it lives, so both
// have static storage. The vector ends with a null pointer, as main's does.
int g_argc = 1;
char g_name[] = "Tessaro";
char *g_argv[] = {g_name, nullptr};

// The picture of what the window showed when a step failed: named after the test program and
// the test function.
QString failurePicture()
{
    // A program tst_shell that fails in the function opens gives "shell-failure-opens.png".
    QString program = QFileInfo(QString::fromLocal8Bit(QTest::currentAppName())).fileName();
    if (program.startsWith(QLatin1String("tst_")))
        program.remove(0, 4);
    return QStringLiteral("%1-failure-%2.png")
        .arg(program, QString::fromLatin1(QTest::currentTestFunction()));
}

} // namespace

void AppHarness::runApplication(const std::function<void(QQuickWindow *)> &steps,
                                const std::function<void()> &afterApplicationCreated, Ending ending)
{
    // The application writes the settings: the run's own, or no run.
    userSettings();
    Startup startup(g_argc, g_argv);
    if (afterApplicationCreated)
        startup.setAfterApplicationCreated(afterApplicationCreated);
    // An exit code of 0 does not prove that the steps ran: an accepted update offer also returns
    // 0, before any window exists.
    bool ran = false;
    startup.setBeforeEventLoop([&](QQmlApplicationEngine &engine) {
        // The hook is called before the event loop starts. The zero timer puts the steps off until
        // the loop runs.
        QTimer::singleShot(0, qApp, [&] {
            QObject *root = engine.rootObjects().value(0);
            // Without an exposed window this lambda returns early and ran stays false; the time
            // limit then ends the loop with code 3.
            QVERIFY(waitFor(
                [&] {
                    m_window = root->property("mainWindow").value<QQuickWindow *>();
                    return m_window && m_window->isExposed();
                },
                20000));
            steps(m_window);
            if (QTest::currentTestFailed())
                m_window->grabWindow().save(screenshotPath(failurePicture()));
            ran = true;
            // Terminate sends a real SIGTERM, so the run ends through the application's own signal
            // handling, which also gives exit code 0. A failed test leaves by the plain exit
            // whatever ending was asked for.
            if (ending == Ending::Terminate && !QTest::currentTestFailed())
                ::kill(::getpid(), SIGTERM);
            else
                QCoreApplication::exit(0);
        });
        // Whatever happens, the program ends.
        QTimer::singleShot(m_timeLimit, qApp, [] { QCoreApplication::exit(3); });
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(ran);
}

// Polls for up to 10 seconds for a shown item whose centre lies inside the window, since several
// items may share a name and some may be scrolled out of view.
QQuickItem *AppHarness::item(const QString &name)
{
    const QRect window(QPoint(), m_window->size());
    QQuickItem *found = nullptr;
    waitFor(
        [&] {
            const QList<QQuickItem *> candidates = shownItems(m_window->contentItem(), name);
            for (QQuickItem *candidate : candidates) {
                if (window.contains(centreOf(candidate))) {
                    found = candidate;
                    return true;
                }
            }
            // Kept as the fallback: if no centre ever comes inside, the caller gets the first
            // shown item of the last poll, or null when there was none.
            found = candidates.value(0);
            return false;
        },
        10000);
    return found;
}

// Looks once and does not wait, so a check that something is absent does not cost item()'s 10
// seconds.
bool AppHarness::shown(const QString &name)
{
    return findShownItem(m_window->contentItem(), name) != nullptr;
}

// Rest means two frames in a row with the centre unchanged and inside the window. From a start at
// (10, 10), frames at (10, 14), (10, 14) and (10, 14) count 0, 1 and 2. When time runs out, the
// last centre is returned and rested is false.
QPoint AppHarness::restingCentre(QQuickItem *target, bool *rested)
{
    // Layouts settle when the window is polished for a frame.
    QPoint centre = centreOf(target);
    int steadyFrames = 0;
    QElapsedTimer clock;
    clock.start();
    while (steadyFrames < 2 && clock.elapsed() < 10000) {
        // The spy listens before the frame is asked for, so the frame cannot be missed. An idle
        // window draws nothing by itself, hence the update().
        QSignalSpy frame(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        if (!frame.wait(10000))
            continue;
        const QPoint settled = centreOf(target);
        // An item that lies still outside the window cannot be clicked, so it does not count as
        // steady.
        const bool inside = QRect(QPoint(), m_window->size()).contains(settled);
        steadyFrames = settled == centre && inside ? steadyFrames + 1 : 0;
        centre = settled;
    }
    if (rested)
        *rested = steadyFrames >= 2;
    return centre;
}

void AppHarness::click(const QString &name, bool twice)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, qPrintable(name));
    clickItem(target, twice);
}

void AppHarness::clickItem(QQuickItem *target, bool twice)
{
    QVERIFY(target);
    const QString name = target->objectName();
    QVERIFY2(waitFor([target] { return target->isEnabled(); }), qPrintable(name));
    bool rested = false;
    const QPoint centre = restingCentre(target, &rested);
    QVERIFY2(rested,
             qPrintable(QStringLiteral("%1 did not come to rest in the window, last at %2, %3")
                            .arg(name)
                            .arg(centre.x())
                            .arg(centre.y())));
    // The pointer arrives before the press, so that hover handling has happened as with a real
    // mouse.
    QTest::mouseMove(m_window, centre);
    if (twice)
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    else
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
}

void AppHarness::clickText(const QString &text)
{
    QQuickItem *entry = nullptr;
    // The whole text has to match, and a disabled item with the same text is passed over.
    QVERIFY2(waitFor([&] {
                 const auto found = itemsWhere(m_window->contentItem(), [&](QQuickItem *item) {
                     return item->property("text").toString() == text && item->isEnabled();
                 });
                 entry = found.value(0);
                 return entry != nullptr;
             }),
             qPrintable(text));
    clickItem(entry);
}

void AppHarness::typeInto(const QString &name, const QString &value)
{
    activateMainWindow();
    click(name);
    QQuickItem *target = item(name);
    QVERIFY(target);
    // An item has active focus only while its window is active, so the window is activated once
    // more before a missing focus counts as a failure.
    if (!waitFor([target] { return target->hasActiveFocus(); }, 2000)) {
        m_window->requestActivate();
        QVERIFY(waitFor([target] { return target->hasActiveFocus(); }));
    }
    // A field that is still settling may drop the first keys, and a closed popup may leave no
    // window active: activate the window, click the field and type again until it holds the text.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            activateMainWindow();
            click(name);
            waitFor([target] { return target->hasActiveFocus(); }, 2000);
        }
        // Selecting and deleting first makes a retry replace what an earlier attempt left in the
        // field.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        // The value has to consist of Latin-1 characters; others are lost in the conversion, and
        // the comparison below would then fail on each attempt.
        for (const char character : value.toLatin1())
            QTest::keyClick(m_window, character);
        if (waitFor([&] { return target->property("text").toString() == value; }, 1000))
            return;
    }
    QCOMPARE(target->property("text").toString(), value);
}

// A missing item gives the same empty string as an empty text, after item()'s full wait.
QString AppHarness::text(const QString &name)
{
    QQuickItem *target = item(name);
    return target ? target->property("text").toString() : QString();
}

// Returns after 2 seconds at the latest, whether or not the window got the focus; the checks that
// follow in the callers decide.
void AppHarness::activateMainWindow()
{
    if (QGuiApplication::focusWindow() == m_window)
        return;
    m_window->requestActivate();
    waitFor([&] { return QGuiApplication::focusWindow() == m_window; }, 2000);
}

// Searches the exposed Quick windows other than the main one, because such a popup is a top-level
// window of its own. The popup argument is written only when an entry is found.
QQuickItem *AppHarness::popupEntry(const QString &text, QQuickWindow **popup)
{
    QQuickItem *found = nullptr;
    waitFor(
        [&] {
            const auto windows = QGuiApplication::topLevelWindows();
            for (QWindow *candidate : windows) {
                auto *quick = qobject_cast<QQuickWindow *>(candidate);
                if (!quick || quick == m_window || !quick->isExposed())
                    continue;
                const auto items = itemsWhere(quick->contentItem(), [&](QQuickItem *item) {
                    return item->property("text").toString() == text;
                });
                if (!items.isEmpty()) {
                    *popup = quick;
                    found = items.first();
                    return true;
                }
            }
            return false;
        },
        10000);
    return found;
}

void AppHarness::chooseInPopup(const QString &entry)
{
    QQuickWindow *popup = nullptr;
    QQuickItem *found = popupEntry(entry, &popup);
    QVERIFY2(found, qPrintable(entry));
    // restingCentre() watches the main window's frames only, so a popup gets a fixed time to
    // settle.
    QTest::qWait(200);
    const QPoint at = centreOf(found);
    // Choosing an entry may delete the popup. The guarded pointer then turns null, which counts as
    // closed.
    QPointer<QQuickWindow> open(popup);
    QTest::mouseMove(popup, at);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(waitFor([&] { return !open || !open->isVisible(); }));
    activateMainWindow();
}

// For menus drawn inside the main window, where click() looks; entries in a window of their own
// need chooseInPopup().
void AppHarness::chooseFromMenu(const QString &button, const QString &entry)
{
    click(button);
    click(entry);
}

// The chooser is the platform's file dialog. On a loaded machine it may still be settling when it
// becomes the modal widget, and the name field's completer may pop up while the path is typed and
// take the Return: type again until the typed path stands in the field with no popup over it, and
// until the Return has closed the dialog.
void AppHarness::chooseFile(const QString &typed)
{
    QFileDialog *chooser = nullptr;
    QVERIFY(waitFor(
        [&] {
            chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return chooser && chooser->windowHandle() && chooser->windowHandle()->isExposed();
        },
        10000));
    QPointer<QFileDialog> open(chooser);
    // The object name that Qt's own file dialog gives its name field.
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // The question whether to replace a file runs in a loop of its own inside the Return.
    BoxAnswerer replace(QMessageBox::Yes);
    // The guarded pointer is tested before the field is touched, since the field is a child of the
    // chooser and dies with it.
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

QVariant AppHarness::evaluate(const QString &script)
{
    // The script runs in the context of the main window's document with the window as its scope
    // object. An error ends the program, because an invalid result could pass for a real value.
    QQmlExpression expression(qmlContext(m_window), m_window, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qFatal("%s", qPrintable(expression.error().toString()));
    return result;
}

AppHelper *AppHarness::controller()
{
    return qobject_cast<AppHelper *>(contextObject(QStringLiteral("appHelper")));
}

QObject *AppHarness::contextObject(const QString &name)
{
    // An unknown name gives an invalid variant, which converts to a null pointer.
    return qmlEngine(m_window)->rootContext()->contextProperty(name).value<QObject *>();
}

QObject *AppHarness::dialog(const QString &base)
{
    // The implementation is the item of the base's loader, which may still be loading.
    QObject *found = nullptr;
    waitFor([&] {
        QQuickItem *holder = findShownItem(m_window->contentItem(), base);
        const QList<QQuickItem *> children = holder ? holder->childItems() : QList<QQuickItem *>();
        for (QQuickItem *child : children) {
            // A child without an "item" property, or a loader that has not finished, gives null
            // and is passed over until a later poll.
            if ((found = child->property("item").value<QObject *>()))
                return true;
        }
        return false;
    });
    return found;
}

void AppHarness::waitForOpenDialog()
{
    QVERIFY(waitFor([&] {
        QQuickItem *base = item(QStringLiteral("open"));
        return base && base->opacity() == 1.0;
    }));
}

void AppHarness::showSource(int sourceId)
{
    QQuickItem *toggle = item(QStringLiteral("toggleAllSources"));
    QVERIFY(toggle);
    // A click on a toggle that is already checked would switch it off again.
    if (!toggle->property("checked").toBool())
        click(QStringLiteral("toggleAllSources"));
    click(QStringLiteral("sourceRow%1").arg(sourceId));
    // The click counts as done only when QML reports the source as current, so that the next steps
    // work on it.
    QVERIFY(waitFor([&] {
        return evaluate(QStringLiteral("CentralManager.currentSourceId")).toInt() == sourceId;
    }));
}

void AppHarness::picture(const QString &name)
{
    // Gives running transitions time to end before the window is grabbed.
    QTest::qWait(300);
    QVERIFY(m_window->grabWindow().save(screenshotPath(name)));
}

QStringList AppHarness::sourceTitles()
{
    QStringList titles;
    for (const Source &source : TPJFile::instance()->getSourceModel()->items())
        titles.append(source.title());
    // Sorted, so that a comparison does not depend on the order in the model.
    titles.sort();
    return titles;
}
