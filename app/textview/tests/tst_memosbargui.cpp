// The memo bar beside a source text item in a window on the shared Xvfb, against the real local
// service and the real undo manager: a dropped selection makes a memo, a note edited and left is
// one undo step, the note shows what was typed and then the stored text, clicks on the icon cycle
// through the memos of one line, the read-only state, and "Remove Memo". Saves memos-open.png
// and memos-closed.png.

#include "apphelper.h"
#include "idmanager.h"
#include "memosmodel.h"
#include "modelinstantiator.h"
#include "projectcheck.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "tessarotextedit.h"
#include "testproject.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int SourceNo = 1;
constexpr int QuestionNo = 1;

// Types the text into the window's focus item, key by key.
void type(QWindow *window, const char *text)
{
    for (const char *key = text; *key; ++key)
        QTest::keyClick(window, *key);
}

QStringList storedMemos()
{
    QStringList result;
    for (const Memo &memo : TPJFile::instance()->memos(SourceNo, QuestionNo))
        result << QStringLiteral("[%1,%2) %3").arg(memo.start()).arg(memo.end()).arg(memo.content());
    result.sort();
    return result;
}

// Every text that a text item shows, in order.
class TextRecorder : public QObject
{
    Q_OBJECT

public:
    explicit TextRecorder(QObject *item)
    {
        connect(item, SIGNAL(textChanged()), this, SLOT(record()));
    }
    QStringList texts;

private slots:
    void record() { texts << sender()->property("text").toString(); }
};

} // namespace

class MemosBarGuiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dropMakesOneMemo();
    void editingANoteIsOneStep();
    void noteShowsTypedThenStoredText();
    void iconCyclesThroughOneLine();
    void readOnlyAndRemove();

private:
    // Runs the undo manager's step and checks the stored memos and the project invariant.
    void step(void (UndoManager::*action)(), const QStringList &expected);
    void setCentral(const char *name, const QVariant &value);
    QVariant central(const char *name);
    // The memo item of the row, and a point of one of its parts in the window.
    QQuickItem *memoItem(int row);
    QPoint centre(QQuickItem *item) const;
    void addMemo(int start, int end, const QString &content);
    void saveScreenshot(const QString &name);

    QTemporaryDir m_dir;
    UndoManager *m_undo = nullptr;
    AppHelper *m_controller = nullptr;
    ModelInstantiator *m_instantiator = nullptr;
    QQuickView *m_view = nullptr;
    QQuickItem *m_bar = nullptr;
    TessaroTextEdit *m_item = nullptr;
};

void MemosBarGuiTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_memosbargui"));
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    registerQmlTypes();
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 1;
    size.motifs = 1;
    const QJsonObject info = generateTestProject(m_dir.filePath("memos.tpj"), size);
    QVERIFY(session->dataHelper().isConnected() || session->dataHelper().connectToServer(false));
    QVERIFY(session->openProject(info, false, QString(), false, true));
    settle();
    m_undo = new UndoManager(session, this);
    // The application's controller: the central manager hands it the current author.
    m_controller = new AppHelper(m_undo, session, this);
    m_instantiator = new ModelInstantiator(this);
    m_view = showQmlHost(QStringLiteral(MEMOS_BAR_HOST), {{"tpjFile", session},
                                                          {"appHelper", m_controller},
                                                          {"undoManager", m_undo},
                                                          {"instantiator", m_instantiator},
                                                          {"idManager", IdManager::instance()}});
    QVERIFY(m_view);
    m_item = m_view->rootObject()->property("textEdit").value<TessaroTextEdit *>();
    m_bar = m_view->rootObject()->property("bar").value<QQuickItem *>();
    QVERIFY(m_item && m_bar);
    setCentral("animationsOn", false);
    setCentral("canMutate", true);
    setCentral("currentAuthor", QStringLiteral("ann"));
    setCentral("showMemosPanel", true);

    const QList<QuestionAnswer> answers = session->dataHelper().findAll<QuestionAnswer>();
    QCOMPARE(answers.size(), 1);
    QSignalSpy loaded(m_item, &TessaroTextEdit::answerLoaded);
    m_item->setAnswer(QuestionNo, SourceNo, answers.first().answer(), 0);
    QTRY_COMPARE(loaded.count(), 2);
}

