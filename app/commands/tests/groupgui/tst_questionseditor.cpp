// The questions editor on the shared Xvfb, driven by real mouse and key events, with the real undo
// manager on a fresh structured project of the real local service (three sources, two questions).

#include "apphelper.h"
#include "commandfixture.h"
#include "dialoghost.h"
#include "modelinstantiator.h"
#include "qmlregistration.h"
#include "questionmodel.h"
#include "quickitems.h"
#include "undomanager.h"

#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QtTest>

namespace {

// The stored questions as "text=order", sorted.
QStringList storedOrders()
{
    // The rows come from the service through the data helper, not from the question model, so they
    // show what was really saved. Sorting makes them comparable whatever order the service lists
    // them in: "Before?=3" comes ahead of "Question 1=1" although its order is higher.
    QStringList rows;
    for (const Question &question : TPJFile::instance()->dataHelper().findAll<Question>())
        rows.append(QStringLiteral("%1=%2").arg(question.question()).arg(question.questionOrder()));
    rows.sort();
    return rows;
}

} // namespace

// Tests start from the state that init() leaves: a new project with questions of order 1 and 2,
// the question "Before?" of order 3 as the only step on the undo stack, and the dialog open. A
// stack count of 1 therefore means that the dialog has pushed nothing. cleanup() closes the dialog
// and checks the project.
class TestQuestionsEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void newQuestionTrimmedAndRefusedTwice();
    void editMode();
    void moveAndUndo();
    void deleteRoundTrip();

private:
    QQuickItem *item(const QString &name) const;
    void click(QQuickItem *target);
    void replaceText(const QString &text);
    QString errorText() const;

    QTemporaryDir m_dir;
    // Raised before use, so the first test works on p1.tpj and each later one on a file of its
    // own.
    int m_project = 0;
    // The view holds a pointer to it, so it has to live until cleanupTestCase() closes the host.
    ModelInstantiator m_instantiator;
    DialogHost m_host;
    // Found anew by each init(); use it only while the dialog is open.
    QQuickItem *m_dialog = nullptr;
};

void TestQuestionsEditor::initTestCase()
{
    startDialogSession("tst_questionseditor");
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    // The callback asks the session for the question model at each call instead of keeping a model
    // pointer, so it answers for whichever project is open.
    m_instantiator.setNextQuestionOrder(
        [session] { return session->getQuestionModel()->nextQuestionOrder(); });
    m_host = showDialogHost(QStringLiteral(GROUPS_HOST), this, {{"instantiator", &m_instantiator}});
    QVERIFY(m_host.view);
}

