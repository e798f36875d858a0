// The source text item without a window: the characters it shows against the entity model's
// plain text, setting answers, the readiness of its two models and the formatting toggles.

#include "helper.h"
#include "highlightsmodel.h"
#include "memosmodel.h"
#include "questionanswer.h"
#include "sourcehighlighter.h"
#include "tessarotextedit.h"

#include <QFont>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The item's own QTextDocument, through the QQuickTextDocument that wraps it. The tests read
// formats, undo and listen here directly. The pointer is borrowed: it must not be used after the
// item is gone.
QTextDocument *documentOf(TessaroTextEdit &item)
{
    return item.textDocument()->textDocument();
}

// The character format of each character from..to.
QList<QTextCharFormat> formats(TessaroTextEdit &item, int from, int to)
{
    // Without a selection, charFormat() gives the format of the character before the cursor, so
    // the loop starts at from + 1. For 2 and 6 it visits positions 3 to 6, which are characters 2
    // to 5; the end is exclusive, and equal bounds give an empty list.
    QList<QTextCharFormat> result;
    QTextCursor cursor(documentOf(item));
    for (int position = from + 1; position <= to; ++position) {
        cursor.setPosition(position);
        result.append(cursor.charFormat());
    }
    return result;
}

// Merges only the properties that charFormat sets, so other formatting in the range survives. The
// second setPosition keeps the anchor and so selects from up to, but not including, to.
void format(TessaroTextEdit &item, int from, int to, const QTextCharFormat &charFormat)
{
    QTextCursor cursor(documentOf(item));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(charFormat);
}

// Belongs to source 3 and question 2, the pair that the tests pass to setAnswer(2, 3, ...).
Highlight coding(int id, int start, int length)
{
    return Highlight(id, 1, 3, 2, QColor(Qt::red), start, length, start + length, QString(),
                     QDateTime(), 0, 0, 0, false);
}

} // namespace

// Each test builds its own items and shares no state with the others. Qt Test pairs a test with
// its data by name: the _data slot fills the table and the test runs once per row, fetching the
// columns.
class TextItemTest : public QObject
{
    Q_OBJECT

private slots:
    void itemShowsThePlainTextOfTheEntityModel_data();
    void itemShowsThePlainTextOfTheEntityModel();
    void settingAnAnswerTwiceReloadsTwice();
    void readiness_data();
    void readiness();
    void toggles_data();
    void toggles();
};

void TextItemTest::itemShowsThePlainTextOfTheEntityModel_data()
{
    QTest::addColumn<QString>("markup");
    // Blank lines at both edges, entities and a tab are where a rich text import could drop or
    // fold characters and so change the length.
    QTest::addRow("written form with edge and blank lines") << Helper::addBodyTags(QStringLiteral(
        "\n\nfirst &amp; &lt;second&gt;\n\n\t<b>tab</b> <i>and</i> <u>more</u>\n\n"));
    QTest::addRow("written form, one line") << Helper::addBodyTags(QStringLiteral("one line"));
    QTest::addRow("written form, empty") << Helper::addBodyTags(QString());
    // The emoji lies outside the basic plane and takes two UTF-16 units in a QString: 6 + 2 + 3
    // gives a length of 11, not 10.
    QTest::addRow("surrogate pair") << Helper::addBodyTags(QStringLiteral("smile \U0001F600 ok"));
    // The rows from here on go in without addBodyTags(), so both readers meet the markup as it
    // stands.
    QTest::addRow("wrapped plain text") << QStringLiteral("plain\ntext \twith lines\n");
    QTest::addRow("plain text with a line feed first") << QStringLiteral("\nlead");
    QTest::addRow("two paragraphs with a blank")
        << QStringLiteral("<p>one</p>\n\n<p>two <b>bold</b></p>");
    QTest::addRow("div around p") << QStringLiteral("<div><p>a</p></div>b");
    QTest::addRow("line breaks") << QStringLiteral("<p>a<br>b<br></p>");
    QTest::addRow("list items") << QStringLiteral("<div><ul><li>x</li><li>y</li></ul></div>");
}

