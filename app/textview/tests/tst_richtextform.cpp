// The rich-text answer form: conversion of a document to tagged, escaped text in the pre-wrap
// body, and the body wrapper's removal.

#include "helper.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Checks the conversion of formatted documents to tagged text, and the way back. The table rows
// describe documents as formatted runs, which fill() inserts; the result is compared as one string
// with Open, the expected inner text and Close. Open and Close therefore spell the wrapper
// exactly, with their line feeds. A second test loads the converted text into a new document and
// converts it again, and a third exercises the adding and removing of the wrapper alone.
const QString Open = QStringLiteral("<body style=\"white-space: pre-wrap;\">\n");
const QString Close = QStringLiteral("\n</body>");

struct Run
{
    QString text;
    int weight;
    bool italic;
    bool underline;
};

// A document of runs; a weight of 0 leaves the weight unset.
void fill(QTextDocument &document, const QList<Run> &runs)
{
    QTextCursor cursor(&document);
    // Each run starts from a fresh format, so no attribute carries over from the run before. A
    // line feed in the text starts a new block.
    for (const Run &run : runs) {
        QTextCharFormat format;
        if (run.weight)
            format.setFontWeight(run.weight);
        if (run.italic)
            format.setFontItalic(true);
        if (run.underline)
            format.setFontUnderline(true);
        cursor.insertText(run.text, format);
    }
}

} // namespace

Q_DECLARE_METATYPE(QList<Run>)

class RichTextFormTest : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void markupCharactersSurviveSetConvertSet_data();
    void markupCharactersSurviveSetConvertSet();
    void removeBodyTagsOnlyAtTheEdges_data();
    void removeBodyTagsOnlyAtTheEdges();
};

void RichTextFormTest::convert_data()
{
    QTest::addColumn<QList<Run>>("runs");
    QTest::addColumn<QString>("inner");

    QTest::addRow("bold second character")
        << QList<Run>{{"a", 0, false, false}, {"b", 75, false, false}}
        << QStringLiteral("a<b>b</b>");
    // The italic goes on from x to y, yet its tag is closed and opened again at the border, which
    // keeps the tags properly nested.
    QTest::addRow("tags in order, closed in reverse")
        << QList<Run>{{"x", 75, true, true}, {"y", 0, true, false}}
        << QStringLiteral("<b><i><u>x</u></i></b><i>y</i>");
    QTest::addRow("demi-bold is heavier than the default")
        << QList<Run>{{"soft", 63, false, false}} << QStringLiteral("<b>soft</b>");
    // The bold run includes the line feed, but the tag closes before it.
    QTest::addRow("runs across lines")
        << QList<Run>{{"one\n", 75, false, false}, {"two", 0, false, true}}
        << QStringLiteral("<b>one</b>\n<u>two</u>");
    QTest::addRow("plain with tabs and blank lines")
        << QList<Run>{{"\nfirst\tcell\n\nlast\n", 0, false, false}}
        << QStringLiteral("\nfirst\tcell\n\nlast\n");
    QTest::addRow("escaped inside tags")
        << QList<Run>{{"a<b>&", 75, false, false}} << QStringLiteral("<b>a&lt;b&gt;&amp;</b>");
}

void RichTextFormTest::convert()
{
    QFETCH(QList<Run>, runs);
    QFETCH(QString, inner);
    QTextDocument document;
    fill(document, runs);
    const QString converted = Helper::convertDocToRichtText(&document);
    QCOMPARE(converted, Open + inner + Close);
    QCOMPARE(Helper::removeBodyTags(converted), inner);
}

void RichTextFormTest::markupCharactersSurviveSetConvertSet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("ampersand, angle brackets") << QStringLiteral("a & b < c > d");
    QTest::addRow("a reference as text") << QStringLiteral("&amp; stays &lt;b&gt;");
    QTest::addRow("tag-like text") << QStringLiteral("<b>not bold</b>");
}

void RichTextFormTest::markupCharactersSurviveSetConvertSet()
{
    QFETCH(QString, text);
    QTextDocument document;
    // The cut after four characters puts the border of the bold run in awkward places: "&amp;
    // stays" becomes a bold "&amp" followed by a plain "; stays".
    fill(document, {{text.left(4), 75, false, false}, {text.mid(4), 0, false, false}});
    const QString converted = Helper::convertDocToRichtText(&document);

    QTextDocument read;
    read.setHtml(converted);
    QCOMPARE(read.toPlainText(), text);
    // The second conversion must equal the first, so a round of loading and converting neither
    // escapes twice nor loses the bold run.
    QCOMPARE(Helper::convertDocToRichtText(&read), converted);
}

void RichTextFormTest::removeBodyTagsOnlyAtTheEdges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addRow("both") << Open + "x" + Close << QStringLiteral("x");
    QTest::addRow("empty text") << Open + Close << QString();
    QTest::addRow("opening only") << Open + "x" << QStringLiteral("x");
    // The two edges are treated separately: the leading space keeps the opening tag in place,
    // while the closing one still goes.
    QTest::addRow("not at the start") << " " + Open + "x" + Close << " " + Open + "x";
    QTest::addRow("no line feed after the tag")
        << QStringLiteral("<body style=\"white-space: pre-wrap;\">x\n</body>")
        << QStringLiteral("<body style=\"white-space: pre-wrap;\">x");
    QTest::addRow("plain") << QStringLiteral("plain") << QStringLiteral("plain");
}

void RichTextFormTest::removeBodyTagsOnlyAtTheEdges()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Helper::removeBodyTags(text), expected);
    // The wrapper is added without a look at the text: where the expected text still holds an
    // opening tag, the result has two.
    QCOMPARE(Helper::addBodyTags(expected), Open + expected + Close);
}

// Needs a GUI application, since a QTextDocument works with fonts.
QTEST_MAIN(RichTextFormTest)
#include "tst_richtextform.moc"
