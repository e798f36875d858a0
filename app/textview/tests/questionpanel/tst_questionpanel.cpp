// The question panel beside the motif canvas on the shared Xvfb, driven by real mouse and key
// events, with the real undo manager on the real local service: coding by dragging a selection
// onto a circle and by a motif's shortcut key, the 800 ms release rule, the question bar, the
// context menu of an answer, the codings bar and reading positions. Saves questionpanel-*.png.

#include "apphelper.h"
#include "commandfixture.h"
#include "highlightsmodel.h"
#include "memosmodel.h"
#include "modelinstantiator.h"
#include "motifshortcutkeymodel.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "tessarotextedit.h"
#include "undomanager.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QtTest>

namespace {

// The source that most of the work is done on; tests that need a second one use source 2.
constexpr int SourceNo = 1;

// The middle of the item in scene coordinates, which in a QQuickView are the window coordinates
// that QTest's mouse functions expect. An item of 40 by 20 at (100, 50) gives (120, 60).
QPoint centre(QQuickItem *target)
{
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

} // namespace

// One project, one window and one undo manager serve all the test functions, which Qt Test runs in
// the order of their declaration. The undo stack is cleared before each, so its count tells the
// steps of the running test alone. Stored data carries over: a test that codes undoes its step,
// codingsBar leaves the codings it stored, and freeFlowProjectWithOneQuestion stands last because
// it opens another project.
class QuestionPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void dragCodesOneStep();
    void excerptCodesWithItsOffset();
    void releaseRuleAndPressOutside();
    void dropBesideCirclesCodesNothing();
    void shortcutKeyCodes_data();
    void shortcutKeyCodes();
    void questionBar();
    void contextMenuOffersTheEditor();
    void codingsBar();
    void readingPositions();
    void emptyPanel();
    void quotesGatherTheirSelections();
    void webAnswerAndPlaceholder();
    void freeFlowProjectWithOneQuestion();

private:
    QQuickItem *panel() const { return property("panel"); }
    // Reads an item from a property of the QML root object, and gives null if the property holds
    // no item. Inside this class the name hides QObject::property, so calls on other objects go
    // through their pointers.
    QQuickItem *property(const char *name) const
    {
        return m_view->rootObject()->property(name).value<QQuickItem *>();
    }
    void setCentral(const char *name, const QVariant &value);
    QVariant central(const char *name);
    // The loaded answer block at that index of the panel, and its text item.
    QQuickItem *block(int index);
    TessaroTextEdit *text(QQuickItem *block) const;
    // The window point of the text position (its left edge, in the middle of its line).
    QPoint at(TessaroTextEdit *text, int position) const;
    QPoint circleCentre(int motifId);
    // Selects [from, to) of the text by a real mouse drag.
    void selectByMouse(TessaroTextEdit *text, int from, int to);
    // Presses on the selection, waits, moves in steps to the point and releases there.
    void dragSelectionTo(TessaroTextEdit *text, int pressAt, const QPoint &to, int waitMs = 850);
    void showSource(int sourceId);
    void saveScreenshot(const QString &name);

    // QTemporaryDir deletes the folder with the project files when the test object is destroyed,
    // which is after cleanupTestCase has closed the project.
    QTemporaryDir m_dir;
    UndoManager *m_undo = nullptr;
    AppHelper *m_appHelper = nullptr;
    // Lent to the QML host by address, so it has to outlive m_view, which cleanupTestCase deletes.
    ModelInstantiator m_instantiator;
    QQuickView *m_view = nullptr;
    // Read from the loaded panel in initTestCase, in the order in which the panel shows the
    // questions, so that no test assumes an id.
    int m_firstQuestion = -1;
    int m_secondQuestion = -1;
};

void QuestionPanelTest::initTestCase()
{
    // QSettings and QStandardPaths derive their default locations from these two names, so they
    // are set before anything else runs and keep the test apart from a real user's data.
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_questionpanel"));
    registerQmlTypes();
    registerModelMetaTypes();
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    // The codings that the tests make are expected under this author, as in "[5,12) ann", while
    // those stored directly in codingsBar carry "bob". The host gets the same name below as
    // currentAuthor.
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    QVERIFY(openFreshProject(m_dir, QStringLiteral("panel.tpj"), 2, 2, true));
    // Fixed places for the three motifs, so that their circles lie apart and a drop hits the one
    // that is meant. Ids start at 1 and the list at 0: motif 2 goes to (450, 300).
    const QList<QPoint> places{{150, 150}, {450, 300}, {200, 420}};
    for (int id = 1; id <= 3; ++id) {
        Motif motif = session->motif(id);
        motif.setX(places.at(id - 1).x());
        motif.setY(places.at(id - 1).y());
        motif.setParentMotifId(-1);
        // Saved straight through the session, before the undo manager exists, so the layout is no
        // step that a test could undo.
        session->saveMotif(motif);
    }
    settle();
    m_undo = new UndoManager(session, this);
    m_appHelper = new AppHelper(m_undo, session, this);
    // The map gives the names under which the QML side finds these objects.
    m_view = showQmlHost(QStringLiteral(QUESTION_PANEL_HOST),
                         {{"tpjFile", session},
                          {"appHelper", m_appHelper},
                          {"undoManager", m_undo},
                          {"instantiator", &m_instantiator},
                          {"idManager", IdManager::instance()}});
    QVERIFY(m_view);
    setCentral("currentAuthor", QStringLiteral("ann"));
    showSource(SourceNo);
    // The tests address block(0) and block(1), so the project has to show exactly two answers for
    // this source.
    QCOMPARE(panel()->property("answerCount").toInt(), 2);
    m_firstQuestion = text(block(0))->questionId();
    m_secondQuestion = text(block(1))->questionId();
    QVERIFY(m_firstQuestion > 0 && m_secondQuestion > 0 && m_firstQuestion != m_secondQuestion);
}

