#include "apphelper.h"
#include "buildsettings.h"
#include "startup.h"
#include "support/guitest.h"
#include "tpjfile.h"
#include "urlrecorder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

int g_argc = 1;
char g_name[] = "Tessaro";
char *g_argv[] = {g_name, nullptr};

// The scratch folder of the journey: its project files and the files it imports.
QString scratch(const QString &name)
{
    return QDir(qEnvironmentVariable("TESSARO_JOURNEY_DIR")).filePath(name);
}

QString projectPath()
{
    return scratch(QStringLiteral("first study.tpj"));
}

// The first source: accents and an emoji before the passage that is coded.
const QString g_firstText = QStringLiteral(
    "Zo\u00eb's caf\u00e9 cr\u00e8me \U0001F331 The trust between neighbours grew slowly over "
    "many seasons of shared work in the garden. Everyone brought seeds, and na\u00efve "
    "plans became a fa\u00e7ade of order.");
const QString g_passage = QStringLiteral(
    "The trust between neighbours grew slowly over many seasons of shared work");
const QString g_secondText = QStringLiteral(
    "Second interview: the street met every Sunday and \u00e9t\u00e9 was the busiest time.");

QSettings userSettings()
{
    return QSettings(QStringLiteral(TESSARO_ORGANIZATION_NAME), QStringLiteral("Tessaro"));
}

// Every visible item under `root` that `matches`.
void collect(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches,
             QList<QQuickItem *> &found)
{
    if (!root)
        return;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (matches(child))
            found.append(child);
        collect(child, matches, found);
    }
}

QList<QQuickItem *> itemsWhere(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    QList<QQuickItem *> found;
    collect(root, matches, found);
    return found;
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The text that a rich text item shows, without its markup.
QString plainText(QQuickItem *text)
{
    QString shown;
    QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, shown), Q_ARG(int, 0),
                              Q_ARG(int, text->property("length").toInt()));
    return shown;
}

QList<Motif> motifs()
{
    return TPJFile::instance()->allMotifs();
}

QStringList sourceTitles()
{
    QStringList titles;
    for (const Source &source : TPJFile::instance()->getSourceModel()->items())
        titles.append(source.title());
    titles.sort();
    return titles;
}

// Presses OK with the mouse on each information box that shows, while it lives.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed() || box == m_last)
                return;
            m_last = box;
            texts.append(box->text());
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (ok)
                QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        });
        m_timer.start();
    }

    QStringList texts;

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

} // namespace

// A researcher's first study in the real application, driven only by mouse and key events on
// what the window shows: signing in locally, a new project, two imported sources, motifs, a
// coding, a memo, a search, undo and redo, a query, an export, closing and reopening, a restart
// and a second project. A picture is saved after every step.
class JourneyTest : public QObject
{
    Q_OBJECT

private slots:
    void firstRun();
    void restart();

private:
    // Runs the application and `steps`; the application is then ended by SIGTERM when
    // `terminate` is set, else by leaving its event loop.
    void runApplication(const std::function<void()> &steps, bool terminate = false);
    QQuickItem *item(const QString &name);
    // Waits for the item to rest in the window for two frames and returns its centre.
    QPoint restingCentre(QQuickItem *target);
    void click(const QString &name, bool twice = false);
    void clickItem(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton);
    void typeInto(const QString &name, const QString &text);
    void activateMainWindow();
    // Clicks the entry with that text in the popup menu that shows.
    void chooseInPopup(const QString &entry);
    void chooseFile(const QString &typed, const QString &expected = {});
    QQuickItem *circle(int motifId);
    void picture(const QString &name);
    QVariant evaluate(const QString &script);

    void signInAndCreate();
    void importSources();
    void addMotifs();
    void nameTrust(int motifId);
    void codePassage();
    void addMemo();
    void search();
    void undoAndRedo();
    void query();
    // Opens the drop-down of the query row's box of that name and clicks the entry.
    void chooseInBox(QQuickItem *row, const QString &box, const QString &entry);
    // Opens the first row of the recent list and checks that the study is as it was left.
    void openRecentStudy();
    void checkStudy();
    void reopen();
    void secondProject();
    void exportCsv();
    // Clicks the enabled item of the main window that shows that text.
    void clickText(const QString &text);

    // Where the text item shows the cursor position `position`, in the window.
    QRect positionRect(int position);
    // Selects the passage with the mouse: pressed before its first character, released after its
    // last.
    void selectPassage();
    // Presses inside the selection and drags it to `to`, in steps.
    void dragSelectionTo(const QPoint &to);
    // Whether the window shows Trust's colour between the two positions of the text, on the line
    // of the first.
    bool showsTrustColour(const QImage &image, int from, int to);
    bool codingsColumnShowsTrust(const QImage &image);
    int passageStart() const { return g_firstText.indexOf(g_passage); }

    QQuickWindow *m_window = nullptr;
    int m_trust = -1;
    int m_child = -1;
    int m_firstSource = -1;
    int m_coding = -1;
    int m_memo = -1;
};

void JourneyTest::runApplication(const std::function<void()> &steps, bool terminate)
{
    Startup startup(g_argc, g_argv);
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
            steps();
            if (QTest::currentTestFailed())
                m_window->grabWindow().save(screenshotPath(
                    QStringLiteral("journey-failure-%1.png").arg(QTest::currentTestFunction())));
            ran = true;
            if (terminate && !QTest::currentTestFailed())
                ::kill(::getpid(), SIGTERM);
            else
                QCoreApplication::exit(0);
        });
        QTimer::singleShot(240000, qApp, [] { QCoreApplication::exit(3); });
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(ran);
}

