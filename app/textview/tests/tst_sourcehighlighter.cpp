// The source highlighter on the formats of the text item's document: what it paints for
// codings, overlaps and the current coding, how repaints are coalesced and limited to their
// range, and that its own whole repaint sets the formats that the base class sets.

#include "helper.h"
#include "sourcehighlighter.h"
#include "tessarotextedit.h"

#include <QQuickTextDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// Positions count characters of the whole document, a block separator included. The tables and
// lists fill the members by position, so their order here must stay id, start, length, colour.
struct Coding
{
    int id;
    int start;
    int length;
    QString color;
};

QTextDocument *documentOf(TessaroTextEdit &item)
{
    return item.textDocument()->textDocument();
}

QList<Highlight> codings(const QList<Coding> &list)
{
    QList<Highlight> result;
    // The end handed to Highlight is start + length and lies just past the coding: {1, 5, 25}
    // covers [5, 30).
    for (const Coding &c : list)
        result.append(Highlight(c.id, 1, 3, 2, QColor(c.color), c.start, c.length,
                                c.start + c.length, QString(), QDateTime(), 0, 0, 0, false));
    // The order is that of Highlight's own comparison, and equal codings stay as listed. The
    // random lists below come unsorted, so this step orders them before they reach setModel().
    std::stable_sort(result.begin(), result.end());
    return result;
}

// Each painted range as "block:start+length:background/foreground".
QStringList painted(QTextDocument *document)
{
    QStringList result;
    int number = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++number) {
        // Highlighter formats sit in the block's layout, not in the document's character formats,
        // so the text's own formatting does not show up here. Starts count from the block, not the
        // document. A format without a foreground reads as #000000, the colour of an unset brush.
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            result.append(QStringLiteral("%1:%2+%3:%4/%5")
                              .arg(number)
                              .arg(range.start)
                              .arg(range.length)
                              .arg(range.format.background().color().name(),
                                   range.format.foreground().color().name()));
    }
    return result;
}

void clearFormats(QTextDocument *document)
{
    // Empties the layouts, so that formats found after the next repaint come from that repaint and
    // not from an earlier one.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout()->clearFormats();
}

// An item showing text with the codings painted.
void show(TessaroTextEdit &item, const QString &text, const QList<Coding> &list)
{
    // The text goes in first, because the codings are positions in it. The highlighter is left
    // enabled, so a test of the disabled state has to switch it off afterwards.
    item.setAnswer(2, 3, Helper::addBodyTags(text), 0);
    item.highlighter()->setModel(codings(list));
    item.highlighter()->setEnabled(true);
}

} // namespace

// Needed for QList<Coding> to be a column type in addColumn() and QFETCH. The macro specialises a
// Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Coding>)

class SourceHighlighterTest : public QObject
{
    Q_OBJECT

private slots:
    void paints_data();
    void paints();
    void delayedRequestsGiveOneRepaint();
    void rangeRepaintsOnlyItsBlocks();
    void currentCodingChanges();
    void removalOfAnUnknownCodingRepaintsNothing();
    void codingPushedAgainReplacesItself();
    void wholeRepaintEqualsTheBaseClass();
    void selectionSurvivesRehighlight();
};