void QuestionPanelTest::cleanupTestCase()
{
    // The window goes first, because its QML was handed the session and the objects around it and
    // should not live on over a closed project.
    delete m_view;
    TPJFile::instance()->closeAndReset();
}

void QuestionPanelTest::init()
{
    // Tests that switch to read-only do not all switch back; this does it for them.
    setCentral("canMutate", true);
    m_undo->clearStack();
    // Qt joins two presses that follow within this interval into a double click. Waiting it out,
    // with 50 ms to spare, keeps the first press of a test from pairing with the last one of the
    // test before, which would select a word instead of starting a drag.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
}

void QuestionPanelTest::setCentral(const char *name, const QVariant &value)
{
    // A QML function takes its untyped parameters as QVariant, so the name and the value are both
    // passed as one. With other argument types invokeMethod would find no match and return false.
    QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "setCentral",
                                      Q_ARG(QVariant, QString::fromLatin1(name)),
                                      Q_ARG(QVariant, value)));
}

// Reads a value back through the host's function of the same name. If the call fails, the result
// is an invalid QVariant.
QVariant QuestionPanelTest::central(const char *name)
{
    QVariant value;
    QMetaObject::invokeMethod(m_view->rootObject(), "central", Q_RETURN_ARG(QVariant, value),
                              Q_ARG(QVariant, QString::fromLatin1(name)));
    return value;
}

// Asks the panel again and again, for up to five seconds, until the block exists and its length is
// above zero. After a timeout it gives whatever the last look found, which may be null. An empty
// answer never reaches a length above zero, so webAnswerAndPlaceholder asks the panel directly for
// such a block.
QQuickItem *QuestionPanelTest::block(int index)
{
    QQuickItem *found = nullptr;
    const auto lookUp = [&] {
        QVariant item;
        QMetaObject::invokeMethod(panel(), "block", Q_RETURN_ARG(QVariant, item),
                                  Q_ARG(QVariant, index));
        found = item.value<QQuickItem *>();
        return found && found->property("length").toInt() > 0;
    };
    if (!QTest::qWaitFor(lookUp, 5000))
        return found;
    return found;
}

// Null if there is no block or if its mainTextArea is not a TessaroTextEdit.
TessaroTextEdit *QuestionPanelTest::text(QQuickItem *block) const
{
    return block ? block->property("mainTextArea").value<TessaroTextEdit *>() : nullptr;
}

// One pixel to the right of the position's left edge, so that a press there resolves to this
// position. A rectangle at (40, 20) with height 16 gives (41, 28) in the item, which is then
// mapped to the window. Nothing is scrolled here, so the line must already be in view.
QPoint QuestionPanelTest::at(TessaroTextEdit *text, int position) const
{
    const QRectF rect = text->positionToRectangle(position);
    return text->mapToScene(QPointF(rect.x() + 1, rect.y() + rect.height() / 2)).toPoint();
}

// The host's function computes the point, since a motif's stored x and y are places on the canvas
// and not in the window.
QPoint QuestionPanelTest::circleCentre(int motifId)
{
    QVariant point;
    QMetaObject::invokeMethod(m_view->rootObject(), "circleCentre", Q_RETURN_ARG(QVariant, point),
                              Q_ARG(QVariant, motifId));
    return point.toPointF().toPoint();
}

// Moves in five equal steps instead of one jump, so that the text item sees a drag. The integers
// from and to are text positions: 5 and 12 select the seven characters [5, 12).
void QuestionPanelTest::selectByMouse(TessaroTextEdit *text, int from, int to)
{
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, at(text, from));
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(m_view, at(text, from) + (at(text, to) - at(text, from)) * i / 5);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, at(text, to));
}

// The wait is split around the movement: the default of 850 ms gives 425 ms before and 425 ms
// after it, so the button is held for longer than the 800 ms of the release rule. The point
// pressed has to lie inside the current selection, otherwise the press starts a new one.
void QuestionPanelTest::dragSelectionTo(TessaroTextEdit *text, int pressAt, const QPoint &to,
                                        int waitMs)
{
    const QPoint from = at(text, pressAt);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::qWait(waitMs / 2);
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(m_view, from + (to - from) * i / 20);
    QTest::qWait(waitMs / 2);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, to);
}