QQuickItem *JourneyTest::item(const QString &name)
{
    const QRect window(QPoint(), m_window->size());
    QQuickItem *found = nullptr;
    waitFor(
        [&] {
            const QList<QQuickItem *> candidates = itemsWhere(m_window->contentItem(),
                                                              [&](QQuickItem *item) {
                                                                  return item->objectName() == name;
                                                              });
            for (QQuickItem *candidate : candidates) {
                if (window.contains(centreOf(candidate))) {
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

QPoint JourneyTest::restingCentre(QQuickItem *target)
{
    QPoint centre = centreOf(target);
    int steadyFrames = 0;
    QElapsedTimer clock;
    clock.start();
    while (steadyFrames < 2 && clock.elapsed() < 10000) {
        QSignalSpy frame(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        if (!frame.wait(10000))
            continue;
        const QPoint settled = centreOf(target);
        const bool inside = QRect(QPoint(), m_window->size()).contains(settled);
        steadyFrames = settled == centre && inside ? steadyFrames + 1 : 0;
        centre = settled;
    }
    return centre;
}

void JourneyTest::clickItem(QQuickItem *target, Qt::MouseButton button)
{
    QVERIFY(target);
    QVERIFY(waitFor([target] { return target->isEnabled(); }));
    const QPoint centre = restingCentre(target);
    QTest::mouseMove(m_window, centre);
    QTest::mouseClick(m_window, button, Qt::NoModifier, centre);
}

void JourneyTest::click(const QString &name, bool twice)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, qPrintable(name));
    QVERIFY2(waitFor([target] { return target->isEnabled(); }), qPrintable(name));
    const QPoint centre = restingCentre(target);
    if (twice)
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    else
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
}

// Keys go to the active window: a closed menu or chooser may have left none active (the display
// has no window manager to give the focus back).
void JourneyTest::activateMainWindow()
{
    if (QGuiApplication::focusWindow() == m_window)
        return;
    m_window->requestActivate();
    waitFor([&] { return QGuiApplication::focusWindow() == m_window; }, 2000);
}

void JourneyTest::typeInto(const QString &name, const QString &value)
{
    activateMainWindow();
    click(name);
    QQuickItem *target = item(name);
    QVERIFY(target);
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
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        for (const char character : value.toLatin1())
            QTest::keyClick(m_window, character);
        if (waitFor([&] { return target->property("text").toString() == value; }, 1000))
            return;
    }
    QCOMPARE(target->property("text").toString(), value);
}

void JourneyTest::chooseInPopup(const QString &entry)
{
    QQuickWindow *popup = nullptr;
    QQuickItem *found = nullptr;
    QVERIFY2(waitFor(
                 [&] {
                     const auto windows = QGuiApplication::topLevelWindows();
                     for (QWindow *candidate : windows) {
                         auto *quick = qobject_cast<QQuickWindow *>(candidate);
                         if (!quick || quick == m_window || !quick->isExposed())
                             continue;
                         const auto items = itemsWhere(quick->contentItem(), [&](QQuickItem *item) {
                             return item->property("text").toString() == entry;
                         });
                         if (!items.isEmpty()) {
                             popup = quick;
                             found = items.first();
                             return true;
                         }
                     }
                     return false;
                 },
                 10000),
             qPrintable(entry));
    QTest::qWait(200);
    const QPoint at = centreOf(found);
    QPointer<QQuickWindow> shown(popup);
    QTest::mouseMove(popup, at);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(waitFor([&] { return !shown || !shown->isVisible(); }));
    if (popup != m_window)
        activateMainWindow();
}

// The chooser is the platform's file dialog; the path is typed into its name field, again while
// its completer takes the Return.
void JourneyTest::chooseFile(const QString &typed, const QString &expected)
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
    for (int attempt = 0; attempt < 3 && open && open->isVisible(); ++attempt) {
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, typed);
        QVERIFY(waitFor([&] {
            QCompleter *completer = name->completer();
            if (completer && completer->popup() && completer->popup()->isVisible())
                completer->popup()->hide();
            return name->text() == typed;
        }));
        QTest::keyClick(name, Qt::Key_Return);
        waitFor([&] { return !open || !open->isVisible(); }, 5000);
    }
    QVERIFY2(!open || !open->isVisible(), qPrintable(expected.isEmpty() ? typed : expected));
}

QQuickItem *JourneyTest::circle(int motifId)
{
    QQuickItem *canvas = item(QStringLiteral("circleCanvas"));
    if (!canvas)
        return nullptr;
    const auto circles = itemsWhere(canvas, [&](QQuickItem *item) {
        const QVariant id = item->property("motifId");
        return id.isValid() && id.toInt() == motifId && item->property("level").isValid()
               && item->width() > 0 && item->opacity() > 0;
    });
    return circles.value(0);
}

void JourneyTest::picture(const QString &name)
{
    QTest::qWait(300);
    QVERIFY(m_window->grabWindow().save(screenshotPath(name)));
}

QVariant JourneyTest::evaluate(const QString &script)
{
    QQmlExpression expression(qmlContext(m_window), m_window, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qFatal("%s", qPrintable(expression.error().toString()));
    return result;
}

// 1. Local storage, the author, and a new free-flow project at a typed path.
void JourneyTest::signInAndCreate()
{
    click(QStringLiteral("localButton"));
    QVERIFY(waitFor([&] { return item(QStringLiteral("recentList")) != nullptr; }, 20000));
    click(QStringLiteral("newProjectButton"));
    typeInto(QStringLiteral("authorField"), QStringLiteral("Ada"));
    // Free flow: the project has no structured questions.
    QVERIFY(!item(QStringLiteral("questionsSwitch"))->property("checked").toBool());
    click(QStringLiteral("newProjectButton"));
    chooseFile(projectPath());
    QVERIFY(waitFor([] { return TPJFile::instance()->isOpened(); }, 20000));
    QVERIFY(waitFor([] { return !TPJFile::instance()->modelsWaiting(); }, 20000));
    QVERIFY(TPJFile::instance()->singleQuestionMode());
    QCOMPARE(m_window->title(), QStringLiteral("Tessaro 2.5.3 - ") + projectPath());
    QCOMPARE(userSettings().value(QStringLiteral("lastAuthor")).toString(), QStringLiteral("Ada"));
    picture(QStringLiteral("journey-01-signin.png"));
}

// 2. Two text files through the tab bar's "Import Source: Select File(s)", their names typed
// into the chooser: UTF-8 with accents and an emoji, and UTF-16 with a byte-order mark.
void JourneyTest::importSources()
{
    QFile first(scratch(QStringLiteral("garden.txt")));
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.write(g_firstText.toUtf8());
    first.close();
    QFile second(scratch(QStringLiteral("street.txt")));
    QVERIFY(second.open(QIODevice::WriteOnly));
    QTextCodec *utf16 = QTextCodec::codecForName("UTF-16LE");
    second.write(QByteArray("\xff\xfe", 2) + utf16->fromUnicode(g_secondText));
    second.close();

    click(QStringLiteral("addSource"));
    BoxAnswerer boxes;
    // The chooser runs its own event loop inside the menu entry's click: it is answered from
    // there.
    bool answered = false;
    QTimer watch;
    watch.setInterval(50);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            return;
        watch.stop();
        chooseFile(QStringLiteral("\"%1\" \"%2\"").arg(first.fileName(), second.fileName()));
        answered = true;
    });
    watch.start();
    chooseInPopup(QStringLiteral("Import Source: Select File(s)"));
    QVERIFY(waitFor([&] { return answered; }, 20000));
    QVERIFY(waitFor([&] { return !boxes.texts.isEmpty(); }, 20000));
    QCOMPARE(boxes.texts, QStringList{"2 Source(s) have successfully been imported."});
    const QStringList expected{QStringLiteral("garden"), QStringLiteral("street")};
    QVERIFY(waitFor([&] { return sourceTitles() == expected; }, 10000));

    // Both titles in the source list.
    QQuickItem *toggle = item(QStringLiteral("toggleAllSources"));
    QVERIFY(toggle);
    if (!toggle->property("checked").toBool())
        click(QStringLiteral("toggleAllSources"));
    for (const QString &title : expected) {
        QVERIFY2(waitFor([&] {
                     return !itemsWhere(m_window->contentItem(), [&](QQuickItem *item) {
                                 return item->objectName().startsWith(QLatin1String("sourceRow"))
                                        && itemsWhere(item,
                                                      [&](QQuickItem *label) {
                                                          return label->property("text").toString()
                                                                 == title;
                                                      })
                                                   .size()
                                               > 0;
                             }).isEmpty();
                 }),
                 qPrintable(title));
    }
    // The first is shown in the question panel, emoji and accents whole.
    int firstId = -1;
    for (const Source &source : TPJFile::instance()->getSourceModel()->items())
        if (source.title() == QLatin1String("garden"))
            firstId = source.sourceId();
    m_firstSource = firstId;
    if (evaluate(QStringLiteral("CentralManager.currentSourceId")).toInt() != firstId)
        click(QStringLiteral("sourceRow%1").arg(firstId));
    QVERIFY(waitFor([&] {
        QQuickItem *text = item(QStringLiteral("answerText"));
        return text && text->property("text").toString() == g_firstText;
    }));
    // The list of all sources closes over the question panel.
    click(QStringLiteral("toggleAllSources"));
    QVERIFY(waitFor([&] { return item(QStringLiteral("answerText")) != nullptr; }));
    picture(QStringLiteral("journey-02-imported.png"));
}

