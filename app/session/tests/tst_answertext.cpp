// Answer texts: markup and wrapping, the plain and tagged text derived from the parsed document,
// excerpts, cleaning of illegal characters, and encryption on the way to and from the service.

#include "elfhash.h"
#include "htmldocument.h"
#include "questionanswer.h"
#include "questionmodel.h"
#include "simplecrypt.h"
#include "sourcemodel.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The body tag that plain text is stored in. Expected values are compared with it character by
// character, so it must match the class's own wrapper exactly, blanks and semicolon included.
const QString Wrapper = QStringLiteral("<body style=\"white-space: pre-wrap;\">");

QString wrapped(const QString &text)
{
    return Wrapper + text + QStringLiteral("</body>");
}

// The digest in the form the session takes as password hash: 32 hexadecimal characters. The key
// test further down relies on that length when it splits the digest into two halves of 16.
QByteArray passwordHash(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex();
}

// An answer as the service would send it. The id 7 also appears in the warning that
// undecryptableAnswerIsInvalid() expects, so the two have to change together.
QJsonObject answerJson(const QString &text)
{
    return QJsonObject{{"id", 7},         {"questionId", 2}, {"sourceId", 3},
                       {"author", "ann"}, {"answer", text},  {"timestamp", "2026-12-16T10:00:00Z"}};
}