// Switches the panel to a source and returns once its blocks are loaded and the first text belongs
// to that source. Checking the text's own sourceId matters, because the blocks of the source
// before may still be there just after the switch. The first answer must not be empty, as block(0)
// waits for text.
void QuestionPanelTest::showSource(int sourceId)
{
    setCentral("currentSourceId", sourceId);
    QTRY_VERIFY(panel()->property("allLoaded").toBool());
    QTRY_VERIFY(block(0) && text(block(0))->sourceId() == sourceId);
}

// Does nothing unless TESSARO_SCREENSHOT_DIR names a folder, so an ordinary run writes no
// pictures. The folder is created if needed.
void QuestionPanelTest::saveScreenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(m_view->grabWindow().save(QDir(folder).filePath(name)));
}

// Codes [5, 12) of the second answer with motif 1 by a drag spelled out step by step, so that the
// search panel and the drag item can be checked on the way. It then takes the one step back,
// forward and back again, comparing the whole stored state each time, and leaves the project as it
// found it.
void QuestionPanelTest::dragCodesOneStep()
{
    TessaroTextEdit *second = text(block(1));
    QVERIFY(second);
    // The highlights model fills some time after the text, so its state is awaited rather than
    // read once.
    QTRY_VERIFY(second->highlights()->rowCount() == 0);
    const QStringList before = storedState();

    selectByMouse(second, 5, 12);
    QCOMPARE(second->selectionStart(), 5);
    QCOMPARE(second->selectionEnd(), 12);
    const QPoint target = circleCentre(1);
    QVERIFY(target.x() >= 0);
    QQuickItem *dragItem = property("dragItem");
    // A picture while the drag item is over the circle.
    // An open search panel folds for the drag and opens again after it.
    setCentral("showSearchPanel", true);
    setCentral("searchPanelMinimized", false);
    const QPoint from = at(second, 8);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, from);
    // Checked straight after the press and before any movement: the press on the selection alone
    // folds the panel.
    QVERIFY(central("searchPanelMinimized").toBool());
    QTest::qWait(400);
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(m_view, from + (target - from) * i / 20);
    QTRY_COMPARE(dragItem->opacity(), 1.0);
    // Together with the 400 ms after the press this makes 850 ms, so the release counts as a slow
    // one and the selection survives it.
    QTest::qWait(450);
    saveScreenshot(QStringLiteral("questionpanel-drag.png"));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, target);
    QTRY_COMPARE(dragItem->opacity(), 0.0); // it fades out over 200 ms
    QVERIFY(!central("searchPanelMinimized").toBool());
    setCentral("showSearchPanel", false);
    QTRY_COMPARE(m_undo->count(), 1);
    settle();
    QCOMPARE(codingRanges(1, SourceNo, m_secondQuestion), QStringList{QStringLiteral("[5,12) ann")});
    // The slow release kept the selection; the pushed coding is listed in the bar and painted.
    QCOMPARE(second->selectionEnd() - second->selectionStart(), 7);
    QTRY_COMPARE(second->highlights()->rowCount(), 1);
    // The selection colour would cover the coding's paint in the picture taken below.
    second->deselect();
    const QColor motifColour = TPJFile::instance()->motif(1).color();
    // QTRY_VERIFY evaluates the lambda anew on each try, so every try grabs a new picture. The
    // pixel lies four pixels right of the left edge of position 8, inside [5, 12). Only the hue
    // and a minimum of saturation are compared, as the coding need not be painted in the motif's
    // exact shade: for a motif of hue 200, hues from 176 to 224 pass.
    QTRY_VERIFY([&] {
        const QImage picture = m_view->grabWindow();
        const QColor painted = picture.pixelColor(at(second, 8) + QPoint(3, 0));
        return qAbs(painted.hue() - motifColour.hue()) < 25 && painted.saturation() > 40;
    }());

    const QStringList coded = storedState();
    VERIFY_PROJECT_INVARIANT();
    m_undo->undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), before);
    QTRY_COMPARE(second->highlights()->rowCount(), 0);
    m_undo->redo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), coded);
    m_undo->undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), before);
}

// Shows the first answer from character 100 on in a separate text item and codes in it. Codings
// count from the start of the whole answer, so the selection [5, 12) of the window has to be
// stored as [105, 112).
void QuestionPanelTest::excerptCodesWithItsOffset()
{
    QQuickItem *excerpt = property("excerpt");
    QuestionAnswer answer;
    for (const QuestionAnswer &row : TPJFile::instance()->dataHelper().findAll<QuestionAnswer>()) {
        if (row.sourceId() == SourceNo && row.questionId() == m_firstQuestion)
            answer = row;
    }
    // A default answer stays in place if no row matches, and its id would not be above zero.
    QVERIFY(answer.getId() > 0);
    const QuestionAnswer window(answer, 100, answer.length());
    excerpt->setProperty("offset", 100);
    excerpt->setProperty("answer", window.answer());
    excerpt->setProperty("sourceId", SourceNo);
    excerpt->setProperty("questionId", m_firstQuestion);
    TessaroTextEdit *shown = text(excerpt);
    // Waits until the window's text is really shown; selecting earlier would use positions of
    // another text.
    QTRY_COMPARE(shown->length(), answer.length() - 100);

    selectByMouse(shown, 5, 12);
    QCOMPARE(shown->selectedText().size(), 7);
    dragSelectionTo(shown, 8, circleCentre(2));
    QTRY_COMPARE(m_undo->count(), 1);
    settle();
    QCOMPARE(codingRanges(2, SourceNo, m_firstQuestion),
             QStringList{QStringLiteral("[105,112) ann")});
    VERIFY_PROJECT_INVARIANT();
    m_undo->undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    shown->deselect();
}

