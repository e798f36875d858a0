// The document change tracker: where an edit moves codings and memos, the merging of codings of
// one motif, and the recognition of the document's own undo and redo on a real text document.

#include "documentchange.h"
#include "documentchangetracker.h"
#include "highlightsmodel.h"
#include "tessarotextedit.h"

#include <QElapsedTimer>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The length argument is derived as end - start, so the ends stay exclusive: coding(1, 10, 20)
// covers ten characters. The motif defaults to 1, so two codings built without one are candidates
// for merging as soon as they touch.
Highlight coding(int id, int start, int end, int motifId = 1, const QString &author = QString())
{
    return Highlight(id, motifId, 3, 2, QColor(Qt::red), start, end - start, end, author,
                     QDateTime(), 0, 0, 0, false);
}

Memo memo(int id, int start, int end)
{
    return Memo(id, 3, 2, QStringLiteral("note"), start, end - start, end, QString(), QDateTime(),
                0, 0);
}

// "[start,end)" per coding, with a star for a dirty one, in list order.
QStringList ranges(const QList<Highlight> &codings)
{
    QStringList rows;
    for (const Highlight &value : codings)
        rows.append(QStringLiteral("%1:[%2,%3)%4")
                        .arg(value.highlightId())
                        .arg(value.start())
                        .arg(value.end())
                        .arg(value.isDirty() ? QStringLiteral("*") : QString()));
    return rows;
}

QStringList ids(const QList<Highlight> &codings)
{
    QStringList rows;
    for (const Highlight &value : codings)
        rows.append(QString::number(value.highlightId()));
    return rows;
}

// Runs the adjustment alone: the change is filled in by hand and processHighlights() rewrites its
// lists in place, memos included, with no tracker and no text document involved. The caller's
// lists are taken by const reference and are expected to keep their values.
DocumentChange edit(int position, int removed, int added, const QList<Highlight> &codings,
                    const QList<Memo> &memos = {})
{
    DocumentChange change;
    change.position = position;
    change.removed = removed;
    change.added = added;
    change.highlights = codings;
    change.memos = memos;
    change.processHighlights();
    return change;
}

// The item hands out a QQuickTextDocument wrapper, and the second call unwraps it. Edits, undo and
// redo made on the result go straight to the document, so the tracker can learn of them only by
// watching it.
QTextDocument *documentOf(TessaroTextEdit &item)
{
    return item.textDocument()->textDocument();
}

void insertAt(TessaroTextEdit &item, int position, const QString &text)
{
    QTextCursor cursor(documentOf(item));
    cursor.setPosition(position);
    cursor.insertText(text);
}

} // namespace

// The first tests, up to merging(), compute on a hand-filled DocumentChange, and the saving test
// drives a tracker of its own through processChange(). The tests listed after cleanup() edit the
// real document of m_item and read the outcome from m_tracker. Qt Test runs a slot once per row of
// the slot with the same name and the suffix _data.
class ChangeTrackerTest : public QObject
{
    Q_OBJECT

private slots:
    void adjustment_data();
    void adjustment();
    void memosMoveWithoutMerging();
    void merging_data();
    void merging();
    void mergedCodingsAreSavedAsDeletionsAndOneAddition();

    // Qt Test calls init() and cleanup() around every test function and every data row, so the
    // tests that ignore m_item still get one built and destroyed.
    void init();
    void cleanup();
    void undoOfATypedCharacterBringsTheInitialCodingsBack();
    void severalEditsAndUndos();
    void redoIsProcessedAgain();
    void formattingAndRepaintsRecordNothing();
    void withoutTrackingHighlightsNothingIsShown();
    void discardChanges();
    void aBurstIsShownOnce500msAfterItsLastEdit();

private:
    // An editable text item of 60 characters watched by a tracker that holds codings [10, 20)
    // and [40, 50).
    TessaroTextEdit *m_item = nullptr;
    DocumentChangeTracker *m_tracker = nullptr;
};