void SourceHighlighterTest::paints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Coding>>("list");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("expected");

    // 30 characters, so the codings of the one-block rows end before the text does.
    const QString line = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    const QString red = QStringLiteral("#ff0000");
    const QString yellow = QStringLiteral("#ffff00");
    // [0, 10) and [5, 15) share just [5, 10), yet the whole run [0, 15) takes the overlap colour.
    QTest::addRow("overlap in the fixed colour")
        << line << QList<Coding>{{1, 0, 10, red}, {2, 5, 10, yellow}} << -1 << true
        << QStringList{"0:0+15:#375687/#ffffff"};
    // Coding 1 shows its own red over [0, 10). The rest of the run, [10, 15), keeps the overlap
    // colour although coding 2 is alone there.
    QTest::addRow("current coding on top")
        << line << QList<Coding>{{1, 0, 10, red}, {2, 5, 10, yellow}} << 1 << true
        << QStringList{"0:0+10:#ff0000/#ffffff", "0:10+5:#375687/#ffffff"};
    // Ends are exclusive: [0, 10) and [10, 20) share no character and so are no overlap. The text
    // is white on red and black on yellow.
    QTest::addRow("touching codings keep their colours")
        << line << QList<Coding>{{1, 0, 10, red}, {2, 10, 10, yellow}} << -1 << true
        << QStringList{"0:0+10:#ff0000/#ffffff", "0:10+10:#ffff00/#000000"};
    QTest::addRow("touching codings of one colour are one range")
        << line << QList<Coding>{{1, 0, 10, red}, {2, 10, 10, red}} << -1 << true
        << QStringList{"0:0+20:#ff0000/#ffffff"};
    // [5, 8) and [10, 15) do not meet each other, but both lie in [0, 20), which joins the three
    // into one run.
    QTest::addRow("nested codings make one run")
        << line << QList<Coding>{{1, 0, 20, red}, {2, 5, 3, yellow}, {3, 10, 5, red}} << -1 << true
        << QStringList{"0:0+20:#375687/#ffffff"};
    // The separator at position 10 counts, so block 1 starts at 11. Of [5, 30), block 0 gets 5 to
    // 10 and block 1 gets 11 to 30, which is 19 characters.
    QTest::addRow("a coding over two blocks")
        << QStringLiteral("0123456789\n") + line << QList<Coding>{{1, 5, 25, yellow}} << -1 << true
        << QStringList{"0:5+5:#ffff00/#000000", "1:0+19:#ffff00/#000000"};
    // The blocks start at 0, 11 and 22. Coding 1 begins before block 1 but reaches 4 characters
    // into it, so painting that block must take in codings that start earlier than the block does.
    QTest::addRow("a long coding before a block's own")
        << QStringLiteral("0123456789\nabcdefghij\nklmnopqrst")
        << QList<Coding>{{1, 0, 15, red}, {2, 16, 2, yellow}, {3, 25, 2, yellow}} << -1 << true
        << QStringList{"0:0+10:#ff0000/#ffffff", "1:0+4:#ff0000/#ffffff", "1:5+2:#ffff00/#000000",
                       "2:3+2:#ffff00/#000000"};
    QTest::addRow("switched off") << line << QList<Coding>{{1, 0, 10, red}} << 1 << false
                                  << QStringList{};
    QTest::addRow("no codings") << line << QList<Coding>{} << -1 << true << QStringList{};
}

void SourceHighlighterTest::paints()
{
    QFETCH(QString, text);
    QFETCH(QList<Coding>, list);
    QFETCH(int, current);
    QFETCH(bool, enabled);
    QFETCH(QStringList, expected);
    TessaroTextEdit item;
    show(item, text, list);
    // The codings are already painted at this point, so the row that is switched off checks that
    // disabling removes paint, even that of a current coding.
    item.highlighter()->setCurrentHighlight(current);
    item.highlighter()->setEnabled(enabled);
    QCOMPARE(painted(documentOf(item)), expected);
}

void SourceHighlighterTest::delayedRequestsGiveOneRepaint()
{
    TessaroTextEdit item;
    show(item, QStringLiteral("some text"), {{1, 0, 4, "#ff0000"}});
    // Lets work left over from show() run before the count is taken, so that it is not mistaken
    // for a repaint of the requests below.
    QCoreApplication::processEvents();
    const int before = item.highlighter()->repaintCount();
    for (int i = 0; i < 3; ++i)
        item.highlighter()->requestDelayedRehighlight(0);
    QCOMPARE(item.highlighter()->repaintCount(), before);
    QTRY_COMPARE(item.highlighter()->repaintCount(), before + 1);
    // The count has just reached before + 1. The extra wait gives a second queued repaint time to
    // show itself.
    QTest::qWait(20);
    QCOMPARE(item.highlighter()->repaintCount(), before + 1);
}

