// Saving an in-place edit of an answer against the real local service: the answer-edit command
// built from lists, and the change tracker that builds it from an edited text item. Every step of
// a round trip (do, undo, redo, undo) first checks the project invariant.

#include "batchoperationmanager.h"
#include "commandfixture.h"
#include "documentchangetracker.h"
#include "helper.h"
#include "questionanswermainmodel.h"
#include "savedocumenttrackerchangesundocommand.h"
#include "tessarotextedit.h"
#include "undomanager.h"

#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

QuestionAnswer storedAnswer(int sourceId, int questionId)
{
    // Read from the session's model, so a test has to let a save settle before it looks here.
    return TPJFile::instance()->getQuestionAnswerModel()->findBySourceAndQuestion(sourceId,
                                                                                  questionId);
}

// The answer of source 1 to question 1 with that plain text; the stored one for its own text.
QuestionAnswer answerWithText(const QString &text)
{
    // Starting from the stored answer keeps its ids. The markup is replaced only for a different
    // text: the "codings only" row passes the stored text, and rebuilding its markup could turn
    // that into a change of the answer. Escaping keeps characters such as < as text.
    QuestionAnswer answer = storedAnswer(1, 1);
    if (text != answer.textAnswer())
        answer.setAnswer(Helper::addBodyTags(text.toHtmlEscaped()));
    return answer;
}

// The stored codings and memos with the plain texts of the answers.
QStringList wholeState()
{
    // Answers are compared by plain text, so a change of markup alone does not show here;
    // trackerSavesTheEditedText() looks at the markup itself.
    QStringList rows = storedState();
    for (const QuestionAnswer &answer : TPJFile::instance()->dataHelper().findAll<QuestionAnswer>())
        rows.append(QStringLiteral("answer %1: %2").arg(answer.answerId()).arg(answer.textAnswer()));
    return rows;
}

QStringList memoRanges(int sourceId, int questionId)
{
    QStringList rows;
    for (const Memo &value : TPJFile::instance()->memos(sourceId, questionId))
        rows.append(QStringLiteral("[%1,%2)").arg(value.start()).arg(value.end()));
    // Sorted as strings, not by number: "[100,110)" would come before "[30,40)".
    rows.sort();
    return rows;
}

// What the session hears of a save, in order: coding batches deleted and saved, answers changed
// and memos saved, and the batches that ended.
class PushLog : public QObject
{
public:
    // The signals are connected with the log as context, so the connections end with it. The rows
    // keep the order in which the signals arrive, which is what roundTrip() compares.
    explicit PushLog(TPJFile *session)
    {
        connect(session, &TPJFile::batchHighlightDeleted, this, [this] { rows << "delete"; });
        connect(session, &TPJFile::batchHighlightSaved, this, [this] { rows << "add"; });
        connect(session, &TPJFile::memoSaved, this, [this] { rows << "memo"; });
        connect(session->getQuestionAnswerModel(), &QAbstractItemModel::dataChanged, this,
                [this] { rows << "answer"; });
        BatchOperationManager *batches = session->operationManager();
        connect(batches, &BatchOperationManager::editAnswerFinished, this,
                [this] { rows << "answer edit ended"; });
        connect(batches, &BatchOperationManager::highlightsBatchUpdateFinished, this,
                [this] { rows << "codings batch ended"; });
    }

    // The rows heard since the last call.
    QStringList take()
    {
        // Signals that follow the service's replies come after the command has returned, so they
        // are waited for before the rows are handed out and the list is emptied.
        settle();
        return std::exchange(rows, {});
    }

    QStringList rows;
};

} // namespace

// roundTrip() and the two tests after it build the command from ready lists and so fix what it
// does with them. The two tracker tests start from edits in a text item and check what the tracker
// hands to the command. Set-up codings belong to "bob" and the commands save as "ann", so the
// author in a range tells whether that coding was written again.
class AnswerEditTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void roundTrip_data();
    void roundTrip();
    void nothingChangedPushesNothing();
    void memoOfDeletedTextGoesWithTheEdit();
    void trackerSavesTheEditedText();
    void saveAnswerTouchesNoCoding();

private:
    void checkInvariant();

    FreshProjects m_projects;
};

void AnswerEditTest::initTestCase()
{
    QVERIFY(m_projects.start());
}