void MemosBarGuiTest::cleanupTestCase()
{
    delete m_view;
    TPJFile::instance()->closeAndReset();
}

void MemosBarGuiTest::setCentral(const char *name, const QVariant &value)
{
    QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "setCentral",
                                      Q_ARG(QVariant, QString::fromLatin1(name)),
                                      Q_ARG(QVariant, value)));
}

QVariant MemosBarGuiTest::central(const char *name)
{
    QVariant value;
    QMetaObject::invokeMethod(m_view->rootObject(), "central", Q_RETURN_ARG(QVariant, value),
                              Q_ARG(QVariant, QString::fromLatin1(name)));
    return value;
}

QQuickItem *MemosBarGuiTest::memoItem(int row)
{
    QObject *repeater = m_bar->property("items").value<QObject *>();
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    return item;
}

QPoint MemosBarGuiTest::centre(QQuickItem *item) const
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void MemosBarGuiTest::addMemo(int start, int end, const QString &content)
{
    Memo memo = m_instantiator->memo();
    memo.setSourceId(SourceNo);
    memo.setQuestionId(QuestionNo);
    memo.setStart(start);
    memo.setLength(end - start);
    memo.setContent(content);
    m_undo->addMemo(memo);
    settle();
}

void MemosBarGuiTest::step(void (UndoManager::*action)(), const QStringList &expected)
{
    (m_undo->*action)();
    settle();
    QCOMPARE(storedMemos(), expected);
    QTRY_COMPARE(m_item->memos()->rowCount(), expected.size());
    VERIFY_PROJECT_INVARIANT();
}

void MemosBarGuiTest::saveScreenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(m_view->grabWindow().save(QDir(folder).filePath(name)));
}

void MemosBarGuiTest::dropMakesOneMemo()
{
    QQuickItem *drag = m_view->rootObject()->property("dragItem").value<QQuickItem *>();
    drag->setProperty("start", 10);
    drag->setProperty("length", 5);
    drag->setProperty("questionId", QuestionNo);
    drag->setProperty("sourceId", SourceNo);
    const QPoint from = centre(drag);
    const QPoint to = m_bar->mapToScene(QPointF(40, 60)).toPoint();
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(m_view, from + (to - from) * i / 20);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, to);
    settle();
    const QStringList one{QStringLiteral("[10,15) ")};
    QCOMPARE(storedMemos(), one);
    QCOMPARE(m_undo->index(), 1);
    QTRY_COMPARE(m_item->memos()->rowCount(), 1);
    QCOMPARE(memoItem(0)->property("memoId").toInt(), m_item->memos()->get(0).memoId());
    VERIFY_PROJECT_INVARIANT();

    step(&UndoManager::undo, {});
    step(&UndoManager::redo, one);
    step(&UndoManager::undo, {});
}

void MemosBarGuiTest::editingANoteIsOneStep()
{
    addMemo(0, 6, QStringLiteral("first"));
    QTRY_COMPARE(m_item->memos()->rowCount(), 1);
    const int steps = m_undo->index();
    QQuickItem *editor = memoItem(0)->property("editor").value<QQuickItem *>();
    QVERIFY(editor->isVisible());

    // Clicking into the note and away again without a change makes no step.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(editor));
    QTRY_VERIFY(editor->hasActiveFocus());
    QCOMPARE(central("currentMemoId").toInt(), m_item->memos()->get(0).memoId());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(m_item));
    QTRY_VERIFY(!editor->hasActiveFocus());
    settle();
    QCOMPARE(m_undo->index(), steps);

    // A changed note is stored once when it loses the focus.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(editor));
    QTRY_VERIFY(editor->hasActiveFocus());
    QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
    type(m_view, " note");
    QCOMPARE(m_undo->index(), steps);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(m_item));
    settle();
    QCOMPARE(m_undo->index(), steps + 1);
    QCOMPARE(storedMemos(), QStringList{QStringLiteral("[0,6) first note")});
    QTRY_COMPARE(memoItem(0)->property("text").toString(), QStringLiteral("first note"));
    VERIFY_PROJECT_INVARIANT();
    step(&UndoManager::undo, {QStringLiteral("[0,6) first")});
    step(&UndoManager::redo, {QStringLiteral("[0,6) first note")});
}