// Tries the release rule on either side of its 800 ms: a press of 100 ms on the selection clears
// it, one of 900 ms keeps it. The pauses between the presses exceed the double click interval, so
// that each press is judged on its own.
void QuestionPanelTest::releaseRuleAndPressOutside()
{
    TessaroTextEdit *first = text(block(0));
    selectByMouse(first, 20, 30);
    QCOMPARE(first->selectionStart(), 20);
    // A quick click on the selection clears it and codes nothing.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, at(first, 25));
    QTest::qWait(100);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, at(first, 25));
    QCOMPARE(first->selectedText(), QString());
    // A slow one keeps it.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    selectByMouse(first, 20, 30);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, at(first, 25));
    QTest::qWait(900);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, at(first, 25));
    QCOMPARE(first->selectionStart(), 20);
    QCOMPARE(first->selectionEnd(), 30);
    // A press outside the selection starts a new one.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    selectByMouse(first, 40, 50);
    QCOMPARE(first->selectionStart(), 40);
    QCOMPARE(first->selectionEnd(), 50);
    QCOMPARE(m_undo->count(), 0);
    first->deselect();
}

// The same gesture that codes in dragCodesOneStep must leave the undo stack and the stored state
// alone, first when the drop misses the circles and then when the project is read-only. The second
// part aims at motif 1's circle, so that only canMutate can be what prevents the coding.
void QuestionPanelTest::dropBesideCirclesCodesNothing()
{
    TessaroTextEdit *first = text(block(0));
    selectByMouse(first, 5, 12);
    const QStringList before = storedState();
    // Empty canvas, far from every circle.
    dragSelectionTo(first, 8, QPoint(650, 60));
    // Gives a wrongly made coding time to appear, since there is no change to wait for when
    // nothing should happen.
    QTest::qWait(200);
    settle();
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE(storedState(), before);

    // Read-only, a press on the selection starts no drag: the canvas would refuse the text.
    setCentral("canMutate", false);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    selectByMouse(first, 5, 12);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QQuickItem *dragItem = property("dragItem");
    const QPoint from = at(first, 8);
    const QPoint to = circleCentre(1);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, from);
    QTRY_COMPARE(dragItem->opacity(), 0.0); // it fades out over 200 ms
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(m_view, from + (to - from) * i / 10);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, to);
    settle();
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE(storedState(), before);
    first->deselect();
}

// The column coded serves twice: it lists the ranges expected for motif 3, and its size is the
// expected number of undo steps, 1 for the plain bound key and 0 for the other rows.
void QuestionPanelTest::shortcutKeyCodes_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("canMutate");
    QTest::addColumn<QStringList>("coded");
    QTest::addRow("bound key") << Qt::KeyboardModifiers() << true << true
                               << QStringList{QStringLiteral("[5,12) ann")};
    QTest::addRow("with Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << true
                                << QStringList();
    QTest::addRow("unbound key") << Qt::KeyboardModifiers() << false << true << QStringList();
    QTest::addRow("read-only") << Qt::KeyboardModifiers() << true << false << QStringList();
}

void QuestionPanelTest::shortcutKeyCodes()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, bound);
    QFETCH(bool, canMutate);
    QFETCH(QStringList, coded);
    MotifShortcutKeyModel *keys = TPJFile::instance()->getMotifShortcutKeyModel();
    // The binding is made by the first row that needs it and then stays for the others. Making it
    // is an undo step of its own, so the stack is cleared again before the coding is counted.
    if (keys->findItemWithId(QStringLiteral("A")).motifId() != 3) {
        m_undo->setMotifShortcut(QStringLiteral("A"), 3);
        settle();
        m_undo->clearStack();
    }
    QTRY_COMPARE(keys->findItemWithId(QStringLiteral("A")).motifId(), 3);
    char key = 'a';
    if (!bound) {
        // Looks for a free letter from z downwards: if Z and Y are taken, it settles on x. The
        // letter a ends the search, as it is bound to motif 3. The model's ids are capitals, while
        // the key is sent in lower case, because a capital would stand for Shift.
        for (key = 'z'; key > 'a' && keys->findItemWithId(QString(QChar(key).toUpper())).isValid();
             --key) {
        }
        QVERIFY(key > 'a');
    }
    TessaroTextEdit *second = text(block(1));
    selectByMouse(second, 5, 12);
    // Key events go to the item with the focus, so the key is not sent before the text has it.
    QTRY_VERIFY(second->hasActiveFocus());
    // Switched only after the selection is made, so that the read-only row differs from the first
    // one in nothing but the key's effect.
    setCentral("canMutate", canMutate);
    QTest::keyClick(m_view, key, modifiers);
    settle();
    QCOMPARE(codingRanges(3, SourceNo, m_secondQuestion), coded);
    QCOMPARE(m_undo->count(), coded.size());
    if (!coded.isEmpty()) {
        VERIFY_PROJECT_INVARIANT();
        m_undo->undo();
        settle();
    }
    second->deselect();
}

