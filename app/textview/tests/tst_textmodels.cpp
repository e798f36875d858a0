// The highlights and memos models of a real text item, offscreen, against the real local
// service: the strip layout, replacing rows, pushes through the session, batches, motif colours
// and the memo refetch. Every step checks the model's exact notices, in order.

#include "batchoperationmanager.h"
#include "connection.h"
#include "helper.h"
#include "highlightsmodel.h"
#include "memosmodel.h"
#include "motifmodel.h"
#include "projectcheck.h"
#include "tessarotextedit.h"
#include "testproject.h"
#include "tpjfile.h"
#include "websockethandler.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Pair = BatchOperationManager::Pair;
using Guard = std::function<void(BatchOperationManager *, bool)>;

// Shared by the codings, memos and answers here, so tests tell texts apart by source alone.
constexpr int QuestionNo = 1;

// Six lines of four characters: line k (from 1) starts at 5 * (k - 1).
const QString SixLines = QStringLiteral("aaaa\nbbbb\ncccc\ndddd\neeee\nffff");

// Writes the model's notices as text, in the order they come.
class Notices : public QObject
{
public:
    // Make it after the first load, so that the log holds only what a later step causes. The
    // lambdas have this object as context, so the connections end with it.
    explicit Notices(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::modelReset, this, [this] { log << "reset"; });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    // Both row numbers are inclusive: "insert 3-4" stands for two new rows.
                    log << QStringLiteral("insert %1-%2").arg(first).arg(last);
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    log << QStringLiteral("remove %1-%2").arg(first).arg(last);
                });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                    // The target is Qt's destination row, counted before the move: "move 3 to 2"
                    // puts row 3 in front of row 2.
                    log << QStringLiteral("move %1 to %2").arg(first).arg(to);
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to, const QVector<int> &roles) {
                    QStringList names;
                    for (int role : roles)
                        names << QString::number(role);
                    // An empty role list means by Qt's convention that everything may have
                    // changed, and is written as "all".
                    log << QStringLiteral("data %1-%2 %3")
                               .arg(from.row())
                               .arg(to.row())
                               .arg(roles.isEmpty() ? QStringLiteral("all") : names.join(','));
                });
        // The cast gives null for another kind of model, so the notices of one model type are
        // added only where they exist.
        if (auto *highlights = qobject_cast<HighlightsModel *>(model)) {
            connect(highlights, &HighlightsModel::modelReady, this, [this] { log << "ready"; });
            connect(highlights, &HighlightsModel::columnsChanged, this,
                    [this] { log << "columns"; });
            connect(highlights, &HighlightsModel::colorsChanged, this, [this] { log << "colours"; });
            connect(highlights, &HighlightsModel::highlightAdded, this,
                    [this](const Highlight &h, QPair<int, int> range) {
                        // The range is half-open and is the one the signal carries, which can be
                        // wider than the coding itself.
                        log << QStringLiteral("added %1 [%2,%3)")
                                   .arg(h.getId())
                                   .arg(range.first)
                                   .arg(range.second);
                    });
            connect(highlights, &HighlightsModel::highlightRemoved, this,
                    [this](const Highlight &h, QPair<int, int> range) {
                        log << QStringLiteral("removed %1 [%2,%3)")
                                   .arg(h.getId())
                                   .arg(range.first)
                                   .arg(range.second);
                    });
        }
        if (auto *memos = qobject_cast<MemosModel *>(model)) {
            connect(memos, &MemosModel::modelReady, this, [this] { log << "ready"; });
            connect(memos, &MemosModel::memoAdded, this,
                    [this](const Memo &m, QPair<int, int> range) {
                        log << QStringLiteral("added %1 [%2,%3)")
                                   .arg(m.getId())
                                   .arg(range.first)
                                   .arg(range.second);
                    });
        }
    }

    // The notices so far, cleared.
    // The notices so far, cleared. The strips' layout that follows a ready model is left out:
    // the text item lays its text out again then, and whether that changes its content size
    // (and so starts the models' 50 ms layout) depends on the text, not on the models.
    QStringList take()
    {
        // Empties the log while handing over its contents, so that each check sees only the
        // notices since the one before.
        QStringList taken = std::exchange(log, {});
        const int ready = taken.lastIndexOf(QStringLiteral("ready"));
        // Runs backwards so that removing an entry does not shift those still to be visited. It
        // stops at the last "ready"; without one nothing is removed. Thus "reset", "ready", "data
        // 0-2 268,269,267" becomes "reset", "ready".
        for (int i = taken.size() - 1; ready >= 0 && i > ready; --i) {
            if (taken.at(i).endsWith(QLatin1String(" 268,269,267")))
                taken.removeAt(i);
        }
        return taken;
    }

    // Open to the tests, which wait for "ready" in it without clearing it.
    QStringList log;
};