// The value of argument key in a GraphQL argument list, unquoted and unescaped.
QString argument(const QStringList &arguments, const QString &key)
{
    for (const QString &item : arguments) {
        // The colon is part of the comparison, so a key that is merely the beginning of a longer
        // name does not match.
        if (item.startsWith(key + QLatin1Char(':'))) {
            QString value = item.mid(key.size() + 1);
            // Numbers come without quotes and are returned as they stand; from a quoted value the
            // first and last characters are cut.
            if (value.startsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            // Only escaped quotes are turned back; other backslash sequences stay as sent.
            return value.replace(QLatin1String("\\\""), QLatin1String("\""));
        }
    }
    return QString();
}

// The pruning of an excerpt done literally on a whole copy of the document: every node is
// visited, positions are counted as it goes, and what holds nothing of the range is removed.
bool isLineEnding(const HtmlDocument::Node *node)
{
    using Tag = HtmlDocument::Tag;
    static const QList<Tag> tags = {Tag::Address, Tag::Blockquote, Tag::Dd, Tag::Div, Tag::H1,
                                    Tag::H2,      Tag::H3,         Tag::H4, Tag::H5,  Tag::H6,
                                    Tag::Hr,      Tag::Li,         Tag::P};
    // Elements in this list end a line, so each counts as one extra position after its content.
    // Containers such as ul, ol, dl and pre are not in it and add nothing of their own.
    return node->isElement() && tags.contains(node->tag());
}

// Returns whether the node keeps anything of the range from..to. The position runs through the
// whole walk in pos, and s holds the start of the text visited last, so both must be shared by all
// recursive calls and start at 0 for each document.
bool prune(HtmlDocument &document, HtmlDocument::Node *node, int &pos, int &s, int from, int to)
{
    if (node->hasChildren()) {
        bool kept = false;
        // The list is copied because the loop removes children from the node while going through
        // them.
        const std::vector<HtmlDocument::Node *> children = node->children();
        for (HtmlDocument::Node *child : children) {
            const bool childKept = prune(document, child, pos, s, from, to);
            // The line end is counted even for a child about to be removed, since positions refer
            // to the whole text. In two paragraphs "one" and "two", the second starts at 4 whether
            // or not the first is kept. The child is also read here before it can be removed.
            if (isLineEnding(child))
                ++pos;
            if (childKept)
                kept = true;
            else
                document.removeNode(child);
        }
        return kept;
    }
    if (node->isText()) {
        s = pos;
        pos += node->text().size();
        // A text that ends at or before the range, or starts after it, is dropped. One that starts
        // exactly at the end passes and is cut to nothing below: for 2..6 in "a bold c", the last
        // text starts at 6 and stays as an empty node, which keeps its parent.
        if (pos <= from || s > to)
            return false;
        // A text wholly inside the range is kept without being rewritten.
        if (s >= from && pos <= to)
            return true;
        // The range is turned into offsets within this text. For 2..5 over paragraphs "one" and
        // "two", the first text (0 to 3) gives begin 2 and end 3, so "e"; the second (4 to 7)
        // gives begin 0 and end 1, so "t".
        const int begin = std::max(0, from - s);
        const int end = pos < to ? node->text().size() : to - s;
        // An empty or reversed range ends up with end not above begin and leaves an empty text,
        // but the node still counts as kept.
        document.setText(node, end > begin ? node->text().mid(begin, end - begin) : QString());
        return true;
    }
    if (node->isElement(HtmlDocument::Tag::Br)) {
        ++pos;
        // The break is compared by its end and by the start of the text before it, not by its own
        // start. In "ab", break, "cd" with range 0..2, pos is 3 and s is 0, so the break stays
        // although it lies past the range, and the excerpt reads "ab" with a line feed.
        return pos >= from && s <= to;
    }
    // Comments and elements without children hold nothing of the text. Rules, empty paragraphs and
    // an empty head are thus removed from an excerpt, even where their line end was counted.
    return false;
}

// Gives the text of a pruned tree by the same counting as prune(): a line feed after each
// line-ending child and one for each break.
QString literalText(const HtmlDocument::Node *node)
{
    QString out;
    if (node->hasChildren()) {
        for (const HtmlDocument::Node *child : node->children()) {
            out += literalText(child);
            // A rule has no content of its own, yet its line end is written here, so "a", hr, "b"
            // reads as two lines.
            if (isLineEnding(child))
                out += QLatin1Char('\n');
        }
    } else if (node->isText()) {
        out += node->text();
    } else if (node->isElement(HtmlDocument::Tag::Br)) {
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace

// Each slot ending in _data fills the table for the test of the same name, which Qt Test then runs
// once per row. Most tests build answers directly and need no project; the password and title
// tests also use the one session shared by the whole program. Qt Test runs the slots in the order
// of declaration, which matters for the last one.
class TestAnswerText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void derivedTexts_data();
    void derivedTexts();
    void plainTextAsParsed_data();
    void plainTextAsParsed();
    void serialisedDocument_data();
    void serialisedDocument();
    void serialisationParsesBackToSameText_data();
    void serialisationParsesBackToSameText();
    void taggedText_data();
    void taggedText();

    void removeIllegalCharacters_data();
    void removeIllegalCharacters();
    void setAnswerCleansAndDerives();

    void excerpt_data();
    void excerpt();
    void excerptOfExcerptAddsOffsets();
    void excerptOfWrittenFormCountsThePlainText();
    void textRuns();
    void excerptMatchesLiteralPruning_data();
    void excerptMatchesLiteralPruning();

    void copiesKeepTheirOwnDocument();
    void readFromJson();
    void jsonWithoutTimestampIsInvalid();
    void clearTextWithoutPassword();
    void passwordEncryptsOnTheWayOut();
    void explicitCipher();
    void undecryptableAnswerIsInvalid();
    void questionAndSourceTitle();
};

void TestAnswerText::cleanup()
{
    // The session outlives each test, so a password left in it would make the following tests
    // encrypt their answers and fail to read clear JSON.
    TPJFile::instance()->setPasswordHash(QByteArray());
}

void TestAnswerText::derivedTexts_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<bool>("isHtml");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");

    QTest::addRow("plain text") << "hello" << false << wrapped("hello") << "hello";
    QTest::addRow("empty text") << "" << false << wrapped("") << "";
    QTest::addRow("paragraphs") << "<p>one</p><p>two</p>" << true << "<p>one</p><p>two</p>"
                                << "one\ntwo\n";
    // An answer that does not count as HTML is stored inside the wrapper with its characters
    // unchanged, but the text is still read from the parsed result. The capital P therefore ends a
    // line although isHtml() is false.
    QTest::addRow("upper-case tag is plain")
        << "<P>one</P>" << false << wrapped("<P>one</P>") << "one\n";
    QTest::addRow("doctype is plain")
        << "<!DOCTYPE html><p>x</p>" << false << wrapped("<!DOCTYPE html><p>x</p>") << "x\n";
    QTest::addRow("tag in plain text") << "a<b>c" << false << wrapped("a<b>c") << "ac";
    // The reference stays as typed in the stored markup and is resolved only in the derived text.
    QTest::addRow("reference in plain text")
        << "fish &amp; chips" << false << wrapped("fish &amp; chips") << "fish & chips";
    QTest::addRow("line break") << "a<br>b" << false << wrapped("a<br>b") << "a\nb";
    QTest::addRow("rule") << "a<hr>b" << false << wrapped("a<hr>b") << "a\nb";
    QTest::addRow("inline tags") << "<p>x <i>y</i> <span>z</span><img src=\"a.png\"></p>" << true
                                 << "<p>x <i>y</i> <span>z</span><img src=\"a.png\"></p>"
                                 << "x y z\n";
    // Each line-ending element adds its own feed. The two at the end come from dd and from the div
    // around everything, while ol and dl add none.
    QTest::addRow("blocks") << "<div><h1>T</h1><blockquote>q</blockquote><ol><li>a</li><li>b</li>"
                               "</ol><address>x</address><dl><dd>d</dd></dl></div>"
                            << true
                            << "<div><h1>T</h1><blockquote>q</blockquote><ol><li>a</li><li>b</li>"
                               "</ol><address>x</address><dl><dd>d</dd></dl></div>"
                            << "T\nq\na\nb\nx\nd\n\n";
    // A pre element counts as HTML but does not end a line, so no feed follows. Its leading blanks
    // are kept.
    QTest::addRow("prefix match") << "<pre>  x</pre>" << true << "<pre>  x</pre>"
                                  << "  x";
    QTest::addRow("header element") << "<header>h</header>" << true << "<header>h</header>"
                                    << "h";
    // The title would otherwise shift the positions of all text after it.
    QTest::addRow("head text is not body text")
        << "<html><head><title>T</title></head><body><p>x</p></body></html>" << true
        << "<html><head><title>T</title></head><body><p>x</p></body></html>"
        << "x\n";
    // Text that already has the wrapper must not get a second one.
    QTest::addRow("already wrapped") << wrapped("a\nb") << false << wrapped("a\nb") << "a\nb";
    // Line feeds at the wrapper's edges are read as the rich-text readers read them.
    QTest::addRow("written form") << wrapped("\nab\n") << false << wrapped("\nab\n") << "ab";
    // Only one line feed is dropped at each edge: of two before and two after "ab", one remains on
    // each side.
    QTest::addRow("written form with blank edges")
        << wrapped("\n\nab\n\n") << false << wrapped("\n\nab\n\n") << "\nab\n";
    QTest::addRow("written form of an empty text")
        << wrapped("\n\n") << false << wrapped("\n\n") << "";
    QTest::addRow("line feed before the end only") << "ab\n" << false << wrapped("ab\n") << "ab";
    // Here the inner wrapper is not at the start, so the outer one is added and the feeds no
    // longer lie at its edges; both are kept. The inner body tag itself leaves no trace in the
    // text.
    QTest::addRow("line feeds kept away from the edges")
        << "x" + wrapped("\ny\n") << false << wrapped("x" + wrapped("\ny\n")) << "x\ny\n";
    QTest::addRow("wrapper later in text")
        << "x" + wrapped("y") << false << wrapped("x" + wrapped("y")) << "xy";
    // Lengths count UTF-16 units, so this text has length 4: one for each letter and two for the
    // character between them.
    QTest::addRow("outside the BMP")
        << QStringLiteral("a\U0001F600b") << false << wrapped(QStringLiteral("a\U0001F600b"))
        << QStringLiteral("a\U0001F600b");
    // The stored markup keeps all the characters, but the derived text ends before the zero.
    QTest::addRow("text after zero character")
        << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << false
        << wrapped(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")) << "ab";
}

void TestAnswerText::derivedTexts()
{
    QFETCH(QString, markup);
    QFETCH(bool, isHtml);
    QFETCH(QString, stored);
    QFETCH(QString, text);

    const QuestionAnswer answer(1, 2, 3, QStringLiteral("ann"), markup, QDateTime());
    QCOMPARE(answer.isHtml(), isHtml);
    QCOMPARE(answer.answer(), stored);
    QCOMPARE(answer.textAnswer(), text);
    // The length is that of the derived text, not of the markup. Positions of excerpts refer to
    // the same text.
    QCOMPARE(answer.length(), text.size());
    QCOMPARE(answer.offset(), 0);
}

void TestAnswerText::plainTextAsParsed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("words") << "money home work";
    // (The parsed reference ends in a zero character, so it cannot show the skipped line feed
    // before the closing tag: derivedTexts covers that one.)
    QTest::addRow("white space around") << "\n  a b\n\tc ";
    // Quotes and the greater-than sign need no escaping to be read as text, so they have to come
    // through unchanged.
    QTest::addRow("quotes and greater-than") << "a \"b\" 'c' > d";
    QTest::addRow("beyond ASCII") << QStringLiteral("caf\u00e9 \u4e2d\u6587 \u00a0x");
    QTest::addRow("outside the BMP") << QStringLiteral("a\U0001F600b");
    // This row and the next contain characters that the parser does not take literally. Copying
    // them straight into the text would give the wrong result: the reference has to read as a
    // single ampersand, and the tag has to vanish, leaving "ac".
    QTest::addRow("reference") << "fish &amp; chips";
    QTest::addRow("tag") << "a<b>c</b>";
    // The HTML parser reads both CR LF and a lone CR as one line feed, so the text is x, y and z
    // on three lines, and a position after the first break is one less than in the raw string.
    QTest::addRow("carriage return") << "x\r\ny\rz";
    QTest::addRow("only white space") << " \n ";
    QTest::addRow("control characters") << QStringLiteral("a\u0001b\u000cc\u0085d");
    QTest::addRow("noncharacters") << QStringLiteral("a\ufdd0b\uffffc");
}

// Plain text is wrapped without being parsed; its texts, document and excerpts are those of the
// parsed wrapper (the zero character ends the parsed text and keeps it on the parser).
void TestAnswerText::plainTextAsParsed()
{
    QFETCH(QString, text);
    // The same text comes in by two ways, bare and already wrapped; both must agree with the
    // reference, whose added zero character leaves the visible text as it is.
    const QuestionAnswer plain(1, 2, 3, QString(), text, QDateTime());
    const QuestionAnswer stored(1, 2, 3, QString(), wrapped(text), QDateTime());
    const QuestionAnswer parsed(1, 2, 3, QString(), wrapped(text) + QChar(0), QDateTime());
    for (const QuestionAnswer *answer : {&plain, &stored}) {
        QCOMPARE(answer->textAnswer(), parsed.textAnswer());
        QCOMPARE(answer->htmlAnswer(), parsed.htmlAnswer());
        QCOMPARE(answer->taggedAnswer(), parsed.taggedAnswer());
        // The end is limited to the length of the text for the short rows: "ac" from the tag row
        // is cut at 1..2, while "money home work" is cut at 1..4 and gives "one".
        const int to = qMin(4, parsed.length());
        const QuestionAnswer part(*answer, 1, to);
        const QuestionAnswer parsedPart(parsed, 1, to);
        QCOMPARE(part.textAnswer(), parsedPart.textAnswer());
        QCOMPARE(part.htmlAnswer(), parsedPart.htmlAnswer());
    }
}

void TestAnswerText::serialisedDocument_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("html");

    // The serialised form is always a full document: the parser supplies html and head even when
    // the markup had neither.
    QTest::addRow("wrapped plain text") << "hello"
                                        << "<html><head></head>" + wrapped("hello") + "</html>";
    QTest::addRow("paragraphs") << "<p>one</p><p>two</p>"
                                << "<html><head></head><body><p>one</p><p>two</p></body></html>";
    // Attributes are written in double quotes whatever they were read with, so a quote inside the
    // value has to be escaped. A no-break space goes out as a reference in text.
    QTest::addRow("escapes") << "<p title='a&quot;b&amp;c'>1 &lt; 2 &amp;&nbsp;3</p>"
                             << "<html><head></head><body><p title=\"a&quot;b&amp;c\">"
                                "1 &lt; 2 &amp;&nbsp;3</p></body></html>";
    // Void elements are written without a slash and without an end tag; an end tag after br would
    // be read as a second break.
    QTest::addRow("void elements") << "<p>a<br/>b<img src=x></p>"
                                   << "<html><head></head><body><p>a<br>b<img src=\"x\"></p>"
                                      "</body></html>";
    // Script content is raw text, where references are not resolved. Escaping it on output would
    // change the script when it is read again.
    QTest::addRow("raw text") << "<div><script>if (a < b && c) {}</script></div>"
                              << "<html><head></head><body><div><script>if (a < b && c) {}"
                                 "</script></div></body></html>";
    QTest::addRow("comment") << "<p>a<!-- note -->b</p>"
                             << "<html><head></head><body><p>a<!-- note -->b</p></body></html>";
    // The end tags left out in the input are written explicitly, showing where the parser closed
    // each element.
    QTest::addRow("implied end tags") << "<p>one<p>two<ul><li>x<li>y</ul>"
                                      << "<html><head></head><body><p>one</p><p>two</p><ul>"
                                         "<li>x</li><li>y</li></ul></body></html>";
    // The parser repairs the overlap by closing the italic element with the bold one and opening a
    // second italic for the 3.
    QTest::addRow("misnested formatting") << "<p><b>1<i>2</b>3</i></p>"
                                          << "<html><head></head><body><p><b>1<i>2</i></b><i>3"
                                             "</i></p></body></html>";
    // Names inside svg keep their mixed case, unlike HTML names, and a self-closed element is
    // written with a separate end tag.
    QTest::addRow("svg") << "<div><svg viewBox=\"0 0 1 1\"><foreignObject/></svg></div>"
                         << "<html><head></head><body><div><svg viewBox=\"0 0 1 1\">"
                            "<foreignObject></foreignObject></svg></div></body></html>";
    // The content of a template is kept apart from ordinary children in the HTML model, and the
    // serialiser has to write it out all the same.
    QTest::addRow("template") << "<div><template><p>t</p></template>x</div>"
                              << "<html><head></head><body><div><template><p>t</p></template>x"
                                 "</div></body></html>";
}