// Goes to the second question and back with the bar's two buttons, checking both which of them are
// enabled and where the view lands.
void QuestionPanelTest::questionBar()
{
    QQuickItem *bar = panel()->property("questionBar").value<QQuickItem *>();
    QQuickItem *previous = bar->findChild<QQuickItem *>(QStringLiteral("previousQuestion"));
    QQuickItem *next = bar->findChild<QQuickItem *>(QStringLiteral("nextQuestion"));
    QVERIFY(previous && next);
    // Two questions: the bar shows, "previous" is disabled on the first.
    QTRY_VERIFY(bar->mapToScene(QPointF(0, 0)).y() >= 0);
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(next));
    QTRY_VERIFY(previous->isEnabled());
    QVERIFY(!next->isEnabled());
    QQuickItem *flick = panel()->property("flickable").value<QQuickItem *>();
    // The furthest that the view can scroll. A last block shorter than the view cannot reach the
    // top: with content of 900, a view of 700 and the block at 500, the view stops at 200. Content
    // lower than the view gives 0.
    const qreal end = qMax<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
    const qreal second = block(1)->parentItem()->y();
    QTRY_COMPARE(flick->property("contentY").toReal(), qMin(second, end));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(previous));
    QTRY_COMPARE(flick->property("contentY").toReal(), 0.0);
}

// The menu's entry must pass on where the click fell: a right click at character 33 asks for the
// editor with the cursor at 33 and the id of that block's answer.
void QuestionPanelTest::contextMenuOffersTheEditor()
{
    TessaroTextEdit *first = text(block(0));
    QObject *menu = panel()->property("editMenu").value<QObject *>();
    QQuickItem *entry = menu->findChild<QQuickItem *>(QStringLiteral("editAnswer"));
    QVERIFY(entry);
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, at(first, 33));
    QTRY_VERIFY(menu->property("opened").toBool());
    QCOMPARE(entry->property("text").toString(), QStringLiteral("Edit Answer"));
    QVERIFY(entry->isEnabled());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(entry));
    const QVariantMap shown = central("showAnswerEditor").toMap();
    QCOMPARE(shown.value(QStringLiteral("cursor")).toInt(), 33);
    QCOMPARE(shown.value(QStringLiteral("answerId")).toInt(),
             block(0)->parentItem()->property("answerId").toInt());
    // Emptied again, so that the check of the read-only case below starts from no request.
    setCentral("showAnswerEditor", QVariant());
    // Read-only: the entry is disabled.
    setCentral("canMutate", false);
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, at(first, 10));
    QTRY_VERIFY(menu->property("opened").toBool());
    QVERIFY(!entry->isEnabled());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(entry));
    QVERIFY(central("showAnswerEditor").isNull());
    // A click on the disabled entry does not choose it, so the menu is closed by hand.
    QMetaObject::invokeMethod(menu, "close");
}