// The motif properties that open on a new motif: the title "Trust" and a colour typed into the
// colour chooser.
void JourneyTest::nameTrust(int motifId)
{
    QVERIFY(item(QStringLiteral("motifPreferencesDialog")));
    typeInto(QStringLiteral("titleField"), QStringLiteral("Trust"));
    click(QStringLiteral("colorSwatch"));
    // The colour chooser is the platform's: the colour is typed into its HTML field.
    QColorDialog *colours = nullptr;
    QVERIFY(waitFor(
        [&] {
            const auto widgets = QApplication::topLevelWidgets();
            for (QWidget *widget : widgets) {
                colours = qobject_cast<QColorDialog *>(widget);
                if (colours && colours->isVisible() && colours->windowHandle()
                    && colours->windowHandle()->isExposed())
                    return true;
            }
            colours = nullptr;
            return false;
        },
        10000));
    QLineEdit *html = nullptr;
    for (QLineEdit *edit : colours->findChildren<QLineEdit *>())
        if (edit->text().startsWith(QLatin1Char('#')))
            html = edit;
    QVERIFY(html);
    html->setFocus();
    html->selectAll();
    QTest::keyClicks(html, QStringLiteral("#c0392b"));
    QTest::keyClick(html, Qt::Key_Return);
    QVERIFY(waitFor([&] { return !colours->isVisible(); }));
    QVERIFY(waitFor([&] {
        return item(QStringLiteral("colorSwatch"))->property("color").value<QColor>()
               == QColor(QStringLiteral("#c0392b"));
    }));
    click(QStringLiteral("saveButton"));
    QVERIFY(waitFor([&] {
        const Motif motif = TPJFile::instance()->motif(motifId);
        return motif.title() == QLatin1String("Trust")
               && motif.color() == QColor(QStringLiteral("#c0392b"));
    }));
}