void MemosBarGuiTest::noteShowsTypedThenStoredText()
{
    QTRY_COMPARE(m_item->memos()->rowCount(), 1);
    const int id = m_item->memos()->get(0).memoId();
    const int steps = m_undo->index();
    QQuickItem *editor = memoItem(0)->property("editor").value<QQuickItem *>();
    const auto shown = [editor] { return editor->property("text").toString(); };
    const auto hasFocus = [editor] { return editor->hasActiveFocus(); };

    // Typed and left by a click into the text: the note goes on showing what was typed while the
    // change travels to the service and back, and afterwards, also when the stored memo gives the
    // note the focus again; it never shows the older text in between.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(editor));
    QTRY_VERIFY(hasFocus());
    QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
    TextRecorder recorder(editor);
    type(m_view, "!");
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(m_item));
    QCOMPARE(shown(), QStringLiteral("first note!"));
    settle();
    QCOMPARE(storedMemos(), QStringList{QStringLiteral("[0,6) first note!")});
    QTRY_COMPARE(memoItem(0)->property("text").toString(), QStringLiteral("first note!"));
    settle();
    QCOMPARE(shown(), QStringLiteral("first note!"));
    recorder.texts.removeDuplicates();
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("first note!")});
    QCOMPARE(m_undo->index(), steps + 1);

    // Undo and redo show the stored text in a note that is not being typed in, focused or not.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(editor));
    QTRY_VERIFY(hasFocus());
    m_undo->undo();
    settle();
    QTRY_COMPARE(shown(), QStringLiteral("first note"));
    QVERIFY(hasFocus());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(m_item));
    QTRY_VERIFY(!hasFocus());
    settle();
    QCOMPARE(m_undo->index(), steps);
    m_undo->redo();
    settle();
    QTRY_COMPARE(shown(), QStringLiteral("first note!"));

    // A change stored elsewhere does not disturb typing; leaving the note stores what was typed.
    // Another change stored elsewhere shows in a note that is not being typed in.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(editor));
    QTRY_VERIFY(hasFocus());
    QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
    type(m_view, "?");
    Memo elsewhere = TPJFile::instance()->memo(id);
    elsewhere.detach();
    elsewhere.setContent(QStringLiteral("from elsewhere"));
    TPJFile::instance()->saveMemo(elsewhere);
    settle();
    QTRY_COMPARE(memoItem(0)->property("text").toString(), QStringLiteral("from elsewhere"));
    QCOMPARE(shown(), QStringLiteral("first note!?"));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(m_item));
    settle();
    QCOMPARE(storedMemos(), QStringList{QStringLiteral("[0,6) first note!?")});
    QTRY_COMPARE(memoItem(0)->property("text").toString(), QStringLiteral("first note!?"));
    QCOMPARE(shown(), QStringLiteral("first note!?"));
    QCOMPARE(m_undo->index(), steps + 2);
    elsewhere.setContent(QStringLiteral("first note"));
    TPJFile::instance()->saveMemo(elsewhere);
    settle();
    QTRY_COMPARE(shown(), QStringLiteral("first note"));
    VERIFY_PROJECT_INVARIANT();
}