void AnswerEditTest::init()
{
    // Qt runs init() before each data row as well, so every row of roundTrip() has a project of
    // its own and the fixed ids hold.
    QVERIFY(m_projects.openNext());
    VERIFY_PROJECT_INVARIANT();
}

void AnswerEditTest::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void AnswerEditTest::roundTrip_data()
{
    // The prefix goes in front of the answer, or over its first characters when sameLength is set.
    // "redone" is the log expected after the first do and "undone" the one after the first undo.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("sameLength");
    QTest::addColumn<bool>("moveCodings");
    QTest::addColumn<bool>("moveMemo");
    QTest::addColumn<QStringList>("redone");
    QTest::addColumn<QStringList>("undone");

    // The batches end as the command returns; the pushes of its saves arrive after it.
    QTest::addRow("text and moved codings")
        << "12345" << false << true << false
        << QStringList{"codings batch ended", "answer edit ended", "delete", "answer", "add"}
        << QStringList{"codings batch ended", "answer edit ended", "delete", "answer", "add"};
    // An empty prefix leaves the text alone, so no answer signal is expected. The codings still
    // change, since the second grows from [30,40) to [30,45).
    QTest::addRow("codings only") << "" << false << true << false
                                  << QStringList{"codings batch ended", "delete", "add"}
                                  << QStringList{"codings batch ended", "delete", "add"};
    // One character is replaced by another, so no position moves and neither batch takes place.
    QTest::addRow("same-length text")
        << "#" << true << false << false << QStringList{"answer"} << QStringList{"answer"};
    // The undo saves in the opposite order, the memo before the answer.
    QTest::addRow("text and a moved memo")
        << "12345" << false << false << true << QStringList{"answer edit ended", "answer", "memo"}
        << QStringList{"answer edit ended", "memo", "answer"};
}

void AnswerEditTest::roundTrip()
{
    QFETCH(QString, prefix);
    QFETCH(bool, sameLength);
    QFETCH(bool, moveCodings);
    QFETCH(bool, moveMemo);
    QFETCH(QStringList, redone);
    QFETCH(QStringList, undone);

    TPJFile *session = TPJFile::instance();
    // The first two lie on the answer under test, the third on another answer, where it must
    // survive every step.
    const QList<Highlight> stored = storeCodings({coding(1, 1, 1, 10, 20, "bob"),
                                                  coding(2, 1, 1, 30, 40, "bob"),
                                                  coding(1, 2, 1, 10, 20, "bob")});
    const Memo note = storeMemo(memo(1, 1, 30, 40, QStringLiteral("note")));
    const QString plain = storedAnswer(1, 1).textAnswer();
    // With "#" and sameLength the text is "#" and the answer from its second character on, so
    // shift is 0; with "12345" in front shift is 5.
    const QString text = sameLength ? prefix + plain.mid(prefix.size()) : prefix + plain;
    const int shift = text.size() - plain.size();

    QList<Highlight> toDelete;
    QList<Highlight> toAdd;
    if (moveCodings) {
        // A moved coding is a deleted one and an added one. With shift 5, [10,20) becomes [15,25)
        // and [30,40) becomes [35,50).
        toDelete = stored.mid(0, 2);
        // One moved by the text, the other also grown by a coding merged into it.
        toAdd = {coding(1, 1, 1, 10 + shift, 20 + shift), coding(2, 1, 1, 30 + shift, 45 + shift)};
    }
    QList<Memo> moved;
    if (moveMemo) {
        Memo shifted = note;
        // The copy gets data of its own before it is changed, so that note keeps the old start.
        shifted.detach();
        // Moving the start keeps the length: with shift 5, [30,40) becomes [35,45).
        shifted.setStart(note.start() + shift);
        moved.append(shifted);
    }
    const QStringList before = wholeState();

    UndoManager manager(session);
    PushLog log(session);
    auto *command = new SaveDocumentTrackerChangesUndoCommand(answerWithText(text), toDelete, toAdd,
                                                              moved, session);
    // Only an edit that changes the length counts as an answer edit here; the same-length row
    // saves its text without being one.
    QCOMPARE(command->isAnswerEdit(), shift != 0);
    QCOMPARE(command->isHighlightsBatch(), moveCodings);
    // The manager takes the command over in either case: it goes onto the stack, or it is deleted
    // and the pointer must not be used again.
    QVERIFY(manager.pushIfValidOrDelete(command));
    QCOMPARE(manager.count(), 1);
    QCOMPARE(log.take(), redone);
    checkInvariant();
    const QStringList done = wholeState();
    QCOMPARE(storedAnswer(1, 1).textAnswer(), text);
    if (moveCodings) {
        QCOMPARE(codingRanges(1, 1, 1),
                 QStringList{QStringLiteral("[%1,%2) ann").arg(10 + shift).arg(20 + shift)});
        QCOMPARE(codingRanges(2, 1, 1),
                 QStringList{QStringLiteral("[%1,%2) ann").arg(30 + shift).arg(45 + shift)});
    }
    // The command moves only the memos it is given. In the row "text and moved codings" the text
    // shifts by 5 and the memo still stays at [30,40).
    QCOMPARE(memoRanges(1, 1).first(), QStringLiteral("[%1,%2)")
                                           .arg(30 + (moveMemo ? shift : 0))
                                           .arg(40 + (moveMemo ? shift : 0)));
    // The other answer's coding is untouched.
    QCOMPARE(codingRanges(1, 2, 1), QStringList{"[10,20) bob"});

    manager.undo();
    QCOMPARE(log.take(), undone);
    checkInvariant();
    QCOMPARE(wholeState(), before);
    manager.redo();
    // Called to let the redo settle and to empty the log; its rows are not compared.
    log.take();
    checkInvariant();
    QCOMPARE(wholeState(), done);
    manager.undo();
    log.take();
    checkInvariant();
    QCOMPARE(wholeState(), before);
}