// 3. Three motifs from the canvas menu; the second renamed "Trust" with a colour; the third
// dragged onto it.
void JourneyTest::addMotifs()
{
    QQuickItem *canvas = item(QStringLiteral("circleCanvas"));
    QVERIFY(canvas);
    const QPointF places[] = {{0.25, 0.3}, {0.5, 0.55}, {0.75, 0.3}};
    QList<int> added;
    for (const QPointF &place : places) {
        const QPoint at
            = canvas->mapToScene(QPointF(canvas->width() * place.x(), canvas->height() * place.y()))
                  .toPoint();
        const int before = motifs().size();
        QTest::mouseMove(m_window, at);
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, at);
        chooseInPopup(QStringLiteral("Add Motif Here"));
        QVERIFY(waitFor([&] { return motifs().size() == before + 1; }));
        int newest = -1;
        for (const Motif &motif : motifs())
            if (!added.contains(motif.motifId()))
                newest = motif.motifId();
        added.append(newest);
        QVERIFY(waitFor([&] { return circle(newest) != nullptr; }));
        // The new motif's properties open at once: the second is named, the others kept.
        QVERIFY(item(QStringLiteral("motifPreferencesDialog")));
        if (added.size() == 2)
            nameTrust(newest);
        else
            click(QStringLiteral("saveButton"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(waitFor([&] {
            return itemsWhere(m_window->contentItem(),
                              [](QQuickItem *item) {
                                  return item->objectName()
                                         == QLatin1String("motifPreferencesDialog");
                              })
                .isEmpty();
        }));
    }
    m_trust = added.at(1);
    m_child = added.at(2);

    // The third dragged onto "Trust" becomes its child. A press while the closed dialog still
    // fades out does not reach the canvas: the drag is made again then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // From off the circles, so that the canvas tracks the pointer coming onto the third.
        QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));
        QTest::qWait(300);
        QQuickItem *third = circle(m_child);
        QVERIFY(third);
        const QPoint from = restingCentre(third);
        const QPoint to = restingCentre(circle(m_trust));
        QTest::mouseMove(m_window, from + QPoint(3, 0));
        QTest::qWait(100);
        QTest::mouseMove(m_window, from);
        QTest::qWait(400);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 20; ++step) {
            QTest::mouseMove(m_window, from + (to - from) * step / 20);
            QTest::qWait(20);
        }
        QTest::qWait(200);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
        if (waitFor([&] { return TPJFile::instance()->motif(m_child).parentMotifId() == m_trust; },
                    3000))
            break;
    }
    QCOMPARE(TPJFile::instance()->motif(m_child).parentMotifId(), m_trust);
    QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));
    picture(QStringLiteral("journey-03-motifs.png"));
}

QRect JourneyTest::positionRect(int position)
{
    QQuickItem *text = item(QStringLiteral("answerText"));
    QRectF rect;
    QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                              Q_ARG(int, position));
    return text->mapRectToScene(rect).toRect();
}

void JourneyTest::selectPassage()
{
    QQuickItem *text = item(QStringLiteral("answerText"));
    restingCentre(text);
    const QRect first = positionRect(passageStart());
    const QRect last = positionRect(passageStart() + g_passage.size());
    const QPoint from(first.x() + 1, first.center().y());
    const QPoint to(last.x() - 1, last.center().y());
    QTest::mouseMove(m_window, from);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(m_window, from + (to - from) * step / 10);
        QTest::qWait(10);
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(waitFor([&] { return text->property("selectedText").toString() == g_passage; }));
}

void JourneyTest::dragSelectionTo(const QPoint &to)
{
    const QRect inside = positionRect(passageStart() + 6);
    const QPoint from(inside.x() + 2, inside.center().y());
    QTest::mouseMove(m_window, from);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 20; ++step) {
        QTest::mouseMove(m_window, from + (to - from) * step / 20);
        QTest::qWait(20);
    }
    QTest::qWait(200);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
}

bool JourneyTest::showsTrustColour(const QImage &image, int from, int to)
{
    const QColor trust(QStringLiteral("#c0392b"));
    const QRect start = positionRect(from);
    const QRect end = positionRect(to);
    const qreal ratio = image.devicePixelRatio();
    for (int x = start.x() + 1; x < end.x() - 1; ++x) {
        // Rows about the middle of the line: a line's cursor rectangle reaches into the next.
        for (int y = start.center().y() - 3; y <= start.center().y() + 3; ++y) {
            const QColor pixel = image.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio)));
            // Glyph edges carry coloured fringes: only a pixel of the colour itself counts.
            if (qAbs(pixel.red() - trust.red()) + qAbs(pixel.green() - trust.green())
                    + qAbs(pixel.blue() - trust.blue())
                < 40)
                return true;
        }
    }
    return false;
}