void MemosBarGuiTest::iconCyclesThroughOneLine()
{
    // A second memo that starts on the first one's line is drawn at the same height.
    addMemo(3, 9, QStringLiteral("second"));
    QTRY_COMPARE(m_item->memos()->rowCount(), 2);
    QQuickItem *first = memoItem(0);
    QQuickItem *second = memoItem(1);
    QCOMPARE(first->y(), second->y());
    const int firstId = first->property("memoId").toInt();
    const int secondId = second->property("memoId").toInt();
    QVERIFY(firstId > 0 && secondId > 0 && firstId != secondId);
    QQuickItem *icon = second->findChild<QQuickItem *>(QStringLiteral("memoIcon"));
    const QPoint point = centre(icon);
    // The new memo is current and its note takes the focus: until then the first note may still
    // have it and lie over the second.
    QTRY_VERIFY(second->property("editor").value<QQuickItem *>()->hasActiveFocus());

    // Hovering makes the top one current; a click on it makes the other one current.
    QTest::mouseMove(m_view, point);
    QTRY_COMPARE(central("currentMemoId").toInt(), secondId);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, point);
    QTRY_COMPARE(central("currentMemoId").toInt(), firstId);
    QTRY_VERIFY(first->property("focused").toBool());
    QVERIFY(!second->property("focused").toBool());
    QTRY_VERIFY(first->property("editor").value<QQuickItem *>()->hasActiveFocus());
    QTRY_VERIFY(first->z() > second->z());

    // A further click returns to the second.
    QTest::mouseMove(m_view, point + QPoint(1, 0));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, point + QPoint(1, 0));
    QTRY_COMPARE(central("currentMemoId").toInt(), secondId);
    QTRY_VERIFY(second->property("focused").toBool());
    QTest::mouseMove(m_view, centre(m_item));

    // The picture: a memo further down, which the column shows as a note of its own, focused.
    const int steps = m_undo->index();
    addMemo(150, 170, QStringLiteral("a memo further down the text"));
    QTRY_COMPARE(m_item->memos()->rowCount(), 3);
    QQuickItem *third = memoItem(2);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                      centre(third->property("editor").value<QQuickItem *>()));
    QTRY_VERIFY(third->property("focused").toBool());
    QVERIFY(third->y() > first->y());
    saveScreenshot(QStringLiteral("memos-open.png"));
    QCOMPARE(m_undo->index(), steps + 1);
    m_undo->undo();
    settle();
    QCOMPARE(m_undo->index(), steps);
    QTRY_COMPARE(m_item->memos()->rowCount(), 2);
}

void MemosBarGuiTest::readOnlyAndRemove()
{
    QTRY_COMPARE(m_item->memos()->rowCount(), 2);
    const QStringList both = storedMemos();
    QQuickItem *first = memoItem(0);
    const int firstId = first->property("memoId").toInt();
    QQuickItem *editor = first->property("editor").value<QQuickItem *>();
    QQuickItem *menuEntry = first->findChild<QQuickItem *>(QStringLiteral("removeMemo"));
    QVERIFY(menuEntry);
    const int steps = m_undo->index();

    // Read-only: the note takes no typing and the menu's entry is disabled.
    setCentral("canMutate", false);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(editor));
    type(m_view, "xyz");
    QCOMPARE(editor->property("text").toString(), QStringLiteral("first note"));
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, centre(editor));
    QTRY_VERIFY(menuEntry->isVisible());
    QVERIFY(!menuEntry->isEnabled());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(menuEntry));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(m_item));
    settle();
    QCOMPARE(m_undo->index(), steps);
    QCOMPARE(storedMemos(), both);

    // "Remove Memo" removes it, as one step.
    setCentral("canMutate", true);
    QTRY_VERIFY(!menuEntry->isVisible());
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, centre(editor));
    QTRY_VERIFY(menuEntry->isVisible());
    QVERIFY(menuEntry->isEnabled());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(menuEntry));
    settle();
    QCOMPARE(m_undo->index(), steps + 1);
    const QStringList left{QStringLiteral("[3,9) second")};
    QCOMPARE(storedMemos(), left);
    QTRY_COMPARE(m_item->memos()->rowCount(), 1);
    QVERIFY(m_item->memos()->findIndexOfItemWithId(firstId) < 0);
    VERIFY_PROJECT_INVARIANT();
    step(&UndoManager::undo, both);
    step(&UndoManager::redo, left);
    step(&UndoManager::undo, both);

    setCentral("showMemosPanel", false);
    setCentral("currentMemoId", -1);
    QTRY_VERIFY(!editor->isVisible());
    saveScreenshot(QStringLiteral("memos-closed.png"));
}

QTEST_MAIN(MemosBarGuiTest)
#include "tst_memosbargui.moc"