// Works on codings and a memo written straight to storage, so the undo stack stays empty until the
// bar's own command. The tests after this one find these codings in the project.
void QuestionPanelTest::codingsBar()
{
    // The two codings of the first answer overlap in [30, 60), so the bar needs two columns to
    // show them side by side. The third belongs to the other question and must not be counted in
    // the first answer's two rows.
    storeCodings({coding(1, SourceNo, m_firstQuestion, 10, 60, "bob"),
                  coding(2, SourceNo, m_firstQuestion, 30, 90, "bob"),
                  coding(3, SourceNo, m_secondQuestion, 20, 45, "bob")});
    Motif untitled = TPJFile::instance()->motif(2);
    // Motif 2 loses its title so that the tooltip has to fall back on "Untitled".
    untitled.setTitle(QString());
    TPJFile::instance()->saveMotif(untitled);
    // A memo beside them, its column open.
    storeMemo(memo(SourceNo, m_firstQuestion, 40, 70, QStringLiteral("A note on the first answer")));
    setCentral("showMemosPanel", true);
    settle();
    TessaroTextEdit *first = text(block(0));
    QTRY_COMPARE(first->highlights()->rowCount(), 2);
    QTRY_COMPARE(first->memos()->rowCount(), 1);
    QQuickItem *bar = block(0)->property("highlightsBar").value<QQuickItem *>();
    QTRY_COMPARE(bar->property("columns").toInt(), 2);
    QObject *strips = bar->property("strips").value<QObject *>();
    QTRY_COMPARE(strips->property("count").toInt(), 2);
    QQuickItem *one = nullptr;
    QQuickItem *two = nullptr;
    QMetaObject::invokeMethod(strips, "itemAt", Q_RETURN_ARG(QQuickItem *, one), Q_ARG(int, 0));
    QMetaObject::invokeMethod(strips, "itemAt", Q_RETURN_ARG(QQuickItem *, two), Q_ARG(int, 1));
    QVERIFY(one && two);
    QVERIFY(one->x() != two->x());
    // Lets the display come to rest before the picture is taken.
    QTest::qWait(300);
    saveScreenshot(QStringLiteral("questionpanel-coded.png"));

    // Hovering a strip makes its coding current and names its motif.
    QQuickItem *tip = block(0)->property("toolTip").value<QQuickItem *>();
    const int secondId = two->property("highlightId").toInt();
    // Near the strip's lower end, three pixels above its edge. The pointer comes from five pixels
    // higher, so that the strip sees a movement.
    const QPoint overTwo = two->mapToScene(QPointF(two->width() / 2, two->height() - 3)).toPoint();
    QTest::mouseMove(m_view, overTwo - QPoint(0, 5));
    QTest::mouseMove(m_view, overTwo);
    QTRY_COMPARE(bar->property("hoveredHighlight").toInt(), secondId);
    QCOMPARE(first->currentHighlight(), secondId);
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->property("motifTitle").toString(), QStringLiteral("Untitled"));
    QTest::qWait(500);
    saveScreenshot(QStringLiteral("questionpanel-tooltip.png"));
    // Far away from the bar, so that the hover ends and the current highlight is given up.
    QTest::mouseMove(m_view, QPoint(5, 700));
    QTRY_COMPARE(bar->property("hoveredHighlight").toInt(), -1);
    QTRY_VERIFY(!tip->isVisible());

    // A current memo's range is selected.
    setCentral("currentMemoId", -1);
    setCentral("currentMemoId", first->memos()->get(0).memoId());
    QCOMPARE(first->selectionStart(), 40);
    QCOMPARE(first->selectionEnd(), 70);
    setCentral("currentMemoId", -1);
    first->deselect();
    setCentral("showMemosPanel", false);

    // "Remove Highlight" removes the clicked strip's coding, as one step.
    const QStringList before = storedState();
    // Worked out again instead of reusing overTwo, because closing the memo column may have moved
    // the strip.
    const QPoint onTwo = two->mapToScene(QPointF(two->width() / 2, two->height() - 3)).toPoint();
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, onTwo);
    QQuickItem *entry = bar->findChild<QQuickItem *>(QStringLiteral("removeHighlight"));
    QVERIFY(entry);
    QTRY_VERIFY(entry->isVisible());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(entry));
    QTRY_COMPARE(m_undo->count(), 1);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(codingRanges(2, SourceNo, m_firstQuestion), QStringList());
    QTRY_COMPARE(first->highlights()->rowCount(), 1);
    m_undo->undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), before);
    QTRY_COMPARE(first->highlights()->rowCount(), 2);
}