bool JourneyTest::codingsColumnShowsTrust(const QImage &image)
{
    const QColor trust(QStringLiteral("#c0392b"));
    QQuickItem *bar = item(QStringLiteral("highlightsBar"));
    if (!bar)
        return false;
    const QRect area = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())).toRect();
    for (int x = area.left(); x <= area.right(); x += 2) {
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            const QColor pixel = image.pixelColor(QPoint(x, y));
            if (qAbs(pixel.red() - trust.red()) + qAbs(pixel.green() - trust.green())
                    + qAbs(pixel.blue() - trust.blue())
                < 40)
                return true;
        }
    }
    return false;
}

// 4. The passage after the emoji, selected with the mouse and dragged onto "Trust".
void JourneyTest::codePassage()
{
    selectPassage();
    if (QTest::currentTestFailed())
        return;
    const int before = TPJFile::instance()->totalHighlightsCount();
    dragSelectionTo(restingCentre(circle(m_trust)));
    QVERIFY(waitFor([&] { return TPJFile::instance()->totalHighlightsCount() == before + 1; }));
    const QVariantList codings = TPJFile::instance()->highlights(m_firstSource);
    QCOMPARE(codings.size(), 1);
    const QVariantMap coding = codings.first().toMap();
    m_coding = coding.value(QStringLiteral("highlightId")).toInt();
    QCOMPARE(coding.value(QStringLiteral("motifId")).toInt(), m_trust);
    QCOMPARE(coding.value(QStringLiteral("start")).toInt(), passageStart());
    QCOMPARE(coding.value(QStringLiteral("length")).toInt(), g_passage.size());
    // The counts on the circles are off until the View menu shows them.
    click(QStringLiteral("viewButton"));
    click(QStringLiteral("numberOfCodingsEntry"));
    QVERIFY(waitFor([&] {
        return evaluate(QStringLiteral("CentralManager.showNumberOfCodingsInMotifs")).toBool();
    }));
    // A click after the text ends the selection that the drag kept.
    const QRect after = positionRect(g_firstText.size() - 2);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, after.center());
    QVERIFY(waitFor([&] {
        return item(QStringLiteral("answerText"))->property("selectedText").toString().isEmpty();
    }));
    // Trust's circle counts it; the words are painted in Trust's colour, and no others.
    QVERIFY(waitFor(
        [&] { return circle(m_trust)->property("codingText").toString() == QLatin1String("1"); }));
    QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));
    QTest::qWait(300);
    const QImage shown = m_window->grabWindow();
    QVERIFY(showsTrustColour(shown, passageStart(), passageStart() + 3));
    QVERIFY(showsTrustColour(shown, passageStart() + g_passage.size() - 3,
                             passageStart() + g_passage.size()));
    QVERIFY(!showsTrustColour(shown, passageStart() + g_passage.size() + 1,
                              passageStart() + g_passage.size() + 7));
    QVERIFY(!showsTrustColour(shown, 0, 4));
    QVERIFY(shown.save(screenshotPath(QStringLiteral("journey-04-coded.png"))));
}

// 5. A memo on the passage, dropped on the memo column, its note typed beside the text.
void JourneyTest::addMemo()
{
    selectPassage();
    if (QTest::currentTestFailed())
        return;
    QQuickItem *column = item(QStringLiteral("memosColumn"));
    QVERIFY(column);
    const QRect line = positionRect(passageStart());
    const QPoint target = column->mapToScene(QPointF(column->width() / 2, 0)).toPoint();
    dragSelectionTo(QPoint(target.x(), line.center().y()));
    QVERIFY(waitFor([&] { return TPJFile::instance()->memos(m_firstSource).size() == 1; }));
    const QVariantMap memo = TPJFile::instance()->memos(m_firstSource).first().toMap();
    m_memo = memo.value(QStringLiteral("memoId")).toInt();
    QCOMPARE(memo.value(QStringLiteral("start")).toInt(), passageStart());
    QCOMPARE(memo.value(QStringLiteral("length")).toInt(), g_passage.size());
    QQuickItem *editor = item(QStringLiteral("memoEditor"));
    QVERIFY(editor);
    if (!editor->hasActiveFocus())
        clickItem(editor);
    QVERIFY(waitFor([&] { return editor->hasActiveFocus(); }));
    for (const char character : QByteArray("Trust grows with shared work"))
        QTest::keyClick(m_window, character);
    // The note is kept when it loses the focus: a click into the text. The note shows what was
    // typed, and still does once the saved memo has come back and given it the focus again.
    const QRect after = positionRect(g_firstText.size() - 2);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, after.center());
    QCOMPARE(editor->property("text").toString(), QStringLiteral("Trust grows with shared work"));
    QVERIFY(waitFor([&] {
        return TPJFile::instance()->memo(m_memo).content()
               == QLatin1String("Trust grows with shared work");
    }));
    QVERIFY(waitFor([&] { return editor->hasActiveFocus(); }));
    QTest::qWait(300);
    QCOMPARE(editor->property("text").toString(), QStringLiteral("Trust grows with shared work"));
    picture(QStringLiteral("journey-05-memo.png"));
}