// Takes the exclusive end, from which the length is worked out: 5 and 9 give a length of 4.
Highlight coding(int id, int motifId, int sourceId, int start, int end)
{
    return Highlight(id, motifId, sourceId, QuestionNo, QColor(Qt::red), start, end - start, end,
                     QStringLiteral("ann"), QDateTime(QDate(2024, 5, 1), QTime(12, 0)), -1, -1, -1,
                     false);
}

// The text carries the id, so a test can tell from the content alone which memo a row holds.
Memo memo(int id, int sourceId, int start, int end)
{
    return Memo(id, sourceId, QuestionNo, QStringLiteral("note %1").arg(id), start, end - start,
                end, QStringLiteral("ann"), QDateTime(QDate(2024, 5, 1), QTime(12, 0)), 0, 0);
}

// Handles the pushes so far and lets the models' 50 ms layout after a change of the text item's
// size run: the item lays its text out again whenever its codings are ready.
void settleLayout()
{
    // The pushes are handled first because they can start the layout's timer. The 80 ms after that
    // outlast its 50 ms.
    settle();
    QTest::qWait(80);
}

// The ids in row order, which is how the tests check the sorting.
QList<int> ids(const HighlightsModel *model)
{
    QList<int> result;
    for (const Highlight &h : model->items())
        result << h.getId();
    return result;
}