void SourceHighlighterTest::rangeRepaintsOnlyItsBlocks()
{
    TessaroTextEdit item;
    show(item, QStringLiteral("line zero\nline one\nline two\nline three\nline four"), {});
    QTextDocument *document = documentOf(item);
    // A mark in blocks 0 and 4 that only a repaint of those blocks would remove.
    QTextLayout::FormatRange mark;
    mark.start = 0;
    mark.length = 2;
    mark.format.setBackground(QColor(Qt::green));
    document->findBlockByNumber(0).layout()->setFormats({mark});
    document->findBlockByNumber(4).layout()->setFormats({mark});
    // Created after the marks are set, so it records what the highlighter reports. The arguments
    // are position, characters removed and characters added; a repaint leaves the text alone, so
    // the last two are equal.
    QSignalSpy changes(document, &QTextDocument::contentsChange);

    // A coding over blocks 1 and 2 ("one\nline t").
    const Highlight added = codings({{7, 15, 10, "#ff0000"}}).first();
    // The range is start and end, not start and length. Block 1 starts at 10 and block 2 at 19, so
    // [15, 25) becomes 5+3 and 0+6 in the blocks.
    item.highlighter()->highlightAdded(added, {15, 25});
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first(), (QList<QVariant>{15, 10, 10}));
    QCOMPARE(painted(document), (QStringList{"0:0+2:#00ff00/#000000", "1:5+3:#ff0000/#ffffff",
                                             "2:0+6:#ff0000/#ffffff", "4:0+2:#00ff00/#000000"}));

    changes.clear();
    // Removal repaints the same range: blocks 1 and 2 lose their paint while both marks stay.
    item.highlighter()->highlightRemoved(added, {15, 25});
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first(), (QList<QVariant>{15, 10, 10}));
    QCOMPARE(painted(document), (QStringList{"0:0+2:#00ff00/#000000", "4:0+2:#00ff00/#000000"}));
}

void SourceHighlighterTest::currentCodingChanges()
{
    TessaroTextEdit item;
    show(item, QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
         {{1, 0, 10, "#ff0000"}, {2, 5, 10, "#ffff00"}, {3, 20, 3, "#ffff00"}});
    SourceHighlighter *highlighter = item.highlighter();
    QSignalSpy changes(documentOf(item), &QTextDocument::contentsChange);
    QSignalSpy currentChanged(highlighter, &SourceHighlighter::currentHighlightChanged);

    highlighter->setCurrentHighlight(1);
    // No coding was current before, so the new one's range is the whole change. takeFirst()
    // empties the spy step by step, which lets the isEmpty() checks catch surplus repaints.
    QCOMPARE(changes.takeFirst(), (QList<QVariant>{0, 10, 10}));
    // Overlapping old and new current codings: one range over both.
    highlighter->setCurrentHighlight(2);
    QCOMPARE(changes.takeFirst(), (QList<QVariant>{0, 15, 15}));
    QVERIFY(changes.isEmpty());
    // Apart: the old range, then the new one.
    highlighter->setCurrentHighlight(3);
    QCOMPARE(changes.takeFirst(), (QList<QVariant>{5, 10, 10}));
    QCOMPARE(changes.takeFirst(), (QList<QVariant>{20, 3, 3}));
    // None current: the old range only.
    highlighter->setCurrentHighlight(-1);
    QCOMPARE(changes.takeFirst(), (QList<QVariant>{20, 3, 3}));
    QVERIFY(changes.isEmpty());
    QCOMPARE(highlighter->currentHighlight(), -1);
    // The id was set on the highlighter, and the item must report the same one.
    QCOMPARE(item.currentHighlight(), -1);
    QCOMPARE(currentChanged.count(), 4);
    // The same id again does nothing; an unknown id still repaints the old coding.
    highlighter->setCurrentHighlight(-1);
    QCOMPARE(currentChanged.count(), 4);
    // This time the id goes in through the item, which has to reach the highlighter for the old
    // coding to be repainted.
    item.setCurrentHighlight(1);
    changes.clear();
    item.setCurrentHighlight(99);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(highlighter->currentHighlight(), -1);
}