// The expected string depends on the order of the rules: the removed range is cut out of the
// coding first, then the added text either pushes it, widens it or leaves it alone.
void ChangeTrackerTest::adjustment_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("expected");

    // The coding [10, 20); "" when the edit removes it.
    QTest::addRow("insert 3 at 5") << 5 << 0 << 3 << "1:[13,23)*";
    // Text inserted exactly at the start lies before the coding and pushes it, so 10 becomes 13
    // and the length stays 10.
    QTest::addRow("insert 3 at 10") << 10 << 0 << 3 << "1:[13,23)*";
    QTest::addRow("insert 3 at 15") << 15 << 0 << 3 << "1:[10,23)*";
    // Text inserted exactly at the exclusive end lies outside, so the coding neither grows nor
    // becomes dirty. Together with the row for 10 this fixes both borders.
    QTest::addRow("insert 3 at 20") << 20 << 0 << 3 << "1:[10,20)";
    QTest::addRow("delete [12,15)") << 12 << 3 << 0 << "1:[10,17)*";
    QTest::addRow("delete [15,25)") << 15 << 10 << 0 << "1:[10,15)*";
    // The start falls inside the removed text and drops to the edit position 5, while the end
    // loses all seven removed characters: 20 - 7 = 13.
    QTest::addRow("delete [5,12)") << 5 << 7 << 0 << "1:[5,13)*";
    QTest::addRow("delete [10,13)") << 10 << 3 << 0 << "1:[10,17)*";
    QTest::addRow("delete [5,25)") << 5 << 20 << 0 << "";
    QTest::addRow("delete [10,20)") << 10 << 10 << 0 << "";
    QTest::addRow("delete [20,25)") << 20 << 5 << 0 << "1:[10,20)";
    QTest::addRow("paste 12 at 15") << 15 << 0 << 12 << "1:[10,32)*";
    // The removed character lies before the coding, so both ends move by the net amount: 10 - 1 +
    // 5 = 14 and 20 - 1 + 5 = 24.
    QTest::addRow("replace [8,9) by 5") << 8 << 1 << 5 << "1:[14,24)*";
    // Replacing exactly the coded text removes the coding; the three new characters do not inherit
    // it.
    QTest::addRow("replace [10,20) by 3") << 10 << 10 << 3 << "";
    // The removal reaches past the end and cuts it back to 18. The new character then sits at that
    // end and, as with an insertion at 20, stays outside.
    QTest::addRow("replace [18,22) by 1") << 18 << 4 << 1 << "1:[10,18)*";
}

void ChangeTrackerTest::adjustment()
{
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(int, added);
    QFETCH(QString, expected);

    const Highlight initial = coding(1, 10, 20);
    const DocumentChange change = edit(position, removed, added, {initial});
    QCOMPARE(ranges(change.highlights).join(QLatin1Char(' ')), expected);
    // The flag must be false just for the two rows that leave the coding as it was, and true also
    // when the coding vanishes and the list becomes empty.
    QCOMPARE(change.highlightsChanged, expected != QLatin1String("1:[10,20)"));
    // The snapshot that the edit started from stays as it was.
    QCOMPARE(ranges({initial}), QStringList{QStringLiteral("1:[10,20)")});
}

// Memos 1 and 2 touch at 20, which would join two codings of one motif, yet they must remain two
// entries.
void ChangeTrackerTest::memosMoveWithoutMerging()
{
    const QList<Memo> memos{memo(1, 10, 20), memo(2, 20, 30), memo(3, 40, 45)};
    const DocumentChange change = edit(35, 10, 0, {}, memos);
    QStringList rows;
    for (const Memo &value : change.memos)
        rows.append(
            QStringLiteral("%1:[%2,%3)").arg(value.memoId()).arg(value.start()).arg(value.end()));
    // The third lay wholly in the removed text: it keeps its note at the edit's position.
    QCOMPARE(rows, (QStringList{"1:[10,20)", "2:[20,30)", "3:[35,35)"}));
    // The input list must still hold 40 although the copy in the change was moved to 35.
    QCOMPARE(memos.at(2).start(), 40);
    QCOMPARE(edit(0, 0, 5, {}, memos).memos.at(1).start(), 25);
}

void ChangeTrackerTest::merging_data()
{
    QTest::addColumn<QList<Highlight>>("codings");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("added");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("touching codings of one motif, shifted")
        << QList<Highlight>{coding(1, 10, 20), coding(2, 20, 30)} << 0 << 5
        << QStringList{"1:[15,35)*"};
    // The edit at 50 lies behind both codings and moves neither, so the star on the survivor comes
    // from the merge alone.
    QTest::addRow("a coding absorbs one inside it")
        << QList<Highlight>{coding(1, 0, 30), coding(2, 5, 10)} << 50 << 5
        << QStringList{"1:[0,30)*"};
    QTest::addRow("another motif is never merged")
        << QList<Highlight>{coding(1, 10, 20, 1), coding(2, 15, 30, 2)} << 0 << 5
        << QStringList{"1:[15,25)*", "2:[20,35)*"};
    QTest::addRow("authors are ignored")
        << QList<Highlight>{coding(1, 10, 20, 1, "ann"), coding(2, 15, 30, 1, "bob")} << 0 << 5
        << QStringList{"1:[15,35)*"};
    // The gap is a single character, [20, 21), which is enough to keep the codings apart; compare
    // the first row, where end and start are both 20.
    QTest::addRow("apart codings of one motif stay apart")
        << QList<Highlight>{coding(1, 10, 20), coding(2, 21, 30)} << 0 << 5
        << QStringList{"1:[15,25)*", "2:[26,35)*"};
    // Shifted by one, the codings of motif 1 are [11,21), [16,26) and [26,29). Absorbing the
    // second moves the end to 26, and only that new end touches the third. The coding of motif 2
    // in between must neither stop the search nor be swallowed.
    QTest::addRow("a merge reaches past another motif and past one absorbed")
        << QList<Highlight>{coding(1, 10, 20, 1), coding(2, 12, 14, 2), coding(3, 15, 25, 1),
                            coding(4, 25, 28, 1)}
        << 0 << 1 << QStringList{"1:[11,29)*", "2:[13,15)*"};
}