void AnswerEditTest::nothingChangedPushesNothing()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // Handed to each spied command. The 3 expected at the end shows that every refused command was
    // deleted and not leaked.
    int deleted = 0;
    const QString plain = storedAnswer(1, 1).textAnswer();
    QVERIFY(!manager.pushIfValidOrDelete(
        new Spied<SaveDocumentTrackerChangesUndoCommand>(&deleted, storedAnswer(1, 1),
                                                         QList<Highlight>(), QList<Highlight>(),
                                                         session)));
    // An answer the model does not hold.
    QuestionAnswer unknown = answerWithText(QStringLiteral("other"));
    // The text differs from the stored one, so it is the unknown id that has the command refused.
    unknown.setAnswerId(999);
    QVERIFY(!manager.pushIfValidOrDelete(
        new Spied<SaveDocumentTrackerChangesUndoCommand>(&deleted, unknown, QList<Highlight>(),
                                                         QList<Highlight>(), session)));
    QVERIFY(!manager.pushIfValidOrDelete(
        new Spied<SaveDocumentTrackerChangesUndoCommand>(&deleted, QuestionAnswer(),
                                                         QList<Highlight>(), QList<Highlight>(),
                                                         session)));
    QCOMPARE(deleted, 3);
    QCOMPARE(manager.count(), 0);
    settle();
    QCOMPARE(storedAnswer(1, 1).textAnswer(), plain);
}

// A memo whose whole range the edit deleted is removed in the same step, not stored empty; the
// step's undo stores it again as it was.
void AnswerEditTest::memoOfDeletedTextGoesWithTheEdit()
{
    TPJFile *session = TPJFile::instance();
    const Memo note = storeMemo(memo(1, 1, 30, 40, QStringLiteral("note")));
    const QString plain = storedAnswer(1, 1).textAnswer();
    // Leaves out the characters 30 to 39, exactly the memo's range, so the memo becomes [30,30).
    const QString text = plain.left(30) + plain.mid(40);
    Memo emptied = note;
    emptied.detach();
    emptied.setLength(0);
    const QStringList before = wholeState();

    UndoManager manager(session);
    QVERIFY(manager.pushIfValidOrDelete(
        new SaveDocumentTrackerChangesUndoCommand(answerWithText(text), {}, {}, {emptied},
                                                  session)));
    QCOMPARE(manager.count(), 1);
    settle();
    checkInvariant();
    QCOMPARE(storedAnswer(1, 1).textAnswer(), text);
    QCOMPARE(memoRanges(1, 1), QStringList());
    const QStringList done = wholeState();
    manager.undo();
    settle();
    checkInvariant();
    QCOMPARE(wholeState(), before);
    // The memo is found under its old id, so references to that id hold again after the undo.
    QCOMPARE(session->memo(note.memoId()).content(), QStringLiteral("note"));
    manager.redo();
    settle();
    checkInvariant();
    QCOMPARE(wholeState(), done);
}