// 6. The passage's words found by the search panel.
void JourneyTest::search()
{
    const auto toggles = itemsWhere(m_window->contentItem(), [](QQuickItem *item) {
        return item->property("tooltip").toString() == QLatin1String("Toggle Search Panel");
    });
    QVERIFY(!toggles.isEmpty());
    clickItem(toggles.first());
    QVERIFY(waitFor(
        [&] { return evaluate(QStringLiteral("CentralManager.showSearchPanel")).toBool(); }));
    typeInto(QStringLiteral("searchField"), QStringLiteral("neighbours grew slowly"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QVERIFY(waitFor([&] {
        QQuickItem *count = item(QStringLiteral("resultsCount"));
        return count && count->property("text").toString() == QLatin1String("1");
    }));
    // The result's item fades in once it is built: wait until its question row shows fully.
    QVERIFY(waitFor([&] {
        const auto rows = itemsWhere(m_window->contentItem(), [](QQuickItem *item) {
            return item->objectName() == QLatin1String("headerRow") && item->isVisible()
                   && item->width() > 0;
        });
        for (QQuickItem *row : rows) {
            qreal opacity = 1;
            for (QQuickItem *up = row; up; up = up->parentItem())
                opacity *= up->opacity();
            if (opacity > 0.99)
                return true;
        }
        return false;
    }));
    picture(QStringLiteral("journey-06-search.png"));
    clickItem(toggles.first());
    QVERIFY(waitFor(
        [&] { return !evaluate(QStringLiteral("CentralManager.showSearchPanel")).toBool(); }));
}

// 7. Undo from the tool bar takes the note's text, the memo, then the coding; redo brings them
// back.
void JourneyTest::undoAndRedo()
{
    // The note's text is a step of its own, before the memo.
    click(QStringLiteral("undoButton"));
    QVERIFY(waitFor([&] { return TPJFile::instance()->memo(m_memo).content().isEmpty(); }));
    click(QStringLiteral("undoButton"));
    QVERIFY(waitFor([&] { return TPJFile::instance()->memos(m_firstSource).isEmpty(); }));
    QCOMPARE(TPJFile::instance()->totalHighlightsCount(), 1);
    click(QStringLiteral("undoButton"));
    QVERIFY(waitFor([&] { return TPJFile::instance()->totalHighlightsCount() == 0; }));
    QVERIFY(waitFor(
        [&] { return circle(m_trust)->property("codingText").toString() != QLatin1String("1"); }));
    QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));
    QTest::qWait(300);
    QImage shown = m_window->grabWindow();
    QVERIFY(!showsTrustColour(shown, passageStart(), passageStart() + g_passage.size()));
    QVERIFY(!codingsColumnShowsTrust(shown));
    QVERIFY(shown.save(screenshotPath(QStringLiteral("journey-07-undone.png"))));
    click(QStringLiteral("redoButton"));
    QVERIFY(waitFor([&] { return TPJFile::instance()->totalHighlightsCount() == 1; }));
    click(QStringLiteral("redoButton"));
    QVERIFY(waitFor([&] { return TPJFile::instance()->memos(m_firstSource).size() == 1; }));
    click(QStringLiteral("redoButton"));
    QVERIFY(waitFor([&] {
        return TPJFile::instance()->memo(m_memo).content()
               == QLatin1String("Trust grows with shared work");
    }));
    QVERIFY(waitFor(
        [&] { return circle(m_trust)->property("codingText").toString() == QLatin1String("1"); }));
    QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));
    QTest::qWait(300);
    // The memo's note has the focus again and shows its range over the passage: the coding
    // shows in the codings column beside it.
    shown = m_window->grabWindow();
    QVERIFY(codingsColumnShowsTrust(shown));
    QVERIFY(shown.save(screenshotPath(QStringLiteral("journey-07-redone.png"))));
}

void JourneyTest::chooseInBox(QQuickItem *row, const QString &box, const QString &entry)
{
    const auto boxes = itemsWhere(row, [&](QQuickItem *item) { return item->objectName() == box; });
    QVERIFY2(!boxes.isEmpty(), qPrintable(box));
    QQuickItem *target = boxes.first();
    activateMainWindow();
    QVERIFY(waitFor([target] { return target->isEnabled(); }));
    const QPoint centre = restingCentre(target);
    // The drop-down opens on the press and takes the pointer: the release goes to its window, as
    // the display sends it there, and a click on the entry chooses it.
    QTest::mouseMove(m_window, centre);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    QQuickWindow *popup = nullptr;
    const bool opened = waitFor([&] {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *candidate : windows) {
            auto *quick = qobject_cast<QQuickWindow *>(candidate);
            if (quick && quick != m_window && quick->isExposed()
                && (quick->flags() & Qt::WindowType_Mask) == Qt::Popup) {
                popup = quick;
                return true;
            }
        }
        return false;
    });
    if (!opened)
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY2(opened, qPrintable(box));
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier,
                        popup->mapFromGlobal(m_window->mapToGlobal(centre)));
    chooseInPopup(entry);
    QVERIFY2(waitFor([&] { return target->property("currentText").toString() == entry; }),
             qPrintable(entry));
}