void TestAnswerText::serialisedDocument()
{
    QFETCH(QString, markup);
    QFETCH(QString, html);
    const QuestionAnswer answer(1, 2, 3, QString(), markup, QDateTime());
    QCOMPARE(answer.htmlAnswer(), html);
}

void TestAnswerText::serialisationParsesBackToSameText_data()
{
    QTest::addColumn<QString>("markup");

    // The parser drops one line feed right after the pre tag, so the text starts with the second.
    // If the serialiser wrote only that one, the next reading would drop it as well.
    QTest::addRow("leading line feed in pre") << "<pre>\n\nx</pre>";
    QTest::addRow("leading line feed in textarea") << "<div><textarea>\n\ny</textarea></div>";
    // Text directly inside a table is moved in front of it by the parser. The serialised form must
    // already have that order, so that a second reading moves nothing.
    QTest::addRow("table") << "<div><table><tr><td>a</td></tr>x</table></div>";
    QTest::addRow("template text") << "<div><template>hidden</template>shown</div>";
    // The doubly escaped ampersand reads as the five characters of a reference. It has to be
    // escaped again on output, or the second reading would shorten it to one character.
    QTest::addRow("entities") << "<p>&lt;b&gt; &amp;amp; &quot;</p>";
    QTest::addRow("written form") << wrapped("\nFirst paragraph: <b>bold</b>\n\nsecond\n");
    // The first reading takes one feed from each edge, leaving two before "third" and one after
    // it. The second must not take another.
    QTest::addRow("written form with blank edges") << wrapped("\n\n\nthird\n\n");
    QTest::addRow("written form, tag open at the end") << wrapped("\n<b>a\n");
    QTest::addRow("plain text with a line feed first") << "\nlead";
}