void TextItemTest::itemShowsThePlainTextOfTheEntityModel()
{
    QFETCH(QString, markup);
    const QuestionAnswer answer(1, 2, 3, QString(), markup, QDateTime());
    // The panels hand the item the answer's serialised document, the answer editor its markup:
    // both show the characters that every output counts.
    for (const QString &given : {answer.htmlAnswer(), markup}) {
        // A fresh item for each form, so that nothing left from the first load can make the second
        // one pass.
        TessaroTextEdit shown;
        shown.setAnswer(2, 3, given, 0);
        QCOMPARE(shown.plainText(), answer.textAnswer());
    }
    TessaroTextEdit item;
    item.setAnswer(2, 3, markup, 0);
    QCOMPARE(item.text(), answer.textAnswer());

    // What the editor would save reads back at the same length, in the item and the model.
    const QString converted = item.convertDocToRichtText();
    // Codings are kept as character offsets, so a conversion that added or lost a character would
    // shift them. The converted text is therefore read back by a second item and by the entity,
    // and both must equal what the first item showed.
    TessaroTextEdit again;
    again.setAnswer(2, 3, converted, 0);
    QCOMPARE(again.plainText(), item.plainText());
    QCOMPARE(QuestionAnswer(1, 2, 3, QString(), converted, QDateTime()).textAnswer(),
             item.plainText());
}

void TextItemTest::settingAnAnswerTwiceReloadsTwice()
{
    TessaroTextEdit item;
    item.setReadOnly(false);
    // The spies are made before the first setAnswer, so the counts below are totals over both
    // rounds.
    QSignalSpy loaded(&item, &TessaroTextEdit::answerLoaded);
    QSignalSpy preloaded(&item, &TessaroTextEdit::answerPreloaded);
    QSignalSpy sourceChanged(&item, &TessaroTextEdit::sourceIdChanged);
    QSignalSpy questionChanged(&item, &TessaroTextEdit::questionIdChanged);
    QSignalSpy offsetChanged(&item, &TessaroTextEdit::offsetChanged);
    QSignalSpy textChanged(&item, &TessaroTextEdit::textChanged);
    // Listens on the document itself: a contents change shows that the text was really loaded
    // again, although the markup is the same in both rounds.
    QSignalSpy contents(documentOf(item), &QTextDocument::contentsChange);
    const QString markup = Helper::addBodyTags(QStringLiteral("0123456789"));

    for (int call = 1; call <= 2; ++call) {
        // Puts one row into the model before each round, so the row count of 0 afterwards proves
        // that setAnswer emptied it.
        item.highlights()->setData({coding(5, 0, 3)});
        item.memos()->setData({});
        // Drops the changes of the round before; without this the second round would pass on the
        // first one's signals.
        contents.clear();
        item.setAnswer(2, 3, markup, 0);
        QCOMPARE(item.highlights()->rowCount(), 0);
        // The length counts the ten characters shown, not the markup around them.
        QCOMPARE(item.highlights()->sourceLength(), 10);
        QVERIFY(!contents.isEmpty());
        QCOMPARE(loaded.count(), call);
        QCOMPARE(preloaded.count(), call);
        QCOMPARE(textChanged.count(), call);
        // The text is loaded, but the highlighter stays off until a report that the codings are
        // ready, as readiness() checks.
        QVERIFY(!item.highlighter()->enabled());
    }
    // The id signals follow a change of value, not the call: the second round sets the same ids
    // and stays silent. The offset is 0 from the start and so never signals.
    QCOMPARE(sourceChanged.count(), 1);
    QCOMPARE(questionChanged.count(), 1);
    QCOMPARE(offsetChanged.count(), 0);
    QCOMPARE(item.sourceId(), 3);
    QCOMPARE(item.questionId(), 2);

    // An empty answer gives the models a length of 0.
    item.setAnswer(2, 3, QString(), 0);
    QCOMPARE(item.highlights()->sourceLength(), 0);
}

// The item waits for source 3 with the window of 10 characters from 0. In read-only mode a report
// is refused only if both source and window differ; an editable item takes each of the reports
// below.
void TextItemTest::readiness_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("sourceId");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("read-only, other source, same window") << true << 4 << 10 << true;
    QTest::addRow("read-only, other source, other window") << true << 4 << 9 << false;
    QTest::addRow("read-only, same source, other window") << true << 3 << 9 << true;
    QTest::addRow("editable, other source, same window") << false << 4 << 10 << true;
    QTest::addRow("editable, other source, other window") << false << 4 << 9 << true;
}