// 8. The query screen from the tool bar, with one criterion: the codings that Ada made. Trust's
// entry lists the passage with its exact text.
void JourneyTest::query()
{
    click(QStringLiteral("queryButton"));
    QVERIFY(waitFor(
        [&] { return evaluate(QStringLiteral("CentralManager.showQueryScreen")).toBool(); }));
    QQuickItem *rows = item(QStringLiteral("leftRepeater"));
    QVERIFY(rows);
    QQuickItem *row = nullptr;
    QVERIFY(waitFor([&] {
        row = nullptr;
        for (QQuickItem *child : rows->parentItem()->childItems())
            if (child->property("ready").toBool())
                row = child;
        return row != nullptr;
    }));
    // The criteria panel opens by growing to its rows' height; until then the results' list lies
    // over the row.
    QQuickItem *panel = item(QStringLiteral("queryPanel"));
    QVERIFY(panel);
    QVERIFY(waitFor([panel] {
        return panel->height() > 0 && panel->parentItem()->height() == panel->height();
    }));
    chooseInBox(row, QStringLiteral("propertyTypeBox"), QStringLiteral("Highlight Author"));
    if (QTest::currentTestFailed())
        return;
    chooseInBox(row, QStringLiteral("valueBox"), QStringLiteral("Ada"));
    if (QTest::currentTestFailed())
        return;
    // The row shows the chosen type: its short code and its name.
    QCOMPARE(row->property("propertyType").toInt(), 1);
    QCOMPARE(itemsWhere(row,
                        [](QQuickItem *box) {
                            return box->objectName() == QLatin1String("propertyBox");
                        })
                 .value(0)
                 ->property("currentText")
                 .toString(),
             QStringLiteral("Highlight Author"));
    click(QStringLiteral("updateButton"));
    QQuickItem *results = item(QStringLiteral("leftResultsPanel"));
    QVERIFY(results);
    QQuickItem *trust = nullptr;
    QVERIFY(waitFor([&] {
        const auto found = itemsWhere(results, [](QQuickItem *item) {
            return item->objectName().startsWith(QLatin1String("motifRow"))
                   && item->property("row")
                              .toMap()
                              .value(QStringLiteral("motif"))
                              .toMap()
                              .value(QStringLiteral("title"))
                          == QLatin1String("Trust");
        });
        trust = found.value(0);
        return trust != nullptr;
    }));
    QCOMPARE(trust->property("codings").toInt(), 1);
    clickItem(trust);
    QVERIFY(waitFor([&] {
        const auto passages = itemsWhere(results, [](QQuickItem *item) {
            return item->objectName() == QLatin1String("passageText");
        });
        return passages.size() == 1 && plainText(passages.first()) == g_passage;
    }));
    picture(QStringLiteral("journey-08-query.png"));
    click(QStringLiteral("homeButton"));
    QVERIFY(waitFor(
        [&] { return !evaluate(QStringLiteral("CentralManager.showQueryScreen")).toBool(); }));
    QVERIFY(waitFor([&] { return item(QStringLiteral("answerText")) != nullptr; }));
}

void JourneyTest::clickText(const QString &text)
{
    QQuickItem *entry = nullptr;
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

// 9. "Export" to CSV into a folder of the scratch folder, its path typed into the chooser: the
// coding's row holds the passage.
void JourneyTest::exportCsv()
{
    const QString folder = scratch(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(folder));
    // The written folder is shown by the platform: recorded here instead.
    UrlRecorder opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "openUrl");
    click(QStringLiteral("exportButton"));
    clickText(QStringLiteral("Export Spreadsheet (CSV)"));
    chooseFile(folder);
    QFile quotes(QDir(folder).filePath(QStringLiteral("Quotes.csv")));
    QVERIFY(waitFor([&] { return quotes.exists() && quotes.size() > 0; }, 10000));
    QVERIFY(waitFor([&] { return !opened.urls.isEmpty(); }));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(opened.urls.value(0), QUrl::fromLocalFile(folder));
    QVERIFY(quotes.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(quotes.readAll()).split(QLatin1Char('\n'));
    QStringList rows;
    for (const QString &line : lines)
        if (line.contains(QLatin1String("Trust")))
            rows.append(line);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().contains(g_passage), qPrintable(rows.first()));
    picture(QStringLiteral("journey-09-exported.png"));
}

// The study as the first run left it: two sources, three motifs with one under "Trust", the
// coding over the same words and the memo; the first source's text is shown.
void JourneyTest::checkStudy()
{
    TPJFile *file = TPJFile::instance();
    QVERIFY(waitFor([file] { return file->isOpened() && !file->modelsWaiting(); }, 20000));
    QCOMPARE(sourceTitles(), (QStringList{QStringLiteral("garden"), QStringLiteral("street")}));
    const QList<Motif> all = motifs();
    QCOMPARE(all.size(), 3);
    int trust = -1;
    for (const Motif &motif : all)
        if (motif.title() == QLatin1String("Trust"))
            trust = motif.motifId();
    QVERIFY(trust > 0);
    QCOMPARE(file->motif(trust).color(), QColor(QStringLiteral("#c0392b")));
    QCOMPARE(file->motifIds(trust).size(), 1);
    int garden = -1;
    for (const Source &source : file->getSourceModel()->items())
        if (source.title() == QLatin1String("garden"))
            garden = source.sourceId();
    const QVariantList codings = file->highlights(garden);
    QCOMPARE(codings.size(), 1);
    const QVariantMap coding = codings.first().toMap();
    QCOMPARE(coding.value(QStringLiteral("motifId")).toInt(), trust);
    QCOMPARE(coding.value(QStringLiteral("start")).toInt(), passageStart());
    QCOMPARE(coding.value(QStringLiteral("length")).toInt(), g_passage.size());
    const QVariantList memos = file->memos(garden);
    QCOMPARE(memos.size(), 1);
    QCOMPARE(memos.first().toMap().value(QStringLiteral("content")).toString(),
             QStringLiteral("Trust grows with shared work"));
    m_firstSource = garden;
    m_trust = trust;
    if (evaluate(QStringLiteral("CentralManager.currentSourceId")).toInt() != garden) {
        QQuickItem *toggle = item(QStringLiteral("toggleAllSources"));
        QVERIFY(toggle);
        if (!toggle->property("checked").toBool())
            click(QStringLiteral("toggleAllSources"));
        click(QStringLiteral("sourceRow%1").arg(garden));
        click(QStringLiteral("toggleAllSources"));
    }
    QVERIFY(waitFor([&] {
        QQuickItem *text = item(QStringLiteral("answerText"));
        return text && text->property("text").toString() == g_firstText;
    }));
    QVERIFY(waitFor([&] {
        QQuickItem *shown = circle(trust);
        return shown && shown->property("hasChildMotifs").toBool();
    }));
}