void TestAnswerText::serialisationParsesBackToSameText()
{
    QFETCH(QString, markup);
    const QuestionAnswer answer(1, 2, 3, QString(), markup, QDateTime());
    // The second answer is built from the output of the first. Comparing texts and markup shows
    // that a further round changes nothing, so an answer may be stored and read any number of
    // times without drifting.
    const QuestionAnswer again(1, 2, 3, QString(), answer.htmlAnswer(), QDateTime());
    QCOMPARE(again.textAnswer(), answer.textAnswer());
    QCOMPARE(again.htmlAnswer(), answer.htmlAnswer());
}

void TestAnswerText::taggedText_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("tagged");

    QTest::addRow("bold and italic") << "<p><b>bold</b> <i>it</i></p>"
                                     << "<b>bold</b> <i>it</i>\n";
    // Strong is written as a b tag and em loses its tag. The tagged form keeps only bold, italic
    // and underline, plus line feeds where the plain text has them.
    QTest::addRow("strong and underline") << "<p><strong>s</strong><u>u</u><em>e</em></p>"
                                          << "<b>s</b><u>u</u>e\n";
    QTest::addRow("nested") << "<div><b>x<i>y</i></b></div><p>z</p>"
                            << "<b>x<i>y</i></b>\nz\n";
    // An empty element still leaves its pair of tags.
    QTest::addRow("empty bold") << "<p><b></b>a</p>"
                                << "<b></b>a\n";
    // The less-than sign is put out bare, so the tagged text cannot be parsed again as HTML
    // without changing its meaning.
    QTest::addRow("text not escaped") << "1 &lt; 2"
                                      << "1 < 2";
    QTest::addRow("written form") << wrapped("\n<b>a</b> b\n") << "<b>a</b> b";
    // The end tag missing in the markup is supplied, and the line feed before the wrapper's end
    // does not appear inside the bold part.
    QTest::addRow("written form with an unclosed tag") << wrapped("\n<b>a\n") << "<b>a</b>";
}

