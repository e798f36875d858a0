#include "tpjfile.h"
#include "urlrecorder.h"

#include "support/appharness.h"
#include "support/boxanswerer.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <functional>

namespace {

// The scratch folder of the journey: its project files and the files it imports.
QString scratch(const QString &name)
{
    return QDir(scratchFolder("TESSARO_JOURNEY_DIR")).filePath(name);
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

} // namespace

// A researcher's first study in the real application, driven only by mouse and key events on
// what the window shows: signing in locally, a new project, two imported sources, motifs, a
// coding, a memo, a search, undo and redo, a query, an export, closing and reopening, a restart
// and a second project. A picture is saved after every step.
class JourneyTest : public AppHarness
{
    Q_OBJECT

public:
    JourneyTest() { setTimeLimit(240000); }

private slots:
    void firstRun();
    void restart();

private:
    QQuickItem *circle(int motifId);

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

    int m_trust = -1;
    int m_child = -1;
    int m_firstSource = -1;
    int m_coding = -1;
    int m_memo = -1;
};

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
    QCOMPARE(window()->title(), QStringLiteral("Tessaro 2.5.3 - ") + projectPath());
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
                     return !itemsWhere(window()->contentItem(), [&](QQuickItem *item) {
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
        QTest::mouseMove(window(), at);
        QTest::mouseClick(window(), Qt::RightButton, Qt::NoModifier, at);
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
            return itemsWhere(window()->contentItem(),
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
        QTest::mouseMove(window(), QPoint(5, window()->height() - 5));
        QTest::qWait(300);
        QQuickItem *third = circle(m_child);
        QVERIFY(third);
        const QPoint from = restingCentre(third);
        const QPoint to = restingCentre(circle(m_trust));
        QTest::mouseMove(window(), from + QPoint(3, 0));
        QTest::qWait(100);
        QTest::mouseMove(window(), from);
        QTest::qWait(400);
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 20; ++step) {
            QTest::mouseMove(window(), from + (to - from) * step / 20);
            QTest::qWait(20);
        }
        QTest::qWait(200);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
        if (waitFor([&] { return TPJFile::instance()->motif(m_child).parentMotifId() == m_trust; },
                    3000))
            break;
    }
    QCOMPARE(TPJFile::instance()->motif(m_child).parentMotifId(), m_trust);
    QTest::mouseMove(window(), QPoint(5, window()->height() - 5));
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
    QTest::mouseMove(window(), from);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(window(), from + (to - from) * step / 10);
        QTest::qWait(10);
    }
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(waitFor([&] { return text->property("selectedText").toString() == g_passage; }));
}

void JourneyTest::dragSelectionTo(const QPoint &to)
{
    const QRect inside = positionRect(passageStart() + 6);
    const QPoint from(inside.x() + 2, inside.center().y());
    QTest::mouseMove(window(), from);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 20; ++step) {
        QTest::mouseMove(window(), from + (to - from) * step / 20);
        QTest::qWait(20);
    }
    QTest::qWait(200);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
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
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, after.center());
    QVERIFY(waitFor([&] {
        return item(QStringLiteral("answerText"))->property("selectedText").toString().isEmpty();
    }));
    // Trust's circle counts it; the words are painted in Trust's colour, and no others.
    QVERIFY(waitFor(
        [&] { return circle(m_trust)->property("codingText").toString() == QLatin1String("1"); }));
    QTest::mouseMove(window(), QPoint(5, window()->height() - 5));
    QTest::qWait(300);
    const QImage shown = window()->grabWindow();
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
        QTest::keyClick(window(), character);
    // The note is kept when it loses the focus: a click into the text. The note shows what was
    // typed, and still does once the saved memo has come back and given it the focus again.
    const QRect after = positionRect(g_firstText.size() - 2);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, after.center());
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
    const auto toggles = itemsWhere(window()->contentItem(), [](QQuickItem *item) {
        return item->property("tooltip").toString() == QLatin1String("Toggle Search Panel");
    });
    QVERIFY(!toggles.isEmpty());
    clickItem(toggles.first());
    QVERIFY(waitFor(
        [&] { return evaluate(QStringLiteral("CentralManager.showSearchPanel")).toBool(); }));
    typeInto(QStringLiteral("searchField"), QStringLiteral("neighbours grew slowly"));
    QTest::keyClick(window(), Qt::Key_Return);
    QVERIFY(waitFor([&] {
        QQuickItem *count = item(QStringLiteral("resultsCount"));
        return count && count->property("text").toString() == QLatin1String("1");
    }));
    // The result's item fades in once it is built: wait until its question row shows fully.
    QVERIFY(waitFor([&] {
        const auto rows = itemsWhere(window()->contentItem(), [](QQuickItem *item) {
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
    QTest::mouseMove(window(), QPoint(5, window()->height() - 5));
    QTest::qWait(300);
    QImage shown = window()->grabWindow();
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
    QTest::mouseMove(window(), QPoint(5, window()->height() - 5));
    QTest::qWait(300);
    // The memo's note has the focus again and shows its range over the passage: the coding
    // shows in the codings column beside it.
    shown = window()->grabWindow();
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
    QTest::mouseMove(window(), centre);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre);
    QQuickWindow *popup = nullptr;
    const bool opened = waitFor([&] {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *candidate : windows) {
            auto *quick = qobject_cast<QQuickWindow *>(candidate);
            if (quick && quick != window() && quick->isExposed()
                && (quick->flags() & Qt::WindowType_Mask) == Qt::Popup) {
                popup = quick;
                return true;
            }
        }
        return false;
    });
    if (!opened)
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY2(opened, qPrintable(box));
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier,
                        popup->mapFromGlobal(window()->mapToGlobal(centre)));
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
        [&] { return window()->title() == QStringLiteral("Tessaro 2.5.3 - ") + projectPath(); },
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
    QVERIFY(waitFor([&] { return window()->title() == QStringLiteral("Tessaro 2.5.3 - ") + second; },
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
    const QString home = scratchFolder("TESSARO_JOURNEY_HOME");
    QCOMPARE(QDir(QDir::homePath()).absolutePath(), QDir(home).absolutePath());
    QVERIFY(QFile::exists(projectPath()));
    runApplication([this](QQuickWindow *) {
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
    // The home is emptied as well: only when it is the one that the application sees.
    const QString home = scratchFolder("TESSARO_JOURNEY_HOME");
    QCOMPARE(QDir(QDir::homePath()).absolutePath(), QDir(home).absolutePath());
    freshScratchFolder("TESSARO_JOURNEY_DIR");
    freshScratchFolder("TESSARO_JOURNEY_HOME");
    userSettings().clear();
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    runApplication(
        [this](QQuickWindow *) {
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
        {}, Ending::Terminate);
}

int main(int argc, char **argv)
{
    JourneyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journey.moc"