// One text item in read-only mode with the model testers on its two models.
struct Item
{
    Item()
    {
        item.setWidth(400);
        item.setReadOnly(true);
        item.setWrapMode(QQuickTextEdit::WordWrap);
        // The testers check the rules for item models at each change. In QtTest mode a breach
        // fails the running test, even if the test itself does not look for it.
        highlightsTester = std::make_unique<QAbstractItemModelTester>(
            item.highlights(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        memosTester = std::make_unique<QAbstractItemModelTester>(
            item.memos(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Shows the text as the answer of the source at offset, and waits for both models.
    bool show(int sourceId, const QString &text, int offset = 0)
    {
        // Both spies exist before setAnswer(), so a model that is ready during the call is counted
        // too.
        QSignalSpy highlightsReady(item.highlights(), &HighlightsModel::modelReady);
        QSignalSpy memosReady(item.memos(), &MemosModel::modelReady);
        item.setAnswer(QuestionNo, sourceId, Helper::addBodyTags(text), offset);
        // wait() runs only if no signal has come yet; otherwise it would wait for a second one. If
        // the highlights time out, the memos are not awaited and the result is false.
        const bool ready = (!highlightsReady.isEmpty() || highlightsReady.wait())
                           && (!memosReady.isEmpty() || memosReady.wait());
        // Lets the late layout pass, so that a Notices object made after show() starts with a
        // quiet model.
        settleLayout();
        return ready;
    }

    // The line height that makes a strip end on the next line's top.
    qreal lineStep() { return item.positionToRectangle(5).y() - item.positionToRectangle(0).y(); }

    // Declared before the testers: members are destroyed in reverse order, so the testers go
    // before the models they watch.
    TessaroTextEdit item;
    std::unique_ptr<QAbstractItemModelTester> highlightsTester;
    std::unique_ptr<QAbstractItemModelTester> memosTester;
};

} // namespace

// Lets a Guard be stored in a QVariant, which a test data column needs.
Q_DECLARE_METATYPE(Guard)

class TestTextModels : public QObject
{
    Q_OBJECT

private slots:
    // One project and one session serve all the tests. A test therefore stores the codings it
    // needs for its source first, then makes its Item, and attaches Notices last.
    void initTestCase();
    void cleanupTestCase();
    void columns();
    void layoutStopsAtTheTextsEnd();
    void stripHeights_data();
    void stripHeights();
    void replacingRows_data();
    void replacingRows();
    void lateReplyChangesNothing();
    void noSourceEmptiesWithoutRequest();
    void pushesInPlace();
    void pushedIntoWindow();
    void pushDuringBatch_data();
    void pushDuringBatch();
    void batchPushReloads();
    void motifColour();
    void memoPushRefetches();

private:
    // Replaces every coding and memo of the source in the service and waits for the pushes.
    void storeCodings(int sourceId, const QList<Highlight> &codings);
    // Ids are unique over the whole run, because all tests write to the same project. The fixed
    // ids 1 to 3 used elsewhere go straight to a model and never reach the service.
    int nextId() { return m_nextId++; }

    // Holds the project file and deletes it with the test object, which is after cleanupTestCase()
    // has closed the project.
    QTemporaryDir m_dir;
    int m_nextId = 1;
};

void TestTextModels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    // Starts from an empty project and adds only what the tests use: sources 1 to 3, and four
    // motifs, of which 4 stays without codings.
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 3;
    size.motifs = 4;
    QVERIFY(openTestProject(session->dataHelper(),
                            generateTestProject(m_dir.filePath("models.tpj"), size)));
    // The motif model is filled here by hand; motifColour() later sends colour changes through it.
    session->getMotifModel()->setData(session->dataHelper().findAll<Motif>());
    QCOMPARE(session->getMotifModel()->rowCount(), 4);
}

void TestTextModels::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestTextModels::storeCodings(int sourceId, const QList<Highlight> &codings)
{
    TPJFile *session = TPJFile::instance();
    for (const Highlight &old : session->highlights(sourceId, QuestionNo))
        session->deleteHighlight(old);
    for (const Highlight &h : codings)
        session->saveHighlight(h);
    // Waits until the pushes are handled. Without this, those from the setup could reach a model
    // that a test creates afterwards and show up in its log.
    settle();
}

void TestTextModels::columns()
{
    Item fixture;
    TessaroTextEdit &item = fixture.item;
    item.setReadOnly(false);
    item.setAnswer(QuestionNo, 1, Helper::addBodyTags(SixLines), 0);
    // A strip ends one line height below the top of its end position's line. With exactly one line
    // step, it ends where the next line begins.
    item.setLineHeight(fixture.lineStep());
    HighlightsModel *model = item.highlights();
    Notices notices(model);

    // Lines 1-3, 2-4 and 4-5: the first strip ends where line 4 begins, so the third reuses
    // its column.
    model->setExternalHighlights({coding(1, 1, 1, 0, 14), coding(2, 1, 1, 5, 19),
                                  coding(3, 1, 1, 15, 24)},
                                 1, QuestionNo);
    // The columns notice comes before ready, so whoever waits for ready already finds the final
    // number.
    QCOMPARE(notices.take(), QStringList({"reset", "columns", "ready"}));
    QCOMPARE(model->columns(), 2);
    QList<int> columns;
    for (const Highlight &h : model->items())
        columns << h.column();
    QCOMPARE(columns, QList<int>({0, 1, 0}));
    // Equal in whole pixels: this is the touching edge that lets the column be reused.
    QCOMPARE(model->get(0).y2(), model->get(2).y1());

    // No codings: one column, and the model is still ready.
    model->setExternalHighlights({}, 1, QuestionNo);
    QCOMPARE(notices.take(), QStringList({"remove 0-2", "columns", "ready"}));
    QCOMPARE(model->columns(), 1);
    // Nothing changes the second time, neither rows nor columns, yet ready still comes, so a
    // listener waiting for it is not left hanging.
    model->setExternalHighlights({}, 1, QuestionNo);
    QCOMPARE(notices.take(), QStringList({"ready"}));
}

void TestTextModels::layoutStopsAtTheTextsEnd()
{
    Item fixture;
    fixture.item.setReadOnly(false);
    fixture.item.setAnswer(QuestionNo, 1, Helper::addBodyTags(SixLines), 0);
    HighlightsModel *model = fixture.item.highlights();
    // The text has 6 * 4 + 5 = 29 characters, so an end of 30 lies past it. The coding after this
    // one, [20, 24), would fit, but the layout has already stopped.
    Highlight past = coding(2, 1, 1, 12, 30);
    Highlight later = coding(3, 1, 1, 20, 24);
    for (Highlight *h : {&past, &later}) {
        // Marker values that a layout of this text would not give; finding them again proves that
        // the rows were left alone.
        h->setY1(77);
        h->setY2(88);
        h->setColumn(9);
    }
    model->setExternalHighlights({coding(1, 1, 1, 0, 4), past, later}, 1, QuestionNo);
    QCOMPARE(model->get(0).column(), 0);
    QCOMPARE(model->get(0).y1(), int(fixture.item.positionToRectangle(0).y()));
    for (int row : {1, 2}) {
        QCOMPARE(model->get(row).y1(), 77);
        QCOMPARE(model->get(row).y2(), 88);
        QCOMPARE(model->get(row).column(), 9);
    }
    // Only the row that was laid out counts; the preset column 9 does not raise the number.
    QCOMPARE(model->columns(), 1);
}

void TestTextModels::stripHeights_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addRow("first line") << 0 << 4;
    QTest::addRow("line starts") << 5 << 10;
    QTest::addRow("end at a line start") << 7 << 15;
    QTest::addRow("inside the wrapped line") << 40 << 90;
    QTest::addRow("wrap boundary onwards") << 60 << 150;
    // 160 is the cursor position after the last character. It is still within the text and gets a
    // layout, unlike the end of 30 in 29 characters above.
    QTest::addRow("to the last character") << 100 << 160;
}

void TestTextModels::stripHeights()
{
    QFETCH(int, start);
    QFETCH(int, end);
    Item fixture;
    TessaroTextEdit &item = fixture.item;
    // Narrow enough to make the long line wrap, so that positions in one paragraph have different
    // heights.
    item.setWidth(120);
    item.setReadOnly(false);
    // Three short lines, then one that wraps many times; 160 characters in all.
    QString wrapped;
    // Whole pieces of ten are added until there are 150 characters, then cut to 146. The blanks
    // give the word wrap places to break.
    while (wrapped.size() < 146)
        wrapped += QStringLiteral("wwwwwwwww ");
    wrapped.truncate(146);
    const QString text = QStringLiteral("one\ntwo\nthree\n") + wrapped;
    item.setAnswer(QuestionNo, 1, Helper::addBodyTags(text), 0);
    // The three short lines take 4 + 4 + 6 = 14 characters with their line feeds, and 14 + 146 =
    // 160. The data rows rely on this length.
    QCOMPARE(item.plainText().size(), 160);
    // The fraction shows when rounding happens. If the end's line were at 30.5, the sum 44.0 would
    // give 44, while cutting each part first would give 30 + 13 = 43.
    item.setLineHeight(13.5);
    item.highlights()->setExternalHighlights({coding(1, 1, 1, start, end)}, 1, QuestionNo);
    const Highlight laidOut = item.highlights()->get(0);
    QCOMPARE(laidOut.y1(), int(item.positionToRectangle(start).y()));
    QCOMPARE(laidOut.y2(), int(item.positionToRectangle(end).y() + 13.5));
    // Positions 20 and 150 are in the same paragraph. Unless it wraps they have equal heights, and
    // the rows about wrapping would prove nothing.
    QVERIFY(item.positionToRectangle(150).y() > item.positionToRectangle(20).y());
}

void TestTextModels::replacingRows_data()
{
    QTest::addColumn<int>("oldCount");
    QTest::addColumn<int>("newCount");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("0 to 0") << 0 << 0 << QStringList{"ready"};
    // From an empty model the rows come as one reset; the rows below change existing ones step by
    // step.
    QTest::addRow("0 to 3") << 0 << 3 << QStringList{"reset", "ready"};
    QTest::addRow("3 to 3") << 3 << 3 << QStringList{"data 0-2 all", "ready"};
    // The row count is adjusted at the end first, then the rows that both lists share are
    // reported: going from 3 to 5 inserts 3-4 and refreshes 0-2.
    QTest::addRow("3 to 5") << 3 << 5 << QStringList{"insert 3-4", "data 0-2 all", "ready"};
    QTest::addRow("5 to 2") << 5 << 2 << QStringList{"remove 2-4", "data 0-1 all", "ready"};
}

void TestTextModels::replacingRows()
{
    QFETCH(int, oldCount);
    QFETCH(int, newCount);
    QFETCH(QStringList, expected);
    // One coding per line, each strip on the next one's top: always one column.
    const auto codings = [this](int count) {
        QList<Highlight> list;
        for (int line = 0; line < count; ++line)
            list << coding(nextId(), 1, 2, 5 * line, 5 * line + 4);
        return list;
    };
    // Stored before the item exists, so show() loads them and none arrive as pushes.
    storeCodings(2, codings(oldCount));
    Item fixture;
    QVERIFY(fixture.show(2, SixLines));
    HighlightsModel *model = fixture.item.highlights();
    QCOMPARE(model->rowCount(), oldCount);
    Notices notices(model);

    // Changes within a batch reach the model once, when the batch ends.
    BatchOperationManager *manager = TPJFile::instance()->operationManager();
    manager->beginHighlightsBatchUpdate(Pair(2, QuestionNo));
    // Deletes and saves one by one and handles the pushes, all while the batch is open. The empty
    // log after it shows that the model held them back.
    storeCodings(2, codings(newCount));
    QCOMPARE(notices.take(), QStringList());
    manager->endHighlightsBatchUpdate(Pair(2, QuestionNo));
    // Looks at the log without taking it, since the whole sequence is compared two lines further
    // on.
    QTRY_VERIFY(notices.log.contains("ready"));
    settleLayout();
    QCOMPARE(notices.take(), expected);
    QCOMPARE(model->rowCount(), newCount);
    // The number of columns stays at 1 for each pair of counts, which is why no expected list has
    // a "columns" entry.
    QCOMPARE(model->columns(), 1);
}

void TestTextModels::lateReplyChangesNothing()
{
    storeCodings(1, {coding(nextId(), 1, 1, 0, 4)});
    // Two codings against one for source 1, so the row count tells whose reply the model took.
    storeCodings(2, {coding(nextId(), 1, 2, 0, 4), coding(nextId(), 1, 2, 5, 9)});
    Item fixture;
    HighlightsModel *model = fixture.item.highlights();
    Notices notices(model);
    QSignalSpy ready(model, &HighlightsModel::modelReady);
    // The first answer's reply comes after the item moved on to the second.
    fixture.item.setAnswer(QuestionNo, 1, Helper::addBodyTags(SixLines), 0);
    // Follows without a return to the event loop by the test, so the item has moved on before the
    // first reply can be handled here.
    fixture.item.setAnswer(QuestionNo, 2, Helper::addBodyTags(SixLines), 0);
    QTRY_COMPARE(ready.count(), 1);
    settleLayout();
    // Counted again after settling: a second ready would mean that the reply for source 1 was
    // still taken.
    QCOMPARE(ready.count(), 1);
    // The first argument of modelReady is the source it reports.
    QCOMPARE(ready.at(0).at(0).toInt(), 2);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(notices.take(), QStringList({"reset", "ready"}));
}

void TestTextModels::noSourceEmptiesWithoutRequest()
{
    storeCodings(2, {coding(nextId(), 1, 2, 0, 4)});
    Item fixture;
    QVERIFY(fixture.show(2, SixLines));
    HighlightsModel *model = fixture.item.highlights();
    QCOMPARE(model->rowCount(), 1);
    Notices notices(model);
    // Counts the messages that arrive from the service, which shows whether the model asked for
    // anything.
    QSignalSpy replies(TPJFile::instance()->dataHelper().connection()->webSocketHandler(),
                       &WebSocketHandler::messageReceived);
    QSignalSpy changed(model, &HighlightsModel::sourceIdChanged);
    // Source 0 stands for no source: the rows go at once, with a reset and no ready.
    model->setSourceId(0);
    settle();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(notices.take(), QStringList({"reset"}));
    // The one reply is settle()'s own (counted on the connection's thread).
    QTRY_COMPARE(replies.count(), 1);
    // Gives a reply to an unwanted request time to arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(replies.count(), 1);
}

void TestTextModels::pushesInPlace()
{
    TPJFile *session = TPJFile::instance();
    const int a = nextId();
    const int b = nextId();
    const int c = nextId();
    storeCodings(2, {coding(a, 1, 2, 0, 10), coding(b, 1, 2, 8, 12), coding(c, 1, 2, 11, 20)});
    Item fixture;
    QVERIFY(fixture.show(2, SixLines));
    HighlightsModel *model = fixture.item.highlights();
    // Rows are sorted by start: 0, 8, 11.
    QCOMPARE(ids(model), QList<int>({a, b, c}));
    Notices notices(model);

    // The range grows by the rows that overlap the new coding, not by those that overlap only
    // the grown range (c overlaps b).
    const int d = nextId();
    // [9, 10) overlaps a [0, 10) and b [8, 12), which together span [0, 12). c starts at 11 and
    // touches only b, so it does not widen the range.
    session->saveHighlight(coding(d, 1, 2, 9, 10));
    settle();
    QCOMPARE(ids(model), QList<int>({a, b, d, c}));
    QStringList log = notices.take();
    // A pushed coding is appended first, as row 3, and then moved to its sorted place, row 2
    // between b and c.
    QCOMPARE(log.first(), QStringLiteral("insert 3-3"));
    QCOMPARE(log.at(1), QStringLiteral("move 3 to 2"));
    QCOMPARE(log.last(), QStringLiteral("added %1 [0,12)").arg(d));

    // Equal starts: the longer row first.
    const int shorter = nextId();
    const int longer = nextId();
    session->saveHighlight(coding(shorter, 1, 2, 8, 9));
    // Three rows now start at 8, with lengths 17, 4 and 1: longer, b, shorter. They come after a,
    // which starts at 0, and before d at 9.
    session->saveHighlight(coding(longer, 1, 2, 8, 25));
    settle();
    QCOMPARE(ids(model), QList<int>({a, longer, b, shorter, d, c}));

    // The same coding pushed again (here changed) keeps one row, at its new place.
    session->saveHighlight(coding(shorter, 1, 2, 21, 22));
    // Moving shorter to [21, 22) puts it behind c, which starts at 11.
    session->saveHighlight(coding(shorter, 1, 2, 21, 22));
    settle();
    QCOMPARE(ids(model), QList<int>({a, longer, b, d, c, shorter}));
    log = notices.take();
    // The first push leaves row 3 among overlapping rows, the second replaces the last row.
    QVERIFY(log.contains(QStringLiteral("remove 3-3")));
    QVERIFY(log.contains(QStringLiteral("remove 5-5")));
    QVERIFY(log.contains(QStringLiteral("added %1 [0,25)").arg(shorter)));
    QVERIFY(log.contains(QStringLiteral("added %1 [21,22)").arg(shorter)));

    // A coding of another answer, or of another question, changes nothing.
    session->saveHighlight(coding(nextId(), 1, 3, 0, 4));
    Highlight otherQuestion = coding(nextId(), 1, 2, 0, 4);
    otherQuestion.setQuestionId(QuestionNo + 1);
    // Calls the slot by name with a coding that is not stored in the service, so the check of the
    // question id is met without writing to the project.
    model->metaObject()->invokeMethod(model, "onHighlightSaved", Q_ARG(Highlight, otherQuestion));
    settle();
    QCOMPARE(notices.take(), QStringList());

    // A removal signals the range it leaves.
    session->deleteHighlight(coding(d, 1, 2, 9, 10));
    settle();
    QCOMPARE(ids(model), QList<int>({a, longer, b, c, shorter}));
    log = notices.take();
    QCOMPARE(log.first(), QStringLiteral("remove 3-3"));
    QCOMPARE(log.last(), QStringLiteral("removed %1 [0,25)").arg(d));
}

void TestTextModels::pushedIntoWindow()
{
    storeCodings(3, {});
    Item fixture;
    // The item shows 50 characters from position 100 of the answer.
    QVERIFY(fixture.show(3, QString(50, QLatin1Char('x')), 100));
    HighlightsModel *model = fixture.item.highlights();
    QCOMPARE(model->sourceOffset(), 100);
    QCOMPARE(model->sourceLength(), 50);
    Notices notices(model);
    TPJFile *session = TPJFile::instance();
    // [10, 20) ends before the window and [160, 170) starts after it, so neither makes a row.
    session->saveHighlight(coding(nextId(), 1, 3, 10, 20));
    session->saveHighlight(coding(nextId(), 1, 3, 160, 170));
    settle();
    QCOMPARE(notices.take(), QStringList());
    const int before = nextId();
    const int after = nextId();
    // Cut at the window's start to [100, 110), then shifted by the offset of 100 to [0, 10).
    session->saveHighlight(coding(before, 1, 3, 90, 110));
    // Cut at the window's end to [140, 150), which becomes [40, 50).
    session->saveHighlight(coding(after, 1, 3, 140, 160));
    settle();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->get(0).start(), 0);
    QCOMPARE(model->get(0).end(), 10);
    QCOMPARE(model->get(1).start(), 40);
    QCOMPARE(model->get(1).end(), 50);
    const QStringList log = notices.take();
    QVERIFY(log.contains(QStringLiteral("added %1 [0,10)").arg(before)));
    QVERIFY(log.contains(QStringLiteral("added %1 [40,50)").arg(after)));
}

void TestTextModels::pushDuringBatch_data()
{
    QTest::addColumn<Guard>("guard");
    // A guard opens its batch for true and closes it for false, so one test body serves the three
    // kinds. Each begin needs its end, or the session shared by the tests stays in the batch.
    QTest::addRow("answer edit") << Guard([](BatchOperationManager *m, bool on) {
        on ? m->beginEditAnswer(Pair(2, QuestionNo)) : m->endEditAnswer(Pair(2, QuestionNo));
    });
    QTest::addRow("highlight batch") << Guard([](BatchOperationManager *m, bool on) {
        on ? m->beginHighlightsBatchUpdate(Pair(2, QuestionNo))
           : m->endHighlightsBatchUpdate(Pair(2, QuestionNo));
    });
    QTest::addRow("motif batch") << Guard([](BatchOperationManager *m, bool on) {
        // Takes no pair: a motif batch is not tied to one answer and still holds back the pushes
        // for this one.
        on ? m->beginMotifsBatchUpdate() : m->endMotifsBatchUpdate();
    });
}

void TestTextModels::pushDuringBatch()
{
    QFETCH(Guard, guard);
    storeCodings(2, {coding(nextId(), 1, 2, 0, 4)});
    Item fixture;
    QVERIFY(fixture.show(2, SixLines));
    HighlightsModel *model = fixture.item.highlights();
    Notices notices(model);
    BatchOperationManager *manager = TPJFile::instance()->operationManager();
    guard(manager, true);
    const int pushed = nextId();
    TPJFile::instance()->saveHighlight(coding(pushed, 1, 2, 5, 9));
    settle();
    // The service has stored the coding and pushed it, but the model must neither change nor
    // signal while the guard is on.
    QCOMPARE(notices.take(), QStringList());
    QCOMPARE(model->rowCount(), 1);
    guard(manager, false);
    QTRY_VERIFY(notices.log.contains("ready"));
    settleLayout();
    // The end of the batch brings a reload in place of the held push: the log has row changes and
    // a ready, but no "added".
    QCOMPARE(notices.take(), QStringList({"insert 1-1", "data 0-0 all", "ready"}));
    // [5, 9) sorts behind the stored [0, 4), so the pushed coding is the last row.
    QCOMPARE(ids(model).last(), pushed);
}

void TestTextModels::batchPushReloads()
{
    storeCodings(2, {coding(nextId(), 1, 2, 0, 4)});
    Item fixture;
    QVERIFY(fixture.show(2, SixLines));
    HighlightsModel *model = fixture.item.highlights();
    Notices notices(model);
    TPJFile *session = TPJFile::instance();

    // A batch of another answer brings nothing; one of this answer one reload.
    QVERIFY(session->batchSaveHighlights({coding(nextId(), 1, 3, 0, 4)}));
    // Waits out a possible reload and layout first; an empty log checked at once would prove
    // little.
    settleLayout();
    QCOMPARE(notices.take(), QStringList());
    QVERIFY(session->batchSaveHighlights(
        {coding(nextId(), 1, 2, 5, 9), coding(nextId(), 2, 2, 10, 14)}));
    settle();
    QTRY_VERIFY(notices.log.contains("ready"));
    settleLayout();
    // Two codings saved together give one ready: rows 1-2 are new, row 0 is refreshed, and there
    // is no "added" for either.
    QCOMPARE(notices.take(), QStringList({"insert 1-2", "data 0-0 all", "ready"}));
    QCOMPARE(model->rowCount(), 3);
}

void TestTextModels::motifColour()
{
    // Motifs 1, 2 and 1, so a colour change of motif 1 must touch rows 0 and 2 and leave row 1
    // alone.
    storeCodings(2, {coding(nextId(), 1, 2, 0, 4), coding(nextId(), 2, 2, 5, 9),
                     coding(nextId(), 1, 2, 10, 14)});
    Item fixture;
    QVERIFY(fixture.show(2, SixLines));
    HighlightsModel *model = fixture.item.highlights();
    QCOMPARE(model->data(model->index(1), HighlightsModel::TitleRole).toString(),
             TPJFile::instance()->motif(2).title());
    // Keeps the comparison above from passing on two empty titles.
    QVERIFY(!model->data(model->index(1), HighlightsModel::TitleRole).toString().isEmpty());
    QCOMPARE(model->roleNames().value(HighlightsModel::TitleRole), QByteArray("title"));
    Notices notices(model);
    // A copy: the new colour travels only with the signal emitted by hand, so the project stays as
    // it was for the other tests.
    Motif motif = TPJFile::instance()->motif(1);
    motif.setColor(QColor(QStringLiteral("#123456")));
    emit TPJFile::instance()->getMotifModel()->motifColorChanged(motif);
    // One data notice for each row of the motif, from the last row up, then a single colours
    // notice for the model as a whole.
    QCOMPARE(notices.take(), QStringList({"data 2-2 261", "data 0-0 261", "colours"}));
    QCOMPARE(model->get(0).color(), QColor(QStringLiteral("#123456")));
    QVERIFY(model->get(1).color() != QColor(QStringLiteral("#123456")));
    // A motif without rows here signals nothing.
    emit TPJFile::instance()->getMotifModel()->motifColorChanged(TPJFile::instance()->motif(4));
    QCOMPARE(notices.take(), QStringList());
}

void TestTextModels::memoPushRefetches()
{
    TPJFile *session = TPJFile::instance();
    Item fixture;
    QVERIFY(fixture.show(1, SixLines));
    // Set after show(), because lineStep() measures the text that has been laid out.
    fixture.item.setLineHeight(fixture.lineStep());
    MemosModel *model = fixture.item.memos();
    Notices notices(model);

    const int first = nextId();
    session->saveMemo(memo(first, 1, 5, 9));
    settle();
    QTRY_VERIFY(notices.log.contains("ready"));
    settleLayout();
    // The pushed memo is announced first and then fetched. The model was empty, so the fetch comes
    // as a reset, and the strip's layout is reported before ready.
    QCOMPARE(notices.take(), QStringList({QStringLiteral("added %1 [5,9)").arg(first), "reset",
                                          "data 0-0 266,267", "ready"}));
    QCOMPARE(model->get(0).y1(), int(fixture.item.positionToRectangle(5).y()));
    QCOMPARE(model->get(0).y2(), int(fixture.item.positionToRectangle(10).y()));

    // A memo of another text brings nothing; one of an answer being edited waits for the edit's
    // end, which brings one fetch.
    session->saveMemo(memo(nextId(), 2, 0, 4));
    settle();
    QCOMPARE(notices.take(), QStringList());
    BatchOperationManager *manager = session->operationManager();
    // Holds back the memos of this one answer, given as source and question, until the matching
    // end.
    manager->beginEditAnswer(Pair(1, QuestionNo));
    const int second = nextId();
    session->saveMemo(memo(second, 1, 0, 4));
    settle();
    QCOMPARE(notices.take(), QStringList());
    manager->endEditAnswer(Pair(1, QuestionNo));
    QTRY_VERIFY(notices.log.contains("ready"));
    settleLayout();
    // As with the codings, the new row is added at the end and the contents are then rewritten, so
    // the insert names row 1.
    QCOMPARE(notices.take(),
             QStringList({"insert 1-1", "data 0-1 266,267", "data 0-0 all", "ready"}));
    // The second memo starts at 0, before the first one at 5, so it takes row 0 although the
    // insert was at row 1.
    QCOMPARE(model->get(0).memoId(), second);
    QCOMPARE(model->get(0).content(), QStringLiteral("note %1").arg(second));
}

QTEST_MAIN(TestTextModels)
#include "tst_textmodels.moc"