void TestAnswerText::taggedText()
{
    QFETCH(QString, markup);
    QFETCH(QString, tagged);
    const QuestionAnswer answer(1, 2, 3, QString(), markup, QDateTime());
    QCOMPARE(answer.taggedAnswer(), tagged);
    // A default-constructed answer has no markup at all and must give an empty string here.
    QCOMPARE(QuestionAnswer().taggedAnswer(), QString());
}

void TestAnswerText::removeIllegalCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");

    QTest::addRow("CR LF") << "a\r\nb\r\n"
                           << "a\nb\n";
    // Only a CR followed by LF is removed; a CR alone is left in place.
    QTest::addRow("lone CR stays") << "a\rb"
                                   << "a\rb";
    // These four characters are dropped without a replacement, so the text gets shorter and
    // positions after them move.
    QTest::addRow("control characters")
        << QStringLiteral("a\u0007b\u0008c\u0011d\u0013e") << "abcde";
    // Line separator, paragraph separator and form feed each become one line feed, so lines stay
    // apart.
    QTest::addRow("separators") << QStringLiteral("a\u2028b\u2029c\u000Cd") << "a\nb\nc\nd";
    // The separators have to be replaced before CR LF is reduced: the line separator becomes LF,
    // which then forms a CR LF with the CR in front and ends as one feed. In the other order the
    // CR would remain.
    QTest::addRow("line separator before CR LF") << QStringLiteral("a\r\u2028b") << "a\nb";
    QTest::addRow("other controls stay") << QStringLiteral("a\tb\u0001") << "a\tb\u0001";
}

void TestAnswerText::removeIllegalCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(QuestionAnswer::removeIllegalCharacters(text), cleaned);
}

void TestAnswerText::setAnswerCleansAndDerives()
{
    QuestionAnswer answer(1, 2, 3, QString(), QStringLiteral("a\r\nb"), QDateTime());
    // The full constructor stores the text without cleaning it (the parser reads CR LF as LF).
    QCOMPARE(answer.answer(), wrapped(QStringLiteral("a\r\nb")));
    // Stored markup and derived text differ here: the stored one still has both characters of the
    // line end.
    QCOMPARE(answer.textAnswer(), QStringLiteral("a\nb"));

    // The setter does clean: the control character goes and CR LF becomes LF in the stored markup
    // as well.
    answer.setAnswer(QStringLiteral("<p>x\u0007y\r\nz</p>"));
    QCOMPARE(answer.answer(), QStringLiteral("<p>xy\nz</p>"));
    QCOMPARE(answer.textAnswer(), QStringLiteral("xy\nz\n"));
    QVERIFY(answer.isHtml());

    // Switching from HTML to plain text must reset the flag and add the wrapper, with nothing left
    // of the earlier paragraph.
    answer.setAnswer(QStringLiteral("plain"));
    QVERIFY(!answer.isHtml());
    QCOMPARE(answer.answer(), wrapped("plain"));

    // Setting the stored markup again changes nothing.
    const QString html = answer.htmlAnswer();
    answer.setAnswer(wrapped("plain"));
    QCOMPARE(answer.answer(), wrapped("plain"));
    QCOMPARE(answer.htmlAnswer(), html);
}

void TestAnswerText::excerpt_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");

    // Plain text a, b, line feed, c, d at positions 0 to 4.
    const QString lineBreak = QStringLiteral("<body>ab<br>cd</body>");
    // The break takes up position 2, so the range 3..5 covers just "cd". The break is still kept
    // because it ends at 3, where the range begins.
    QTest::addRow("from the break") << lineBreak << 3 << 5 << "\ncd";
    QTest::addRow("break at the start") << lineBreak << 2 << 5 << "\ncd";
    QTest::addRow("first text") << lineBreak << 0 << 2 << "ab\n";
    QTest::addRow("inside a text") << lineBreak << 1 << 2 << "b\n";
    // A line feed typed in the text counts as one position like any letter, so "cd" starts at 3
    // here just as it does after a break.
    QTest::addRow("line feed inside text") << "ab\ncd" << 3 << 5 << "cd";
    QTest::addRow("middle of a text") << "hello world" << 2 << 7 << "llo w";
    QTest::addRow("paragraph") << "<p>one</p><p>two</p>" << 4 << 7 << "two\n";
    // The feed of the paragraph is not cut with the text: as long as something in the paragraph is
    // kept, the element stays and ends its line.
    QTest::addRow("line feed past the range kept") << "<p>one</p><p>two</p>" << 0 << 3 << "one\n";
    QTest::addRow("across paragraphs") << "<p>one</p><p>two</p>" << 2 << 5 << "e\nt\n";
    QTest::addRow("inline elements") << "<p>a <b>bold</b> c</p>" << 2 << 6 << "bold\n";
    // The middle character takes positions 1 and 2, so the range has to end at 3 to hold it whole.
    QTest::addRow("outside the BMP")
        << QStringLiteral("a\U0001F600b") << 1 << 3 << QStringLiteral("\U0001F600");
    QTest::addRow("past the end") << "<p>one</p>" << 10 << 20 << "";
    QTest::addRow("whole text") << "<p>one</p><p>two</p>" << 0 << 8 << "one\ntwo\n";
    // Empty and reversed ranges are allowed and give an empty text.
    QTest::addRow("empty range") << "hello" << 2 << 2 << "";
    QTest::addRow("reversed range") << "hello" << 4 << 1 << "";
}