// Covers three ways in which the view keeps or finds its place: returning to a source, paging with
// the keys, and resizing the panel. The two sizes it changes are put back at the end for the tests
// that follow.
void QuestionPanelTest::readingPositions()
{
    QQuickItem *flick = panel()->property("flickable").value<QQuickItem *>();
    // A low panel, so that the second block can reach the top of the view.
    m_view->rootObject()->setProperty("panelHeight", 300);
    QTRY_COMPARE(flick->height(),
                 300.0 - panel()->property("questionBar").value<QQuickItem *>()->height());
    // Source 1 left at block 1 (the second), character 130, past the text's first line: a
    // position on the first line is kept as the block's top, with its question.
    TessaroTextEdit *second = text(block(1));
    QVERIFY(second->positionToRectangle(130).y() > 0);
    QVERIFY(QMetaObject::invokeMethod(panel(), "scrollToPosition", Q_ARG(QVariant, 1),
                                      Q_ARG(QVariant, 130)));
    QTest::qWait(400);
    const qreal left = flick->property("contentY").toReal();
    QVERIFY(left > block(1)->parentItem()->y());
    QVariant top;
    QMetaObject::invokeMethod(panel(), "getTopPosition", Q_RETURN_ARG(QVariant, top));
    QCOMPARE(top.toList().value(0).toInt(), 1);
    const int kept = top.toList().value(1).toInt();
    // The reported character need not be 130 itself. What counts is that it stands on the same
    // line, so the heights of the two positions are compared.
    QCOMPARE(second->positionToRectangle(kept).y(), second->positionToRectangle(130).y());
    showSource(2);
    QTest::qWait(400);
    QCOMPARE(flick->property("contentY").toReal(), 0.0);
    showSource(SourceNo);
    QTRY_COMPARE(flick->property("contentY").toReal(), left);

    // Page Down goes a view's height while more than two remain below, else to the end; Page Up
    // goes back a view's height.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at(second, 131));
    QTRY_VERIFY(second->hasActiveFocus());
    // Worked example with content of 1000 and a view of 260, so end is 740: from 100 the rest is
    // 900, more than 520, and the view goes to 360; there the rest is 640 and it goes to 620;
    // there it is 380 and the view goes to the end, 740. Page Up then leads to 480.
    const qreal view = flick->height();
    const qreal end = flick->property("contentHeight").toReal() - view;
    qreal expected = flick->property("contentY").toReal();
    for (int press = 0; press < 3; ++press) {
        expected = end + view - expected > 2 * view ? expected + view : end;
        QTest::keyClick(m_view, Qt::Key_PageDown);
        QTRY_COMPARE(flick->property("contentY").toReal(), expected);
    }
    QTest::keyClick(m_view, Qt::Key_PageUp);
    QTRY_COMPARE(flick->property("contentY").toReal(), qMax<qreal>(0, end - view));

    // A resize keeps the text at the top of the view there.
    QVERIFY(QMetaObject::invokeMethod(panel(), "scrollToPosition", Q_ARG(QVariant, 1),
                                      Q_ARG(QVariant, 130)));
    QTest::qWait(400);
    QMetaObject::invokeMethod(panel(), "getTopPosition", Q_RETURN_ARG(QVariant, top));
    // The character is remembered and not contentY, because a narrower block wraps its lines
    // elsewhere and the same text ends up at another height.
    const int atTop = top.toList().value(1).toInt();
    const int width = m_view->rootObject()->property("panelWidth").toInt();
    const qreal blockWidth = block(1)->width();
    panel()->setProperty("resizing", true);
    m_view->rootObject()->setProperty("panelWidth", width - 150);
    QTest::qWait(100);
    // Blocks keep their width while the resize lasts, and take the new one after it.
    QCOMPARE(block(1)->width(), blockWidth);
    panel()->setProperty("resizing", false);
    QTRY_COMPARE(block(1)->width(), blockWidth - 150);
    // The position's place in the scrolled content: the y of the block's parent item plus the
    // height of the character's line within the block.
    const auto placeOf = [&](int position) {
        QVariant y;
        QMetaObject::invokeMethod(block(1), "getYForPosition", Q_RETURN_ARG(QVariant, y),
                                  Q_ARG(QVariant, position));
        return block(1)->parentItem()->y() + y.toReal();
    };
    QTRY_COMPARE(flick->property("contentY").toReal(), placeOf(atTop));
    // Restores the width, and makes the panel as high as the window again.
    m_view->rootObject()->setProperty("panelWidth", width);
    m_view->rootObject()->setProperty("panelHeight", m_view->height());
}

// With no current source the panel shows a message in place of answers.
void QuestionPanelTest::emptyPanel()
{
    setCentral("currentSourceId", -1);
    QQuickItem *label = panel()->findChild<QQuickItem *>(QStringLiteral("messageLabel"));
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    QVERIFY(label->property("text").toString().startsWith(QStringLiteral("No Source to Display")));
    QTest::qWait(300);
    saveScreenshot(QStringLiteral("questionpanel-empty.png"));
}

// Selects text in the first and the third quote and none in the second, which must therefore be
// missing from the gathered text.
void QuestionPanelTest::quotesGatherTheirSelections()
{
    QObject *quotes = m_view->rootObject()->property("quotes").value<QObject *>();
    QTRY_VERIFY(quotes->property("allComponentsLoaded").toBool());
    // The quotes sit in loaders, so the text item is the loader's item property. Their
    // allComponentsLoaded is awaited above because an unfinished loader has no item yet.
    const auto quote = [&](int index) {
        QQuickItem *loader = nullptr;
        QMetaObject::invokeMethod(quotes, "itemAt", Q_RETURN_ARG(QQuickItem *, loader),
                                  Q_ARG(int, index));
        return loader->property("item").value<QQuickItem *>();
    };
    QVERIFY(QMetaObject::invokeMethod(quote(0), "select", Q_ARG(int, 0), Q_ARG(int, 5)));
    QVERIFY(QMetaObject::invokeMethod(quote(2), "select", Q_ARG(int, 6), Q_ARG(int, 11)));
    QTRY_COMPARE(quotes->property("itemsWithSelectedText").toInt(), 2);
    QVariant gathered;
    QMetaObject::invokeMethod(quotes, "getSelectedText", Q_RETURN_ARG(QVariant, gathered),
                              Q_ARG(QVariant, QStringLiteral("|")));
    // The separator follows every piece, the last one included.
    QCOMPARE(gathered.toString(), QStringLiteral("first|quote|"));
    // Without a separator each piece is followed by the title of its source. Both come from source
    // 1, and arg() replaces both places of %1 at once.
    QMetaObject::invokeMethod(quotes, "getSelectedText", Q_RETURN_ARG(QVariant, gathered),
                              Q_ARG(QVariant, QVariant()));
    const QString title = TPJFile::instance()->sourceTitle(1);
    QCOMPARE(gathered.toString(),
             QStringLiteral("first\n\n-- %1 --\n\n\nquote\n\n-- %1 --\n\n\n").arg(title));
    QMetaObject::invokeMethod(quotes, "deselectAll");
    QTRY_COMPARE(quotes->property("itemsWithSelectedText").toInt(), 0);
}