void AnswerEditTest::trackerSavesTheEditedText()
{
    TPJFile *session = TPJFile::instance();
    // The first two touch at 20 and have the same motif, so saving can merge them. The coding at
    // 150 lies behind the later deletion, the others before it.
    storeCodings({coding(1, 1, 1, 10, 20, "bob"), coding(1, 1, 1, 20, 30, "bob"),
                  coding(2, 1, 1, 50, 60, "bob"), coding(3, 1, 1, 150, 160, "bob")});
    storeMemo(memo(1, 1, 40, 45, QStringLiteral("note")));
    const QStringList before = wholeState();
    const QuestionAnswer answer = storedAnswer(1, 1);

    TessaroTextEdit item;
    item.setReadOnly(false);
    DocumentChangeTracker tracker;
    UndoManager manager(session);
    tracker.setTarget(&item);
    tracker.setUndoManager(&manager);
    item.setAnswer(answer.questionId(), answer.sourceId(), answer.htmlAnswer(), 0);
    // Tracking starts after the answer's text is in the item, so that the changes tracked are the
    // ones made below.
    tracker.setTrackChanges(true);
    tracker.loadInitialHighlights();
    QCOMPARE(tracker.currentHighlights().size(), 4);

    QTextDocument *document = item.textDocument()->textDocument();
    QTextCursor cursor(document);
    cursor.setPosition(0);
    // Four characters at the start move everything by 4. The removal of [100,110) then counts in
    // the new text and takes 10 from what lies behind it: the coding at 150 ends up at 150 + 4 -
    // 10 = 144, the one at 50 at 54.
    cursor.insertText(QStringLiteral("New "));
    cursor.setPosition(100);
    cursor.setPosition(110, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Bold changes the markup but not the plain text, so it moves no position. The range [0,3) is
    // "New" without the space.
    item.setBold(0, 3);
    const QString typed = item.plainText();

    tracker.saveChanges();
    // Text, codings and memo are saved as a single step, so one undo takes back all of them.
    QCOMPARE(manager.count(), 1);
    settle();
    checkInvariant();
    QCOMPARE(storedAnswer(1, 1).textAnswer(), typed);
    QVERIFY(storedAnswer(1, 1).htmlAnswer().contains(QStringLiteral("<b>New</b>")));
    // The touching codings of motif 1 became one.
    QCOMPARE(codingRanges(1, 1, 1), QStringList{"[14,34) ann"});
    // Only moved, not merged, and still saved under the current author.
    QCOMPARE(codingRanges(2, 1, 1), QStringList{"[54,64) ann"});
    QCOMPARE(codingRanges(3, 1, 1), QStringList{"[144,154) ann"});
    QCOMPARE(memoRanges(1, 1), QStringList{"[44,49)"});

    manager.undo();
    settle();
    checkInvariant();
    QCOMPARE(wholeState(), before);
}

void AnswerEditTest::saveAnswerTouchesNoCoding()
{
    TPJFile *session = TPJFile::instance();
    storeCodings({coding(1, 1, 1, 10, 20, "bob")});
    const QuestionAnswer answer = storedAnswer(1, 1);
    TessaroTextEdit item;
    item.setReadOnly(false);
    DocumentChangeTracker tracker;
    UndoManager manager(session);
    tracker.setTarget(&item);
    tracker.setUndoManager(&manager);
    item.setAnswer(answer.questionId(), answer.sourceId(), answer.htmlAnswer(), 0);
    tracker.setTrackChanges(true);
    tracker.loadInitialHighlights();
    QTextCursor cursor(item.textDocument()->textDocument());
    // A new cursor stands at the start of the document, so the text before the coding grows by 6
    // characters.
    cursor.insertText(QStringLiteral("Plain "));
    const QString typed = item.plainText();
    const QStringList codings = storedState();

    tracker.saveAnswer();
    QCOMPARE(manager.count(), 1);
    settle();
    checkInvariant();
    QCOMPARE(storedAnswer(1, 1).textAnswer(), typed);
    // The coding stays at [10,20) although its words now lie at [16,26): saveAnswer() stores the
    // text alone, unlike saveChanges().
    QCOMPARE(storedState(), codings);
}

void AnswerEditTest::checkInvariant()
{
    checkNoBreaches(projectInvariantBreaches());
}

QTEST_MAIN(AnswerEditTest)
#include "tst_answeredit.moc"