void TestAnswerText::excerpt()
{
    QFETCH(QString, markup);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);

    const QuestionAnswer whole(1, 2, 3, QStringLiteral("ann"), markup, QDateTime());
    const QString wholeMarkup = whole.answer();
    // The excerpt is cut from the whole answer's document, and the checks at the end show that the
    // whole answer keeps its own.
    const QuestionAnswer part(whole, from, to);
    QCOMPARE(part.textAnswer(), text);
    // The offset is the requested start even when the range lies past the end of the text.
    QCOMPARE(part.offset(), from);
    // An excerpt has no markup as typed: its stored text is the serialised form of the pruned
    // document. The flag below still tells what the whole answer was, so an excerpt of plain text
    // is not HTML even though its markup begins with a tag.
    QCOMPARE(part.answer(), part.htmlAnswer());
    QCOMPARE(part.isHtml(), whole.isHtml());
    QCOMPARE(part.answerId(), 1);
    // The whole answer is untouched.
    QCOMPARE(whole.answer(), wholeMarkup);
    QCOMPARE(whole.offset(), 0);
}

void TestAnswerText::excerptOfExcerptAddsOffsets()
{
    const QuestionAnswer whole(1, 2, 3, QString(), QStringLiteral("<p>a <b>bold</b> c</p>"),
                               QDateTime());
    const QuestionAnswer part(whole, 2, 6);
    // The empty head is pruned away, as are the texts on both sides of the bold word.
    QCOMPARE(part.htmlAnswer(), QStringLiteral("<html><body><p><b>bold</b></p></body></html>"));

    const QuestionAnswer inner(part, 1, 3);
    // Offsets add up so that they always refer to the whole answer: the part starts at 2 and the
    // inner excerpt at 1 within it, which makes 3.
    QCOMPARE(inner.offset(), 3);
    QCOMPARE(inner.textAnswer(), QStringLiteral("ol\n"));

    // A copy of an excerpt parses the excerpt's markup again.
    const QuestionAnswer copy(part);
    QCOMPARE(copy.textAnswer(), QStringLiteral("bold\n"));
    QCOMPARE(copy.offset(), 2);
    QCOMPARE(copy.isHtml(), true);
}

void TestAnswerText::excerptMatchesLiteralPruning_data()
{
    QTest::addColumn<QString>("markup");

    // Runs of breaks, an empty paragraph and a rule are the cases where a position is counted for
    // something that holds no text, so a miscount would show in all ranges after them.
    QTest::addRow("breaks after text") << "<body>ab<br><br>cd<br><br><br><p></p>ef<hr>g</body>";
    QTest::addRow("nested blocks") << "<div><p>one <b>two</b></p><ul><li>x</li><li></li>"
                                      "<li>y<br></li></ul></div><p>tail</p>";
    QTest::addRow("head and gaps") << "<html><head><title>T</title></head>\n<body><p>ab</p>\n"
                                      "<!-- c --><p>cd</p></body></html>";
    // Elements without content have to disappear in the same places as in the literal pruning,
    // although they take up no position.
    QTest::addRow("empty texts") << "<p><span></span>a<i></i><br></p><h2>b</h2>";
    QTest::addRow("plain text") << QStringLiteral("ab\ncd \U0001F600 e");
}

// Compares the class's excerpts with those of prune() over a grid of ranges, so that a faster way
// of cutting can be changed without altering its results.
void TestAnswerText::excerptMatchesLiteralPruning()
{
    QFETCH(QString, markup);
    const QuestionAnswer whole(1, 2, 3, QString(), markup, QDateTime());
    // This is the size of the markup, which only bounds the starts for very short documents; the
    // ranges deliberately run past the end of the text.
    const int length = whole.htmlAnswer().size();
    for (int from = -1; from <= 16 && from <= length; ++from) {
        // The end begins one below the start, so each start is also tried with a reversed and an
        // empty range; the start -1 covers a range beginning before the text.
        for (int to = from - 1; to <= 18; ++to) {
            // prune() alters the document, so each range needs a freshly parsed one, with pos and
            // s starting at 0 again.
            const auto document = HtmlDocument::parse(whole.answer().toUtf8());
            int pos = 0;
            int s = 0;
            prune(*document, document->root(), pos, s, from, to);
            const QuestionAnswer part(whole, from, to);
            // Names the range in the failure message, since the row name alone would not tell
            // which one went wrong.
            const QByteArray range = QByteArray::number(from) + ".." + QByteArray::number(to);
            QVERIFY2(part.htmlAnswer() == document->serialize(), range.constData());
            QVERIFY2(part.textAnswer() == literalText(document->root()), range.constData());
        }
    }
}

void TestAnswerText::copiesKeepTheirOwnDocument()
{
    const QuestionAnswer original(1, 2, 3, QString(), QStringLiteral("<p>one</p>"), QDateTime());
    // The copy has to be able to change its text without touching the original, whether or not the
    // two share anything until then.
    QuestionAnswer copy(original);
    QVERIFY(copy.isValid());
    QCOMPARE(copy.textAnswer(), QStringLiteral("one\n"));

    copy.setAnswer(QStringLiteral("two"));
    QCOMPARE(copy.textAnswer(), QStringLiteral("two"));
    QCOMPARE(original.textAnswer(), QStringLiteral("one\n"));
    QCOMPARE(original.answer(), QStringLiteral("<p>one</p>"));

    QuestionAnswer assigned;
    assigned = copy;
    QCOMPARE(assigned.textAnswer(), QStringLiteral("two"));
    QVERIFY(!assigned.isHtml());
    // Changing the assigned answer must leave the one it was assigned from alone, for plain fields
    // as much as for the text.
    assigned.setAuthor(QStringLiteral("bob"));
    QCOMPARE(copy.author(), QString());
}