void ChangeTrackerTest::merging()
{
    QFETCH(QList<Highlight>, codings);
    QFETCH(int, position);
    QFETCH(int, added);
    QFETCH(QStringList, expected);

    QCOMPARE(ranges(edit(position, 0, added, codings).highlights), expected);
}

void ChangeTrackerTest::mergedCodingsAreSavedAsDeletionsAndOneAddition()
{
    DocumentChangeTracker tracker;
    // Coding 2 is passed before coding 1 on purpose: the result must come out ordered by start,
    // with the earlier coding 1 as the survivor of the merge.
    tracker.setInitialHighlights({coding(2, 20, 30), coding(1, 10, 20), coding(3, 50, 60, 2)});
    tracker.processChange({0, 4, 0, 1, 1, 0});

    // After four characters at 0, codings 1 and 2 become [14,24) and [24,34) and join to [14,34),
    // while coding 3 has another motif and only moves to [54,64).
    QCOMPARE(ranges(tracker.currentHighlights()), (QStringList{"1:[14,34)*", "3:[54,64)*"}));
    QCOMPARE(ranges(tracker.getDirty()), (QStringList{"1:[14,34)*", "3:[54,64)*"}));
    // A changed coding is saved by deleting its old id and adding it anew, so 1 and 3 appear both
    // here and among the dirty ones. The absorbed 2 appears here alone, since nothing replaces it.
    QCOMPARE(ids(tracker.getHighlightsToDelete()), (QStringList{"1", "2", "3"}));
    QVERIFY(tracker.isDirtyOrNotPresentInCurrent(2));

    // A later edit behind every coding keeps the merged snapshot.
    tracker.processChange({80, 1, 0, 2, 2, 0});
    QCOMPARE(ranges(tracker.highlights()), (QStringList{"1:[14,34)*", "3:[54,64)*"}));
}

// The text is loaded before the tracker gets its target, so the loading itself cannot be taken for
// an edit. The second coding ends at 50 of 60 characters, which leaves room for edits behind it.
void ChangeTrackerTest::init()
{
    m_item = new TessaroTextEdit;
    m_item->setReadOnly(false);
    m_item->setAnswer(2, 3, QString(60, QLatin1Char('a')), 0);
    m_tracker = new DocumentChangeTracker;
    m_tracker->setTarget(m_item);
    m_tracker->setTrackChanges(true);
    m_tracker->setInitialHighlights({coding(1, 10, 20), coding(2, 40, 50)});
}

// The tracker goes first because it watches the item. New objects for each test also mean an empty
// undo stack.
void ChangeTrackerTest::cleanup()
{
    delete m_tracker;
    delete m_item;
}

void ChangeTrackerTest::undoOfATypedCharacterBringsTheInitialCodingsBack()
{
    QSignalSpy fresh(m_tracker, &DocumentChangeTracker::freshHighlightsAvailable);
    insertAt(*m_item, 5, QStringLiteral("x"));
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[11,21)*", "2:[41,51)*"}));

    documentOf(*m_item)->undo();
    // The missing stars are the point: treating the undo as an ordinary deletion at 5 would give
    // the same offsets but leave both codings dirty.
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[10,20)", "2:[40,50)"}));
    QCOMPARE(ranges(m_tracker->currentHighlights()), (QStringList{"1:[10,20)", "2:[40,50)"}));
    // One signal for the insertion and one for the undo.
    QCOMPARE(fresh.count(), 2);
    QVERIFY(m_tracker->getDirty().isEmpty());
    QVERIFY(m_tracker->getHighlightsToDelete().isEmpty());
}