void TestQuestionsEditor::init()
{
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 3, 2, true));
    // Steps of the previous test would otherwise be counted below and in the tests.
    m_host.undoManager->clearStack();
    QMetaObject::invokeMethod(m_host.view->rootObject(), "setCanMutate", Q_ARG(QVariant, true));
    // A step made before the dialog opened is out of its Undo's reach.
    m_host.undoManager->addQuestion(Question(0, QStringLiteral("Before?"), 3));
    settle();
    QCOMPARE(m_host.undoManager->count(), 1);
    // QML functions with untyped parameters take QVariant, so each argument is wrapped as one; a
    // bare QString or int would not match the signature.
    QMetaObject::invokeMethod(m_host.view->rootObject(), "openDialog",
                              Q_ARG(QVariant,
                                    QStringLiteral(
                                        "QuestionAnswer/EditQuestionsDialogImplementation.qml")),
                              Q_ARG(QVariant, QStringLiteral("questionsEditor")),
                              Q_ARG(QVariant, -1));
    // The macro evaluates the expression again until it holds, and so also stores the dialog once
    // it exists. Waiting for full opacity keeps the first click from landing on a dialog that is
    // still appearing.
    QTRY_VERIFY((m_dialog = item(QStringLiteral("editQuestionsDialog")))
                && item(QStringLiteral("questionsEditor"))->opacity() == 1.0);
    QTRY_VERIFY(item(QStringLiteral("questionRow1")));
    // Disabled although the stack holds a step: the dialog offers only the steps made while it is
    // open.
    QVERIFY(!item(QStringLiteral("undoButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("redoButton"))->isEnabled());
    // Longer than the double-click interval, so that a test's first click cannot pair with an
    // earlier one.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
}

void TestQuestionsEditor::cleanup()
{
    // The button is looked for first, so that cleanup also gets through when no dialog is open.
    if (QQuickItem *close = item(QStringLiteral("closeButton")))
        click(close);
    // The next init() looks for a dialog of the same name and must not find this one.
    QTRY_VERIFY(!item(QStringLiteral("editQuestionsDialog")));
    settle();
    VERIFY_PROJECT_INVARIANT();
}

void TestQuestionsEditor::cleanupTestCase()
{
    closeDialogHost(m_host);
}

QQuickItem *TestQuestionsEditor::item(const QString &name) const
{
    // Gives null when there is no such item, which the tests use to see that a row or the dialog
    // has gone. The search runs at each call, because rows come and go as questions change.
    return findItem(m_host.view->rootObject(), name);
}

void TestQuestionsEditor::click(QQuickItem *target)
{
    clickCentre(m_host.view, target);
    // Some tests click the same button twice in a row. Without the pause Qt would report the
    // second press as a double-click; with an interval of 400 ms the wait is 420 ms.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
}

// Clicks into the editor and types the text over what it holds.
void TestQuestionsEditor::replaceText(const QString &text)
{
    click(item(QStringLiteral("questionEdit")));
    QTest::keyClick(m_host.view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_host.view, Qt::Key_Delete);
    // Only Latin-1 characters can be typed this way, as toLatin1() gives 0 for the others.
    for (const QChar character : text)
        QTest::keyClick(m_host.view, character.toLatin1());
}

QString TestQuestionsEditor::errorText() const
{
    return item(QStringLiteral("errorLabel"))->property("text").toString();
}

void TestQuestionsEditor::newQuestionTrimmedAndRefusedTwice()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(!item(QStringLiteral("saveButton"))->isEnabled());
    // Spaces alone count as no text, so Save has to stay disabled.
    replaceText(QStringLiteral("   "));
    QVERIFY(!item(QStringLiteral("saveButton"))->isEnabled());
    replaceText(QStringLiteral("  Why?  "));
    click(item(QStringLiteral("saveButton")));
    settle();
    QTRY_VERIFY(session->hasQuestion(QStringLiteral("Why?")));
    // The step from init() and the new question.
    QCOMPARE(m_host.undoManager->count(), 2);
    QCOMPARE(item(QStringLiteral("questionEdit"))->property("text").toString(), QString());
    QVERIFY(item(QStringLiteral("undoButton"))->isEnabled());
    // After the last question.
    QuestionModel *questions = session->getQuestionModel();
    QTRY_COMPARE(questions->get(questions->rowCount() - 1).question(), QStringLiteral("Why?"));
    // The orders 1, 2 and 3 are taken, so the next one is 4.
    QCOMPARE(questions->get(questions->rowCount() - 1).questionOrder(), 4);

    replaceText(QStringLiteral("Why?"));
    click(item(QStringLiteral("saveButton")));
    QCOMPARE(errorText(), QStringLiteral("Question already exists!"));
    // The refused text stays in the editor, to be corrected there, while a saved one is cleared.
    QCOMPARE(item(QStringLiteral("questionEdit"))->property("text").toString(),
             QStringLiteral("Why?"));
    QCOMPARE(m_host.undoManager->count(), 2);
    saveScreenshot(m_host.view, QStringLiteral("questions-editor-error.png"));
    // The two waits bound how long the message shows: it must still be there after three seconds
    // and be gone within three more.
    QTest::qWait(3000);
    QCOMPARE(errorText(), QStringLiteral("Question already exists!"));
    QTRY_COMPARE_WITH_TIMEOUT(errorText(), QString(), 3000);
}

void TestQuestionsEditor::editMode()
{
    TPJFile *session = TPJFile::instance();
    QQuickItem *mode = item(QStringLiteral("modeLabel"));
    QCOMPARE(mode->property("text").toString(), QStringLiteral("New question:"));
    // Both texts are read before any edit: the first to compare with the editor, the second to
    // serve as a duplicate.
    const QString first = session->question(1).question();
    const QString second = session->question(2).question();
    click(item(QStringLiteral("editButton1")));
    QCOMPARE(mode->property("text").toString(), QStringLiteral("Editing question:"));
    QCOMPARE(item(QStringLiteral("questionEdit"))->property("text").toString(), first);
    saveScreenshot(m_host.view, QStringLiteral("questions-editor.png"));

    // Its own text: no step, out of editing.
    click(item(QStringLiteral("saveButton")));
    QCOMPARE(m_host.undoManager->count(), 1);
    // -1 stands for no question being edited.
    QCOMPARE(m_dialog->property("editedQuestionId").toInt(), -1);

    // Another question's text: refused, still editing.
    click(item(QStringLiteral("editButton1")));
    replaceText(second);
    click(item(QStringLiteral("saveButton")));
    QCOMPARE(errorText(), QStringLiteral("Question already exists!"));
    // The refusal keeps the id of the edited question, so the next Save still changes question 1
    // and does not add a question.
    QCOMPARE(m_dialog->property("editedQuestionId").toInt(), 1);
    QCOMPARE(m_host.undoManager->count(), 1);

    replaceText(QStringLiteral("How?"));
    click(item(QStringLiteral("saveButton")));
    settle();
    QTRY_COMPARE(session->question(1).question(), QStringLiteral("How?"));
    QCOMPARE(m_host.undoManager->count(), 2);
    QCOMPARE(mode->property("text").toString(), QStringLiteral("New question:"));

    // The edit button of the edited question leaves editing with the text kept.
    click(item(QStringLiteral("editButton2")));
    click(item(QStringLiteral("editButton2")));
    QCOMPARE(m_dialog->property("editedQuestionId").toInt(), -1);
    QCOMPARE(item(QStringLiteral("questionEdit"))->property("text").toString(), second);
}

// The move is two steps: one Undo leaves both questions with the same order, the second restores
// the old ones. Redo only after the dialog's own Undo; Undo never reaches the earlier step.
void TestQuestionsEditor::moveAndUndo()
{
    const QStringList before = storedOrders();
    const QStringList moved = {"Before?=3", "Question 1=2", "Question 2=1"};
    const QStringList halfUndone = {"Before?=3", "Question 1=2", "Question 2=2"};
    QCOMPARE(before, QStringList({"Before?=3", "Question 1=1", "Question 2=2"}));
    QVERIFY(!item(QStringLiteral("upButton1"))->isEnabled());
    click(item(QStringLiteral("downButton1")));
    settle();
    // The step from init() and one for each of the two questions whose orders were swapped.
    QCOMPARE(m_host.undoManager->count(), 3);
    // The model lists by order, so question 2, now of order 1, comes first.
    QTRY_COMPARE(TPJFile::instance()->getQuestionModel()->get(0).questionId(), 2);
    QCOMPARE(storedOrders(), moved);
    QQuickItem *redo = item(QStringLiteral("redoButton"));
    QVERIFY(!redo->isEnabled());

    QQuickItem *undo = item(QStringLiteral("undoButton"));
    click(undo);
    settle();
    // Undo took back the later step, which had given question 2 the order 1; question 1 keeps its
    // new order 2.
    QCOMPARE(storedOrders(), halfUndone);
    QVERIFY(redo->isEnabled());
    click(undo);
    settle();
    QCOMPARE(storedOrders(), before);
    // One step is still left on the stack at index 1, the one from init(), yet the button is
    // disabled.
    QVERIFY(!undo->isEnabled());
    QCOMPARE(m_host.undoManager->index(), 1);
    click(redo);
    settle();
    // Redo brings back the first step alone, question 1 to order 2, which is the same half-way
    // state as after the first Undo.
    QCOMPARE(storedOrders(), halfUndone);
}

// A question that three sources answer, deleted and undone and redone through the dialog's
// buttons, each state checked with the project invariant.
void TestQuestionsEditor::deleteRoundTrip()
{
    const QStringList before = storedOrders();
    const auto answersTo = [](int questionId) {
        int count = 0;
        for (const QuestionAnswer &answer :
             TPJFile::instance()->dataHelper().findAll<QuestionAnswer>())
            count += answer.questionId() == questionId;
        return count;
    };
    QCOMPARE(answersTo(1), 3);
    click(item(QStringLiteral("deleteButton1")));
    // The first pass checks the delete and its undo, then presses Redo; the second checks what
    // Redo did and ends with the question restored.
    for (int cycle = 0; cycle < 2; ++cycle) {
        settle();
        VERIFY_PROJECT_INVARIANT();
        QCOMPARE(answersTo(1), 0);
        QCOMPARE(storedOrders().size(), 2);
        // Two rows are left and none has this name, so the number in an item's name is the
        // question's id, not its place in the list.
        QTRY_VERIFY(!item(QStringLiteral("questionRow1")));
        click(item(QStringLiteral("undoButton")));
        settle();
        VERIFY_PROJECT_INVARIANT();
        QCOMPARE(storedOrders(), before);
        QCOMPARE(answersTo(1), 3);
        QTRY_VERIFY(item(QStringLiteral("questionRow1")));
        if (cycle == 0)
            click(item(QStringLiteral("redoButton")));
    }
}

QTEST_MAIN(TestQuestionsEditor)
#include "tst_questionseditor.moc"