void TestAnswerText::excerptOfWrittenFormCountsThePlainText()
{
    const QuestionAnswer whole(1, 2, 3, QString(), wrapped("\nfirst <b>second</b>\nthird\n"),
                               QDateTime());
    QCOMPARE(whole.textAnswer(), QStringLiteral("first second\nthird"));
    // Positions start after the line feed that is dropped at the front. 0..5 is "first", 3..9 is
    // "st sec" across the start of the bold part, and 6..18 is "second" and "third" with the feed
    // between them.
    for (const auto &range : {qMakePair(0, 5), qMakePair(3, 9), qMakePair(6, 18)}) {
        const QuestionAnswer excerpt(whole, range.first, range.second);
        // A plain cut of the text is a valid comparison only because this markup has no
        // line-ending elements, whose feeds would be kept beyond the range.
        QCOMPARE(excerpt.textAnswer(),
                 whole.textAnswer().mid(range.first, range.second - range.first));
    }
}

void TestAnswerText::textRuns()
{
    const QuestionAnswer answer(1, 2, 3, QString(),
                                wrapped("\na<b>b &amp; <i>x</i></b><i><u>c&lt;</u></i><br>d\n"),
                                QDateTime());
    const QVector<QuestionAnswer::TextRun> runs = answer.textRuns();
    QStringList described;
    QString joined;
    for (const QuestionAnswer::TextRun &run : runs) {
        // Each run is described by the letters of its styles, a colon and its text. The text is
        // filled in last, so a percent sign in it could not be taken for a placeholder.
        described.append(
            QStringLiteral("%1%2%3%4")
                .arg(run.bold ? "b" : "", run.italic ? "i" : "", run.underline ? "u" : "")
                .arg(QLatin1Char(':') + run.text));
        joined += run.text;
    }
    // Nested styles add up, as in the bold italic x, and references are resolved. The break does
    // not make a run of its own: its feed joins the unstyled "d" after it.
    QCOMPARE(described, (QStringList{":a", "b:b & ", "bi:x", "iu:c<", ":\nd"}));
    // Joined in order, the runs give exactly the plain text, so a position in one can be used in
    // the other.
    QCOMPARE(joined, answer.textAnswer());
}

void TestAnswerText::readFromJson()
{
    const QuestionAnswer answer(answerJson(QStringLiteral("<p>x\r\ny</p>")), "questionAnswer");
    QVERIFY(answer.isValid());
    QVERIFY(answer.isBuiltFromJson());
    QCOMPARE(answer.answerId(), 7);
    QCOMPARE(answer.getId(), 7);
    QCOMPARE(answer.questionId(), 2);
    QCOMPARE(answer.sourceId(), 3);
    QCOMPARE(answer.author(), QStringLiteral("ann"));
    // Text read from JSON is cleaned, unlike text given to the full constructor: the CR is gone
    // from the stored markup too.
    QCOMPARE(answer.answer(), QStringLiteral("<p>x\ny</p>"));
    QCOMPARE(answer.textAnswer(), QStringLiteral("x\ny\n"));
    QCOMPARE(answer.timestamp(), QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));
    // The field gives the serialised document, not the stored markup that answer() returns.
    QCOMPARE(answer.getFieldValue(int(QuestionAnswerField::answer)).toString(), answer.htmlAnswer());
    QCOMPARE(answer.getFieldValue(int(QuestionAnswerField::isHtml)).toBool(), true);
    // A field number outside the known ones gives an invalid variant.
    QVERIFY(!answer.getFieldValue(300).isValid());
    QCOMPARE(QuestionAnswer::getTypeIdentifier(), QStringLiteral("questionAnswer"));
    QCOMPARE(QuestionAnswer::getAllNonAttachedFieldNames(),
             QStringList({"id", "questionId", "sourceId", "author", "answer", "timestamp"}));
}

void TestAnswerText::jsonWithoutTimestampIsInvalid()
{
    QJsonObject json = answerJson(QStringLiteral("hello"));
    json.remove(QStringLiteral("timestamp"));
    const QuestionAnswer answer(json, "questionAnswer");
    QVERIFY(!answer.isValid());
    QVERIFY(answer.timestamp().isNull());
    // The other fields are still read, so a caller has to ask isValid() and cannot tell from the
    // text that the answer is incomplete.
    QCOMPARE(answer.textAnswer(), QStringLiteral("hello"));
}

void TestAnswerText::clearTextWithoutPassword()
{
    const QuestionAnswer answer(1, 2, 3, QStringLiteral("ann"), QStringLiteral("say \"hi\""),
                                QDateTime());
    // The answer was built with a null time, and the list has no timestamp entry. Quotes within
    // strings are escaped, those of the wrapper's attribute included.
    QCOMPARE(answer.toJsonStringList(),
             QStringList({"id:1", "questionId:2", "sourceId:3", "author:\"ann\"",
                          "answer:\"<body style=\\\"white-space: pre-wrap;\\\">say \\\"hi\\\""
                          "</body>\""}));
    QCOMPARE(answer.getFieldValue(int(QuestionAnswerField::answer), ValueMode::Now).toString(),
             answer.htmlAnswer());
}