// A coding pushed again under its listed id (saved again, moved) is one coding: painted in its
// colour at its new place, never as its own overlap, and its old place is painted again.
void SourceHighlighterTest::codingPushedAgainReplacesItself()
{
    TessaroTextEdit item;
    show(item, QStringLiteral("abcdefghijklmnopqrstuvwxyz"), {{1, 0, 10, "#ff0000"}});
    QSignalSpy changes(documentOf(item), &QTextDocument::contentsChange);
    SourceHighlighter *highlighter = item.highlighter();
    // Were the old entry kept beside the new one, the two would share [0, 10) and be painted as an
    // overlap.
    highlighter->highlightAdded(codings({{1, 0, 10, "#ff0000"}}).first(), {0, 10});
    QCOMPARE(highlighter->codings().size(), 1);
    QVERIFY(highlighter->overlapRuns().isEmpty());
    QCOMPARE(painted(documentOf(item)), QStringList{"0:0+10:#ff0000/#ffffff"});

    changes.clear();
    highlighter->highlightAdded(codings({{1, 15, 5, "#ff0000"}}).first(), {15, 20});
    QCOMPARE(highlighter->codings().size(), 1);
    QCOMPARE(highlighter->codings().first().start(), 15);
    // Old place [0, 10) and new place [15, 20) are reported as one range over both, gap included,
    // unlike a change of the current coding between places that lie apart.
    QCOMPARE(changes.takeFirst(), (QList<QVariant>{0, 20, 20}));
    QCOMPARE(painted(documentOf(item)), QStringList{"0:15+5:#ff0000/#ffffff"});
}

void SourceHighlighterTest::removalOfAnUnknownCodingRepaintsNothing()
{
    TessaroTextEdit item;
    show(item, QStringLiteral("abcdefghij"), {{1, 0, 5, "#ff0000"}});
    QSignalSpy changes(documentOf(item), &QTextDocument::contentsChange);
    // Range and colour are those of coding 1, but id 9 is not listed, so coding 1 has to stay.
    item.highlighter()->highlightRemoved(codings({{9, 0, 5, "#ff0000"}}).first(), {0, 5});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(item.highlighter()->codings().size(), 1);
}

void SourceHighlighterTest::wholeRepaintEqualsTheBaseClass()
{
    // The fixed seed makes a failing round come back on the next run.
    QRandomGenerator random(56);
    // #375687 is also the overlap colour, so a coding can look just like an overlap run beside it.
    const QStringList colors = {"#ff0000", "#00ff00", "#375687", "#202020", "#ffffff"};
    for (int round = 0; round < 40; ++round) {
        QString text;
        const int length = random.bounded(1, 120);
        for (int i = 0; i < length; ++i)
            text += random.bounded(8) == 0 ? QLatin1Char('\n') : QChar('a' + random.bounded(26));
        QList<Coding> list;
        const int count = random.bounded(0, 8);
        for (int i = 0; i < count; ++i) {
            // The upper bound of bounded() is exclusive: the start lies inside the text and the
            // length runs from 1 to length - start, so no coding reaches past the end.
            const int start = random.bounded(length);
            list.append({i + 1, start, random.bounded(1, length - start + 1),
                         colors.at(random.bounded(colors.size()))});
        }
        TessaroTextEdit item;
        show(item, text, list);
        // Gives -1 to count. The ids run from 1 to count, so -1 and 0 stand for no listed coding.
        item.highlighter()->setCurrentHighlight(random.bounded(-1, count + 1));
        item.highlighter()->rehighlight();
        QTextDocument *document = documentOf(item);
        const QStringList ours = painted(document);

        clearFormats(document);
        // The qualified call picks the base class's repaint, which goes through highlightBlock()
        // block by block; the plain call above took the highlighter's own.
        item.highlighter()->QSyntaxHighlighter::rehighlight();
        QCOMPARE(ours, painted(document));
    }
}

void SourceHighlighterTest::selectionSurvivesRehighlight()
{
    TessaroTextEdit item;
    show(item, QStringLiteral("abcdefghijklmnop"), {{1, 2, 6, "#ff0000"}});
    // The selection starts inside the coding [2, 8) and ends beyond it, so it crosses an edge of
    // the painted range.
    item.select(5, 12);
    item.highlighter()->rehighlight();
    QCOMPARE(item.selectionStart(), 5);
    QCOMPARE(item.selectionEnd(), 12);
}

QTEST_MAIN(SourceHighlighterTest)
#include "tst_sourcehighlighter.moc"