void ChangeTrackerTest::severalEditsAndUndos()
{
    insertAt(*m_item, 5, QStringLiteral("x"));
    // Position 31 lies between the codings, now [11,21) and [41,51), so only the second moves, to
    // [43,53).
    insertAt(*m_item, 31, QStringLiteral("yy"));
    QTextCursor cursor(documentOf(*m_item));
    cursor.setPosition(14);
    cursor.setPosition(16, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Removing [14,16) shortens the first coding from 21 to 19 and pulls the second back by two.
    // Each undo below must return the snapshot from before its own edit, in reverse order.
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[11,19)*", "2:[41,51)*"}));

    documentOf(*m_item)->undo();
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[11,21)*", "2:[43,53)*"}));
    documentOf(*m_item)->undo();
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[11,21)*", "2:[41,51)*"}));
    documentOf(*m_item)->undo();
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[10,20)", "2:[40,50)"}));
    QCOMPARE(m_item->plainText(), QString(60, QLatin1Char('a')));
}

// The insertion at 15 widens coding 1 to 23 and shifts coding 2 by three. Redo must lead from the
// restored initial codings to that same result, dirty flags included.
void ChangeTrackerTest::redoIsProcessedAgain()
{
    insertAt(*m_item, 15, QStringLiteral("xyz"));
    documentOf(*m_item)->undo();
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[10,20)", "2:[40,50)"}));
    documentOf(*m_item)->redo();
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[10,23)*", "2:[43,53)*"}));
    QCOMPARE(ranges(m_tracker->getDirty()), (QStringList{"1:[10,23)*", "2:[43,53)*"}));
}

void ChangeTrackerTest::formattingAndRepaintsRecordNothing()
{
    QSignalSpy fresh(m_tracker, &DocumentChangeTracker::freshHighlightsAvailable);
    m_item->setBold(12, 18);
    // This covers the whole text. Taken for a replacement, it would remove both codings, just as
    // replacing [10,20) does in the adjustment rows.
    m_item->setItalic(0, 60);
    documentOf(*m_item)->markContentsDirty(0, 30);
    m_item->rehighlight();
    QVERIFY(!m_tracker->hasChanges());
    QCOMPARE(fresh.count(), 0);

    // Nor does an edit while tracking is off.
    m_tracker->setTrackChanges(false);
    insertAt(*m_item, 0, QStringLiteral("x"));
    QVERIFY(!m_tracker->hasChanges());
}

void ChangeTrackerTest::withoutTrackingHighlightsNothingIsShown()
{
    QSignalSpy fresh(m_tracker, &DocumentChangeTracker::freshHighlightsAvailable);
    m_tracker->setTrackHighlights(false);
    insertAt(*m_item, 0, QStringLiteral("x"));
    QVERIFY(m_tracker->hasChanges());
    // The two lists part here: highlights() follows the edit, while currentHighlights() keeps the
    // codings from before it and no signal is sent.
    QCOMPARE(ranges(m_tracker->highlights()), (QStringList{"1:[11,21)*", "2:[41,51)*"}));
    QCOMPARE(ranges(m_tracker->currentHighlights()), (QStringList{"1:[10,20)", "2:[40,50)"}));
    QCOMPARE(fresh.count(), 0);
}

void ChangeTrackerTest::discardChanges()
{
    insertAt(*m_item, 0, QStringLiteral("x"));
    QVERIFY(m_tracker->hasChanges());
    m_tracker->discardChanges();
    QVERIFY(!m_tracker->hasChanges());
    // The current codings stay.
    QCOMPARE(ranges(m_tracker->currentHighlights()), (QStringList{"1:[11,21)*", "2:[41,51)*"}));
    // Position 59 is behind both codings, so none of them moves; the edit must count as a change
    // all the same.
    insertAt(*m_item, 59, QStringLiteral("x"));
    QVERIFY(m_tracker->hasChanges());
}

void ChangeTrackerTest::aBurstIsShownOnce500msAfterItsLastEdit()
{
    auto *model = qobject_cast<HighlightsModel *>(m_item->highlights());
    QSignalSpy shown(model, &HighlightsModel::modelReady);
    QElapsedTimer clock;
    for (int i = 0; i < 4; ++i) {
        insertAt(*m_item, 0, QStringLiteral("x"));
        QTest::qWait(150);
    }
    clock.start();
    // The first insertion is already about 600 ms old here. A delay counted from the first edit
    // would have fired, so zero shows that each edit restarts it.
    QCOMPARE(shown.count(), 0);
    QVERIFY(shown.wait(2000));
    // The clock starts about 150 ms after the last edit, which leaves some 350 ms of the delay;
    // 300 allows for timer tolerance.
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    // Waiting longer than the delay gives a surplus second showing time to appear before the count
    // is checked.
    QTest::qWait(600);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(model->rowCount(), 2);
    // Four single characters inserted at 0 move the first start from 10 to 14, so the one showing
    // carries the whole burst.
    QCOMPARE(model->items().first().start(), 14);
}

QTEST_MAIN(ChangeTrackerTest)
#include "tst_changetracker.moc"