void TextItemTest::readiness()
{
    QFETCH(bool, readOnly);
    QFETCH(int, sourceId);
    QFETCH(int, length);
    QFETCH(bool, accepted);
    TessaroTextEdit item;
    item.setReadOnly(readOnly);
    item.setAnswer(2, 3, Helper::addBodyTags(QStringLiteral("0123456789")), 0);
    QSignalSpy loaded(&item, &TessaroTextEdit::answerLoaded);

    // The signals are emitted by hand in place of the models' own reports. The memos come first
    // and alone must not finish the load; the report of the highlights decides.
    emit item.memos()->modelReady(sourceId, 2, 0, length);
    QCOMPARE(loaded.count(), 0);
    emit item.highlights()->modelReady(sourceId, 2, 0, length);
    QCOMPARE(item.highlighter()->enabled(), accepted);
    QCOMPARE(loaded.count(), accepted ? 1 : 0);

    // The report that the item waits for is always taken.
    emit item.highlights()->modelReady(3, 2, 0, 10);
    QVERIFY(item.highlighter()->enabled());
}

void TextItemTest::toggles_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // Weights are on QFont's scale of 50 normal, 63 demi-bold and 75 bold. A presetWeight of 0
    // means that the text is left as loaded.
    QTest::addColumn<int>("presetWeight");
    QTest::addColumn<int>("presetTo");
    QTest::addColumn<int>("expectedWeight");

    QTest::addRow("plain range becomes bold") << 2 << 6 << 0 << 0 << 75;
    QTest::addRow("bold range becomes normal") << 2 << 6 << 75 << 6 << 50;
    // The preset covers characters 2 to 4 and leaves 5 normal. A mixed range becomes bold as a
    // whole; only a range that is bold throughout goes back to normal.
    QTest::addRow("bold but the last character") << 2 << 6 << 75 << 5 << 75;
    QTest::addRow("demi-bold is not bold") << 2 << 6 << 63 << 6 << 75;
}

void TextItemTest::toggles()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, presetWeight);
    QFETCH(int, presetTo);
    QFETCH(int, expectedWeight);
    TessaroTextEdit item;
    item.setReadOnly(false);
    item.setAnswer(2, 3, Helper::addBodyTags(QStringLiteral("0123456789")), 0);
    QTextDocument *document = documentOf(item);
    if (presetWeight) {
        QTextCharFormat preset;
        preset.setFontWeight(presetWeight);
        format(item, start, presetTo, preset);
    }
    // Taken after the preset, which is an undo step of its own. The single undo() below must come
    // back to exactly this state, with the preset still in place.
    const QList<QTextCharFormat> before = formats(item, 0, 10);

    // One toggle is one step of the document's undo history.
    item.setBold(start, end);
    const QList<QTextCharFormat> bold = formats(item, 0, 10);
    document->undo();
    QCOMPARE(formats(item, 0, 10), before);
    document->redo();
    QCOMPARE(formats(item, 0, 10), bold);
    // Each character is checked, since a mixed range must end with one weight throughout.
    for (const QTextCharFormat &charFormat : formats(item, start, end))
        QCOMPARE(charFormat.fontWeight(), expectedWeight);
    // Outside the range nothing changed.
    QCOMPARE(formats(item, 0, 1).first().fontWeight(), 50);
    // Characters 0 and 9 lie on either side of the range 2 to 6 and must keep the normal weight.
    QCOMPARE(formats(item, 9, 10).first().fontWeight(), 50);

    // Italic and underline go on, then off, one step each.
    item.setItalic(start, end);
    item.setUnderline(start, end);
    // Both properties are read together, so this also shows that setting underline keeps the
    // italic set before it.
    for (const QTextCharFormat &charFormat : formats(item, start, end))
        QVERIFY(charFormat.fontItalic() && charFormat.fontUnderline());
    item.setItalic(start, end);
    item.setUnderline(start, end);
    for (const QTextCharFormat &charFormat : formats(item, start, end))
        QVERIFY(!charFormat.fontItalic() && !charFormat.fontUnderline());

    // An empty range changes nothing.
    const QString written = item.convertDocToRichtText();
    // Start equals end, so there is no character to toggle. Comparing the written form would also
    // reveal a format that changed elsewhere in the text.
    item.setBold(5, 5);
    QCOMPARE(item.convertDocToRichtText(), written);
}

QTEST_MAIN(TextItemTest)
#include "tst_textitem.moc"