void JourneyTest::openRecentStudy()
{
    QVERIFY(waitFor([&] { return item(QStringLiteral("recentRow0")) != nullptr; }));
    QTest::qWait(300);
    click(QStringLiteral("recentRow0"), true);
    QVERIFY(waitFor(
        [&] { return m_window->title() == QStringLiteral("Tessaro 2.5.3 - ") + projectPath(); },
        20000));
    checkStudy();
}

// 10. The project closed from the tool bar's "Project" menu and opened from the recent list.
void JourneyTest::reopen()
{
    click(QStringLiteral("projectButton"));
    click(QStringLiteral("openNewOrExisting"));
    QVERIFY(waitFor([&] {
        QQuickItem *base = item(QStringLiteral("open"));
        return base && base->opacity() == 1.0;
    }));
    picture(QStringLiteral("journey-10-open-dialog.png"));
    openRecentStudy();
    picture(QStringLiteral("journey-10-reopened.png"));
}

// 12. A second project: nothing of the first shows in it.
void JourneyTest::secondProject()
{
    click(QStringLiteral("projectButton"));
    click(QStringLiteral("openNewOrExisting"));
    QVERIFY(waitFor([&] {
        QQuickItem *base = item(QStringLiteral("open"));
        return base && base->opacity() == 1.0;
    }));
    click(QStringLiteral("newProjectButton"));
    QCOMPARE(item(QStringLiteral("authorField"))->property("text").toString(),
             QStringLiteral("Ada"));
    click(QStringLiteral("newProjectButton"));
    const QString second = scratch(QStringLiteral("second study.tpj"));
    chooseFile(second);
    QVERIFY(waitFor([&] { return m_window->title() == QStringLiteral("Tessaro 2.5.3 - ") + second; },
                    20000));
    TPJFile *file = TPJFile::instance();
    QVERIFY(waitFor([file] { return file->isOpened() && !file->modelsWaiting(); }, 20000));
    QVERIFY(file->getSourceModel()->items().isEmpty());
    QVERIFY(motifs().isEmpty());
    QCOMPARE(file->totalHighlightsCount(), 0);
    QVERIFY(waitFor([&] { return circle(m_trust) == nullptr; }));
    QQuickItem *text = item(QStringLiteral("answerText"));
    QVERIFY(!text || text->property("text").toString().isEmpty());
    picture(QStringLiteral("journey-12-second-project.png"));
}

// 11. After SIGTERM, the application started again in the same home keeps the recent list and
// the author, and opens the study as it was; then a second project is created (12).
void JourneyTest::restart()
{
    const QString home = qEnvironmentVariable("TESSARO_JOURNEY_HOME");
    QVERIFY(!home.isEmpty());
    QCOMPARE(QDir(QDir::homePath()).absolutePath(), QDir(home).absolutePath());
    QVERIFY(QFile::exists(projectPath()));
    runApplication([this] {
        click(QStringLiteral("localButton"));
        QVERIFY(waitFor([&] { return item(QStringLiteral("recentList")) != nullptr; }, 20000));
        QCOMPARE(item(QStringLiteral("authorField"))->property("text").toString(),
                 QStringLiteral("Ada"));
        openRecentStudy();
        if (QTest::currentTestFailed())
            return;
        picture(QStringLiteral("journey-11-restarted.png"));
        secondProject();
    });
}

void JourneyTest::firstRun()
{
    // The folders are emptied only when the test's own are named: never the current folder or
    // the user's home.
    const QString folder = qEnvironmentVariable("TESSARO_JOURNEY_DIR");
    const QString home = qEnvironmentVariable("TESSARO_JOURNEY_HOME");
    QVERIFY2(QDir::isAbsolutePath(folder) && QDir::isAbsolutePath(home),
             "TESSARO_JOURNEY_DIR and TESSARO_JOURNEY_HOME name the scratch folders");
    QCOMPARE(QDir(QDir::homePath()).absolutePath(), QDir(home).absolutePath());
    QDir(folder).removeRecursively();
    QDir(home).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(home));
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    runApplication(
        [this] {
            signInAndCreate();
            if (QTest::currentTestFailed())
                return;
            importSources();
            if (QTest::currentTestFailed())
                return;
            addMotifs();
            const std::function<void(JourneyTest *)> later[]
                = {&JourneyTest::codePassage, &JourneyTest::addMemo, &JourneyTest::search,
                   &JourneyTest::undoAndRedo, &JourneyTest::query,   &JourneyTest::exportCsv,
                   &JourneyTest::reopen};
            for (const auto &step : later) {
                if (QTest::currentTestFailed())
                    return;
                step(this);
            }
        },
        true);
}

int main(int argc, char **argv)
{
    JourneyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journey.moc"