// An answer written as HTML offers only the message box; an empty answer's placeholder offers
// the editor.
void QuestionPanelTest::webAnswerAndPlaceholder()
{
    // Source 2 gets both cases: an empty answer to the first question and one in HTML to the
    // second. They are saved without an undo step and stay, which does no harm as the one test
    // that follows opens a new project.
    TPJFile *session = TPJFile::instance();
    const int other = 2;
    for (QuestionAnswer answer : session->dataHelper().findAll<QuestionAnswer>()) {
        if (answer.sourceId() != other)
            continue;
        answer.setAnswer(answer.questionId() == m_firstQuestion
                             ? QString()
                             : QStringLiteral("<p>Written in the <b>web</b> client.</p>"));
        session->saveAnswer(answer);
    }
    settle();
    // showSource is not used here, as it waits for text in the first block and that answer is now
    // empty.
    setCentral("currentSourceId", other);
    QTRY_VERIFY(panel()->property("allLoaded").toBool());
    QQuickItem *web = block(1);
    QTRY_VERIFY(web && text(web)->sourceId() == other);
    QQuickItem *box = panel()->property("forbiddenBox").value<QQuickItem *>();
    QObject *menu = panel()->property("editMenu").value<QObject *>();
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, at(text(web), 3));
    QTRY_VERIFY(box->isVisible());
    QVERIFY(!menu->property("opened").toBool());
    QCOMPARE(box->property("title").toString(), QStringLiteral("Editing is forbidden"));
    QQuickItem *close = box->findChild<QQuickItem *>(QStringLiteral("messageOk"));
    QCOMPARE(close->property("text").toString(), QStringLiteral("Close"));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(close));
    QTRY_VERIFY(!box->isVisible());

    QVariant item;
    // Asked directly, since the helper block() would wait for a length that an empty answer does
    // not have.
    QMetaObject::invokeMethod(panel(), "block", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, 0));
    QQuickItem *empty = item.value<QQuickItem *>();
    QVERIFY(empty);
    QTRY_VERIFY(empty->property("placeholderShown").toBool());
    QQuickItem *placeholder = empty->findChild<QQuickItem *>(QStringLiteral("placeholderText"));
    QVERIFY(placeholder->property("text").toString().startsWith(
        QStringLiteral("-- This question does not have an answer yet.")));
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(placeholder));
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem *entry = menu->findChild<QQuickItem *>(QStringLiteral("editAnswer"));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(entry));
    const QVariantMap shown = central("showAnswerEditor").toMap();
    QCOMPARE(shown.value(QStringLiteral("answerId")).toInt(),
             empty->parentItem()->property("answerId").toInt());
    // There is no text to click into, so the editor is to open at position 0.
    QCOMPARE(shown.value(QStringLiteral("cursor")).toInt(), 0);
    setCentral("showAnswerEditor", QVariant());
}

// A free-flow project of one question: no question bar, "Edit Source Text", and the reading
// positions of the project before are forgotten.
void QuestionPanelTest::freeFlowProjectWithOneQuestion()
{
    // The list was filled when earlier tests left their sources, so this test depends on having
    // run after them. Without the check, the empty list expected below would prove nothing.
    QVERIFY(!panel()->property("__savedPositions").toList().isEmpty());
    // No source is current while the project is exchanged, so showSource below is a real change
    // even though the source number is the same.
    setCentral("currentSourceId", -1);
    QVERIFY(openFreshProject(m_dir, QStringLiteral("freeflow.tpj"), 2, 1));
    QVERIFY(TPJFile::instance()->singleQuestionMode());
    QTRY_VERIFY(panel()->property("__savedPositions").toList().isEmpty());
    showSource(SourceNo);
    QCOMPARE(panel()->property("answerCount").toInt(), 1);
    QQuickItem *bar = panel()->property("questionBar").value<QQuickItem *>();
    // The hidden bar lies above the window, with its lower edge at or over the top; questionBar
    // checks the opposite, that the bar's upper edge is inside.
    QTRY_VERIFY(bar->mapToScene(QPointF(0, bar->height())).y() <= 0);
    QVERIFY(!block(0)->findChild<QQuickItem *>(QStringLiteral("questionRow"))->isVisible());
    QObject *menu = panel()->property("editMenu").value<QObject *>();
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, at(text(block(0)), 7));
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem *entry = menu->findChild<QQuickItem *>(QStringLiteral("editAnswer"));
    QCOMPARE(entry->property("text").toString(), QStringLiteral("Edit Source Text"));
    QMetaObject::invokeMethod(menu, "close");
}

QTEST_MAIN(QuestionPanelTest)
#include "tst_questionpanel.moc"