void TestAnswerText::passwordEncryptsOnTheWayOut()
{
    TPJFile *session = TPJFile::instance();
    session->setPasswordHash(passwordHash(QStringLiteral("secret")));

    const QuestionAnswer answer(1, 2, 3, QStringLiteral("ann"), QStringLiteral("hidden"),
                                QDateTime());
    const QString sent = argument(answer.toJsonStringList(), QStringLiteral("answer"));
    QVERIFY(!sent.contains(QStringLiteral("hidden")));
    // The ciphertext uses only Base64 characters, so it needs no escaping in the request.
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]+=*$")).match(sent).hasMatch());
    // The argument carries the stored markup, while the field value checked below carries the
    // serialised document. Both are encrypted, but they do not decrypt to the same string.
    QCOMPARE(session->decrypt(sent, false), answer.answer());
    // Only the answer's text is encrypted; the author goes out readable.
    QCOMPARE(argument(answer.toJsonStringList(), QStringLiteral("author")), QStringLiteral("ann"));

    const QString stored
        = answer.getFieldValue(int(QuestionAnswerField::answer), ValueMode::Now).toString();
    QCOMPARE(session->decrypt(stored, false), answer.htmlAnswer());

    // Reading the ciphertext back through the session gives the text.
    const QuestionAnswer read(answerJson(sent), "questionAnswer");
    QVERIFY(read.isValid());
    QCOMPARE(read.answer(), answer.answer());
    QCOMPARE(read.textAnswer(), QStringLiteral("hidden"));

    // The key comes from the halves of the digest, so another session keyed the same way reads
    // what this one wrote.
    const QByteArray digest = passwordHash(QStringLiteral("secret"));
    // Each half of the digest is hashed on its own and masked to 31 bits. The first half fills the
    // upper 32 bits of the key and the second the lower ones. Changing the split, the mask or
    // their order would make existing ciphertexts unreadable.
    SimpleCrypt cipher((quint64(ELFHash(digest.left(16)) & 0x7FFFFFFF) << 32)
                       | (ELFHash(digest.mid(16)) & 0x7FFFFFFF));
    QCOMPARE(cipher.decryptToString(sent), answer.answer());
}

void TestAnswerText::explicitCipher()
{
    SimpleCrypt cipher(0x1234567890ull);
    const QString ciphertext = cipher.encryptToString(wrapped(QStringLiteral("x\r\ny")));

    // The cipher passed in does the decrypting, so the session needs no password for this.
    const QuestionAnswer decrypted(answerJson(ciphertext), "questionAnswer", &cipher);
    QVERIFY(decrypted.isValid());
    QCOMPARE(decrypted.textAnswer(), QStringLiteral("x\ny"));

    // A cipher without key leaves the text as it came.
    SimpleCrypt unkeyed;
    const QuestionAnswer kept(answerJson(ciphertext), "questionAnswer", &unkeyed);
    QVERIFY(kept.isValid());
    QCOMPARE(kept.textAnswer(), ciphertext);

    // An encrypted empty text is a valid empty answer.
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    const QuestionAnswer empty(answerJson(cipher.encryptToString(QString())), "questionAnswer",
                               &cipher);
    QVERIFY(empty.isValid());
    QCOMPARE(empty.textAnswer(), QString());
}

void TestAnswerText::undecryptableAnswerIsInvalid()
{
    TPJFile::instance()->setPasswordHash(passwordHash(QStringLiteral("secret")));
    // A cipher with a different key from the session's, so the text cannot be read back.
    SimpleCrypt other(42);
    const QString foreign = other.encryptToString(QStringLiteral("not for this key"));

    // Two warnings are expected, the cipher's own and the one naming the answer; both must be
    // announced before the answer is built.
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not decrypt the text of answer 7"));
    const QuestionAnswer answer(answerJson(foreign), "questionAnswer");
    QVERIFY(!answer.isValid());
    // The text is left empty, so the ciphertext cannot be mistaken for the answer. The invalid
    // state is what separates this from a truly empty answer.
    QCOMPARE(answer.textAnswer(), QString());

    // Without any text there is nothing to lose.
    const QuestionAnswer empty(answerJson(QString()), "questionAnswer");
    QVERIFY(empty.isValid());
}

void TestAnswerText::questionAndSourceTitle()
{
    // The first checks need a session that has not been initialised. They hold because no earlier
    // test here calls init(), so a test that does must come after this one.
    TPJFile *session = TPJFile::instance();
    const QuestionAnswer answer(1, 2, 3, QString(), QStringLiteral("x"), QDateTime());
    // Before the session has its models there is no question text to give.
    QCOMPARE(answer.question(), QString());
    QCOMPARE(answer.sourceTitle(), QString());

    session->init();
    session->getQuestionModel()->setData({Question(2, QStringLiteral("Why?"), 1)});
    session->getSourceModel()->setData(
        {Source(3, QStringLiteral("Interview 3"), QString(), QString(), QDateTime())});
    // The answer was built before the models had any rows, so the title and question are looked up
    // when asked for, not stored at construction.
    QCOMPARE(answer.question(), QStringLiteral("Why?"));
    QCOMPARE(answer.sourceTitle(), QStringLiteral("Interview 3"));
    const QMetaObject &meta = QuestionAnswer::staticMetaObject;
    // The question can also be read through the meta-object, as QML does, but not set.
    const QMetaProperty question = meta.property(meta.indexOfProperty("question"));
    QCOMPARE(question.readOnGadget(&answer).toString(), QStringLiteral("Why?"));
    QVERIFY(!question.isWritable());

    // Ids that the models do not hold give empty strings.
    const QuestionAnswer unknown(1, 9, 9, QString(), QStringLiteral("x"), QDateTime());
    QCOMPARE(unknown.question(), QString());
    QCOMPARE(unknown.sourceTitle(), QString());
}

TESSARO_TEST_GUILESS_MAIN(TestAnswerText)
#include "tst_answertext.moc"
