// The source search: the searched alternatives, the excerpts and their marks as pure functions,
// then whole searches with criteria over a small project stored through the local service.

#include "../../session/tests/projectfixture.h"
#include "sourcesearch.h"
#include "tpjfile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using Search::ExcerptFinder;
using Search::SourceSearch;
using Pairs = QList<QPair<int, int>>;

namespace {

// The values are the motif ids in the stored project and in the criteria. Neither is 0, which one
// test passes as a motif that does not exist.
enum Motif { A = 1, B = 2 };

// The texts of the fixture's answers, one question each.
const QString Ann = QStringLiteral("ann wrote about coding the data carefully");
// Bob is the stored markup and BobPlain what it reads as after one decoding: &amp;amp; becomes
// &amp; and &lt;font&gt; becomes <font>. The plain text thus looks like markup itself, and
// decoding it a second time would change it.
const QString Bob = QStringLiteral("bob wrote &amp;amp; &lt;font&gt; body");
const QString BobPlain = QStringLiteral("bob wrote &amp; <font> body");
// The codings of the fixture and many expected offsets count characters in this text: "where"
// starts at 20, "coding" at 26, and the text ends at 41. A change of wording means new numbers in
// both places.
const QString Cy = QStringLiteral("cy has coded a line where coding overlaps");

QVariantMap criterion(const char *kind, const QVariant &value, const QString &op,
                      const QVariant &property = QVariant())
{
    // The kind "property" matches none of the three names, so a property criterion is one with all
    // three flags false. Its key id then travels in "property" and the compared text in "value".
    return {{QStringLiteral("author"), qstrcmp(kind, "author") == 0},
            {QStringLiteral("motif"), qstrcmp(kind, "motif") == 0},
            {QStringLiteral("motifGroup"), qstrcmp(kind, "group") == 0},
            {QStringLiteral("property"), property},
            {QStringLiteral("value"), value},
            {QStringLiteral("operator"), op}};
}

// The excerpts that the context pattern run over the whole text gives.
Pairs wholeTextRun(const QString &text, QRegExp context)
{
    // The plain but slow reference for excerptRanges(). The pattern is taken by value because a
    // QRegExp keeps the state of its last match, and the caller's copy is left out of that.
    Pairs result;
    int position = 0;
    // The end of the text is a valid place to search from, since an empty match can still be found
    // there.
    while (position <= text.size()) {
        const int start = context.indexIn(text, position);
        if (start < 0)
            break;
        const int end = start + context.matchedLength();
        // A match joins the last excerpt while the gap is at most MergeDistance; one character
        // more opens a new excerpt.
        if (result.isEmpty() || start > result.last().second + SourceSearch::MergeDistance)
            result.append({start, end});
        else
            result.last().second = end;
        // An empty match ends where it starts, so the search moves on by one character. Without
        // that step the same match would be found for ever.
        position = end > start ? end : end + 1;
    }
    return result;
}

// The matches that the match pattern run over the text marks: from the left, each run
// going on after the last one.
QVector<QPair<int, int>> wholeTextMarks(const QString &text, QRegExp match)
{
    QVector<QPair<int, int>> result;
    int position = 0;
    while (position <= text.size()) {
        const int start = match.indexIn(text, position);
        // Stops at the first empty match instead of stepping over it as wholeTextRun() does: an
        // empty range marks nothing, and going on from its end would not advance.
        if (start < 0 || match.matchedLength() <= 0)
            break;
        result.append({start, start + match.matchedLength()});
        position = start + match.matchedLength();
    }
    return result;
}

} // namespace

class TestSourceSearch : public QObject
{
    Q_OBJECT

private slots:
    void alternatives_data();
    void alternatives();
    void matches_data();
    void matches();
    void excerptsAreThoseOfTheWholeTextRun();
    void markedExcerptsAreThoseOfTheirMarkup();
    void marksReadBackToThePlainText();

    // QtTest calls this before the first test wherever it is declared, so the project is open
    // during the tests of pure functions above as well, though they do not use it.
    void initTestCase();
    void cleanupTestCase();
    void search_data();
    void search();
    void sourceSelection_data();
    void sourceSelection();
    void markupInAnswersIsText();
    void emptyTermGivesAnEmptyListBetweenTheSignals();
    void motifCriteriaOfOneMotifCancel();
    void extendedResultIsMarked();

private:
    // "source:offset text" of each result, in order, after the signals came in order.
    QStringList run(const QString &term, const QVariantList &criteria, int flags, bool isAnd,
                    int sourceId = 0, const QStringList &synonyms = {});

    // The directory and the project file in it are deleted with the test object, after
    // cleanupTestCase() has closed the project.
    QTemporaryDir m_dir;
    SourceSearch *m_search = nullptr;
};

void TestSourceSearch::alternatives_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("expected");
    // The rows fix the order of the alternatives too, since the lists are compared as they stand.
    const int endings = SourceSearch::AlternativeEndings;
    const QStringList data = QStringLiteral("data datae dataes dataing datas dataed dataedly dataly")
                                 .split(QLatin1Char(' '));
    // The ending "ing" is cut and seven endings are put on "cod". The bare stem "cod" is not among
    // the alternatives.
    QTest::newRow("coding")
        << "coding" << endings
        << QStringLiteral("code codes coding cods coded codedly codly").split(QLatin1Char(' '));
    // There is no ending to cut here, so the term itself comes first, followed by the seven forms
    // built on it.
    QTest::newRow("data") << "data" << endings << data;
    // With the endings flag the alternatives come out in lower case.
    QTest::newRow("Data") << "Data" << endings << data;
    QTest::newRow("without the flag") << "coding" << 0 << QStringList{"coding"};
    // Three letters are too short to get endings, while the four of "data" are enough.
    QTest::newRow("three letters") << "cat" << endings << QStringList{"cat"};
    // A term with a blank in it is searched as it stands, even with the flag set.
    QTest::newRow("phrase") << "coded data" << endings << QStringList{"coded data"};
    // Alternatives are pieces of a regular expression, so special characters of the term come back
    // escaped.
    QTest::newRow("literal dot") << "a.b" << 0 << QStringList{"a\\.b"};
    QTest::newRow("literal group") << "(x)" << 0 << QStringList{"\\(x\\)"};
    // Cutting the "s" leaves "ing", and that is kept as the stem although it is an ending itself;
    // cutting it too would leave nothing.
    QTest::newRow("ending is not the whole word") << "ings" << endings
                                                  << QStringLiteral("inge inges inging ings "
                                                                    "inged ingedly ingly")
                                                         .split(QLatin1Char(' '));
}

void TestSourceSearch::alternatives()
{
    QFETCH(QString, term);
    QFETCH(int, flags);
    QFETCH(QStringList, expected);
    QCOMPARE(SourceSearch::alternatives(term, {}, flags), expected);
    // Synonyms follow the term's own alternatives. They are escaped like the term but get no
    // endings, even in the rows that set the flag.
    QCOMPARE(SourceSearch::alternatives(term, {QStringLiteral("car+")}, flags),
             expected + QStringList{QStringLiteral("car\\+")});
}

void TestSourceSearch::matches_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Pairs>("expected");
    const int whole = SourceSearch::WholeWords;
    const int endings = SourceSearch::AlternativeEndings;
    // The first match ends at 3 and the second starts at 43, a gap of exactly 40, so they form [0,
    // 46). In the next row the second starts at 44 and stays apart.
    QTest::newRow("40 apart share an excerpt")
        << "foo" << 0 << QStringLiteral("foo%1foo").arg(QString(40, QLatin1Char('-')))
        << Pairs{{0, 46}};
    QTest::newRow("41 apart do not")
        << "foo" << 0 << QStringLiteral("foo%1foo").arg(QString(41, QLatin1Char('-')))
        << Pairs{{0, 3}, {44, 47}};
    // The match is at 12. Five words to the left begin with "b" at 2 and five to the right end
    // with "k" at 22, which gives [2, 23) and leaves out "a" and "l".
    QTest::newRow("five words of context")
        << "x" << 0 << QStringLiteral("a b c d e f x g h i j k l") << Pairs{{2, 23}};
    // Context is made of whole neighbouring words. The rest of the word around the match, "en" and
    // "ed", is not added.
    QTest::newRow("inside a word") << "cod" << 0 << QStringLiteral("encoded") << Pairs{{2, 5}};
    QTest::newRow("whole words: not inside a word")
        << "cod" << whole << QStringLiteral("encoded codex") << Pairs();
    // "codes" is one of the alternatives, but here it has a letter after it in "codesx" and before
    // it in "xcodes", so neither counts.
    QTest::newRow("whole words with endings: not inside a word")
        << "coding" << (whole | endings) << QStringLiteral("encoded codesx xcodes") << Pairs();
    // The match is "codes" at [8, 13). "encoded" is in the excerpt as a word of context, not as a
    // match.
    QTest::newRow("whole words with endings")
        << "coding" << (whole | endings) << QStringLiteral("encoded codes") << Pairs{{0, 13}};
    QTest::newRow("dot is literal") << "a.b" << 0 << QStringLiteral("axb aab") << Pairs();
    // "axb" is taken in as context of the match at 4; the row above shows that it does not match
    // by itself.
    QTest::newRow("dot matches itself") << "a.b" << 0 << QStringLiteral("axb a.b") << Pairs{{0, 7}};
    QTest::newRow("group is literal") << "(x)" << 0 << QStringLiteral("x (x)") << Pairs{{0, 5}};
    QTest::newRow("case ignored") << "DATA" << 0 << QStringLiteral("data") << Pairs{{0, 4}};
}

void TestSourceSearch::matches()
{
    QFETCH(QString, term);
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFETCH(Pairs, expected);
    const QStringList alternatives = SourceSearch::alternatives(term, {}, flags);
    const QRegExp context = SourceSearch::contextPattern(alternatives, flags);
    // The reference run is held to the same handwritten ranges as excerptRanges(), which is what
    // lets the random test below rely on it.
    QCOMPARE(SourceSearch::excerptRanges(text, alternatives, flags), expected);
    QCOMPARE(wholeTextRun(text, context), expected);
}

void TestSourceSearch::excerptsAreThoseOfTheWholeTextRun()
{
    QRandomGenerator random(65);
    // Words of every class the patterns tell apart: letters in either case, an underscore and a
    // combining mark (word characters), dots; blanks beyond the ASCII ones.
    const QStringList words{QStringLiteral("code"),       QStringLiteral("coded"),
                            QStringLiteral("ab"),         QStringLiteral("xcode"),
                            QStringLiteral("data"),       QStringLiteral("a"),
                            QStringLiteral("longerword"), QStringLiteral("c.d"),
                            QStringLiteral("CODE"),       QStringLiteral("x_code"),
                            QStringLiteral("cod\u0301e"), QStringLiteral("C.D")};
    // The empty entry glues two words together, so that "code" and "ab" give "codeab" and
    // alternatives also turn up inside longer words.
    const QStringList blanks{QStringLiteral(" "),
                             QStringLiteral("  "),
                             QStringLiteral("\n"),
                             QStringLiteral(" \t "),
                             QString(),
                             QStringLiteral("\u00a0"),
                             QStringLiteral("\u2028"),
                             QStringLiteral("\u0085")};
    struct Searched
    {
        QString term;
        int flags;
        QStringList synonyms;
    };
    // The last two searches are special: the synonym "de c" holds a blank, so a match can span two
    // words, and the empty synonym can match without taking a character.
    const QList<Searched> searches{
        {QStringLiteral("coding"), SourceSearch::AlternativeEndings, {QStringLiteral("ab")}},
        {QStringLiteral("code"), SourceSearch::WholeWords, {QStringLiteral("ab")}},
        {QStringLiteral("a"), 0, {QStringLiteral("ab")}},
        {QStringLiteral("c.d"), SourceSearch::WholeWords, {QStringLiteral("ab")}},
        {QStringLiteral("code"), 0, {QStringLiteral("de c")}},
        {QStringLiteral("ab"), SourceSearch::WholeWords, {QString()}},
    };
    for (int i = 0; i < 600; ++i) {
        QString text;
        const int count = random.bounded(1, 120);
        for (int w = 0; w < count; ++w)
            text += words.at(random.bounded(words.size()))
                    + blanks.at(random.bounded(blanks.size()));
        // The searches take turns, so each of the six gets 100 of the 600 texts.
        const Searched &searched = searches.at(i % searches.size());
        const QStringList alternatives
            = SourceSearch::alternatives(searched.term, searched.synonyms, searched.flags);
        const QRegExp context = SourceSearch::contextPattern(alternatives, searched.flags);
        const Pairs ours = SourceSearch::excerptRanges(text, alternatives, searched.flags);
        if (ours != wholeTextRun(text, context))
            QFAIL(qPrintable(QStringLiteral("text %1 differs: %2").arg(i).arg(text)));
        // Built once for this text and used for the marks of each of its excerpts.
        const ExcerptFinder finder = SourceSearch::excerptFinder(alternatives, searched.flags);
        const QRegExp match = SourceSearch::matchPattern(alternatives, searched.flags);
        for (const auto &[start, end] : ours) {
            // Marks are looked for in the excerpt as a text of its own, so a word edge at either
            // end is judged without the characters that surrounded it. Both sides get the same cut
            // string.
            const QString excerpt = text.mid(start, end - start);
            if (SourceSearch::matchRanges(excerpt, finder) != wholeTextMarks(excerpt, match))
                QFAIL(qPrintable(QStringLiteral("marks of text %1 differ: %2").arg(i).arg(excerpt)));
        }
    }
}

// An excerpt of a plain-text answer, marked without a parse, is the value that the excerpt given
// its marked markup by setAnswer is.
void TestSourceSearch::markedExcerptsAreThoseOfTheirMarkup()
{
    QRandomGenerator random(66);
    // Besides the searched word these are the pieces on which escaping and parsing could disagree:
    // text that looks like a tag, characters that need escaping, and blanks that HTML may fold or
    // change.
    const QStringList pieces{QStringLiteral("code"), QStringLiteral(" "),     QStringLiteral("\n"),
                             QStringLiteral("<b>"),  QStringLiteral("&"),     QStringLiteral("\""),
                             QStringLiteral("\t"),   QStringLiteral("  "),    QStringLiteral("x"),
                             QStringLiteral("\r"),   QStringLiteral("\u00a0")};
    // The synonym is a single blank, so blanks get marked as well and some marks hold nothing but
    // white space.
    const ExcerptFinder finder
        = SourceSearch::excerptFinder(SourceSearch::alternatives(QStringLiteral("code"),
                                                                 {QStringLiteral(" ")}, 0),
                                      0);
    // The ranges count from the start of the text passed in, which is the excerpt and not the
    // whole answer. The finder is held by reference and has to outlive the function.
    const auto marks = [&finder](const QString &text) {
        return SourceSearch::matchRanges(text, finder);
    };
    const QString open = QStringLiteral("<b><u><font color=\"orange\">");
    const QString close = QStringLiteral("</font></u></b>");
    for (int i = 0; i < 300; ++i) {
        QString text;
        for (int p = random.bounded(1, 30); p > 0; --p)
            text += pieces.at(random.bounded(pieces.size()));
        // The text is escaped first, so "<b>" in it is three characters to read and not a tag.
        const QuestionAnswer whole(1, 2, 3, QStringLiteral("ann"), text.toHtmlEscaped(),
                                   QDateTime());
        // The bounds use the answer's own length rather than text.size(). Both ends may equal it,
        // so empty excerpts and the whole answer occur too.
        const int from = random.bounded(whole.length() + 1);
        const int to = from + random.bounded(whole.length() - from + 1);
        const QuestionAnswer marked = whole.markedExcerpt(from, to, marks, open, close);
        // The slower route to the same value: cut the excerpt, write its marks as markup and let
        // setAnswer() parse that.
        QuestionAnswer parsed(whole, from, to);
        parsed.setAnswer(QuestionAnswer::markedMarkup(parsed.textAnswer(),
                                                      marks(parsed.textAnswer()), open, close));
        // Turns the formatted runs into strings that can be compared. A marked "code" would read
        // "101:code": bold, not italic, underlined.
        const auto runs = [](const QuestionAnswer &answer) {
            QStringList out;
            for (const QuestionAnswer::TextRun &run : answer.textRuns())
                out << QStringLiteral("%1%2%3:%4")
                           .arg(run.bold)
                           .arg(run.italic)
                           .arg(run.underline)
                           .arg(run.text);
            return out;
        };
        const QString where
            = QStringLiteral("text %1 [%2, %3): %4").arg(i).arg(from).arg(to).arg(text);
        // The forms are compared one by one, because two answers can agree in their plain text and
        // still differ in their markup or their runs.
        QVERIFY2(marked.answer() == parsed.answer(), qPrintable(where));
        QVERIFY2(marked.htmlAnswer() == parsed.htmlAnswer(), qPrintable(where));
        QVERIFY2(marked.textAnswer() == parsed.textAnswer(), qPrintable(where));
        QVERIFY2(runs(marked) == runs(parsed), qPrintable(where));
        QVERIFY2(marked.taggedAnswer() == parsed.taggedAnswer(), qPrintable(where));
        QVERIFY2(marked.offset() == parsed.offset() && marked.isHtml() == parsed.isHtml(),
                 qPrintable(where));
    }
}

void TestSourceSearch::marksReadBackToThePlainText()
{
    // The terms hit what looks like an entity, what looks like a tag, and "b", which is also the
    // name of a tag used for marking. Marks set one after another into the growing markup would
    // find that "b" again.
    for (const QString &term : {QStringLiteral("amp"), QStringLiteral("font"),
                                QStringLiteral("body"), QStringLiteral("b")}) {
        const QString marked = SourceSearch::markMatches(
            BobPlain, SourceSearch::excerptFinder(SourceSearch::alternatives(term, {}, 0), 0));
        QVERIFY2(marked.contains(
                     QStringLiteral("<b><u><font color=\"orange\">%1</font></u></b>").arg(term)),
                 qPrintable(marked));
        QuestionAnswer answer(1, 1, 1, QStringLiteral("ann"), BobPlain.toHtmlEscaped(), QDateTime());
        answer.setAnswer(marked);
        // Reading the marked text back gives the plain text unchanged, which holds only if the
        // parts between the marks were escaped.
        QCOMPARE(answer.textAnswer(), BobPlain);
    }
}

void TestSourceSearch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ProjectFixture project;
    project.question(1, QStringLiteral("First?"), 1);
    project.source(1, QStringLiteral("One"), QStringLiteral("ann"));
    project.source(2, QStringLiteral("Two"), QStringLiteral("bob"));
    project.source(3, QStringLiteral("Three"), QStringLiteral("cy"));
    project.answer(1, 1, 1, Ann);
    project.answer(2, 2, 1, Bob);
    project.answer(3, 3, 1, Cy);
    project.motif(A, QStringLiteral("A"));
    project.motif(B, QStringLiteral("B"));
    // "coding" at 26 in Cy's answer lies in both A [20, 41) and B [26, 32); A also has [0, 12),
    // which touches B [12, 14).
    project.coding(1, A, 3, 1, 20, 21);
    // The last two numbers are start and length: 26 and 6 cover the word "coding" and nothing
    // else.
    project.coding(2, B, 3, 1, 26, 6);
    project.coding(3, A, 3, 1, 0, 12);
    project.coding(4, B, 3, 1, 12, 2);
    project.key(1, QStringLiteral("City"));
    project.value(1, 1, QStringLiteral("Oslo"));
    // Source 1 gets Oslo and source 2 Bergen. Source 3 has no value for the key, which the
    // selection row with "!=" depends on.
    project.value(2, 1, QStringLiteral("Bergen"));
    project.link(1, 1, 1, 1);
    project.link(2, 2, 1, 2);
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("search.tpj"))));
    // Made after the project is stored and opened. The test object is its parent and deletes it.
    m_search = new SourceSearch(TPJFile::instance(), this);
}

void TestSourceSearch::cleanupTestCase()
{
    // TPJFile is one shared instance, so the project is closed here, while the directory that
    // holds its file still exists.
    TPJFile::instance()->closeAndReset();
}

QStringList TestSourceSearch::run(const QString &term, const QVariantList &criteria, int flags,
                                  bool isAnd, int sourceId, const QStringList &synonyms)
{
    QStringList order;
    QVariantList results;
    // The handles are kept because the functions refer to local variables: they must be
    // disconnected before run() returns, or the next search would write to variables that are
    // gone.
    QList<QMetaObject::Connection>
        connections{connect(m_search, &SourceSearch::searchStarted, this,
                            [&order] { order.append(QStringLiteral("started")); }),
                    connect(m_search, &SourceSearch::searchResultsAvailable, this,
                            [&order, &results](const QVariantList &list) {
                                order.append(QStringLiteral("results"));
                                results = list;
                            }),
                    connect(m_search, &SourceSearch::searchFinished, this,
                            [&order] { order.append(QStringLiteral("finished")); })};
    // The results are read straight after this call without an event loop, so the search has to
    // send its three signals before it returns.
    m_search->search(term, sourceId, synonyms, criteria, flags, isAnd);
    for (const QMetaObject::Connection &connection : connections)
        disconnect(connection);
    // A missing, repeated or misplaced signal becomes the only entry of the returned list, so the
    // caller's comparison fails and shows the order that came.
    if (order != QStringList{"started", "results", "finished"})
        return {QStringLiteral("signals: ") + order.join(QLatin1Char(' '))};
    QStringList described;
    for (const QVariant &item : results) {
        const QuestionAnswer excerpt = item.value<QuestionAnswer>();
        described.append(QStringLiteral("%1:%2 %3")
                             .arg(excerpt.sourceId())
                             .arg(excerpt.offset())
                             .arg(excerpt.textAnswer()));
    }
    return described;
}

void TestSourceSearch::search_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QVariantList>("criteria");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("isAnd");
    QTest::addColumn<QStringList>("expected");
    const int coded = SourceSearch::CodedTextOnly;
    // "wrote" has one word before it and exactly five after it in Ann's answer, so its context is
    // the whole text. A longer answer would be cut.
    const QString annAll = QStringLiteral("1:0 ") + Ann;
    const QString bobAll = QStringLiteral("2:0 ") + BobPlain;
    QTest::newRow("all sources") << "wrote" << QVariantList() << 0 << true
                                 << QStringList{annAll, bobAll};
    // A source has one author, so no source meets both with AND.
    const QVariantList twoAuthors{criterion("author", "ann", "="), criterion("author", "bob", "=")};
    QTest::newRow("two authors, AND") << "wrote" << twoAuthors << 0 << true << QStringList();
    QTest::newRow("two authors, OR")
        << "wrote" << twoAuthors << 0 << false << QStringList{annAll, bobAll};
    QTest::newRow("author excluded") << "wrote" << QVariantList{criterion("author", "ann", "!=")}
                                     << 0 << true << QStringList{bobAll};
    // Source 1 is in the list although its value is Oslo: the criterion with the unknown operator
    // is dropped and does not exclude it.
    QTest::newRow("property, unknown operator ignored")
        << "wrote" << QVariantList{criterion("property", "Bergen", "~", 1)} << 0 << true
        << QStringList{annAll, bobAll};
    QTest::newRow("group criterion ignored") << "wrote" << QVariantList{criterion("group", 1, "=")}
                                             << 0 << true << QStringList{annAll, bobAll};
    // The word lies in two codings and is found once in each. The context stops at the edge of the
    // coding, so in B, [26, 32), nothing but the word is left.
    QTest::newRow("coded only, AND: once per coding")
        << "coding" << QVariantList() << coded << true
        << QStringList{QStringLiteral("3:20 where coding overlaps"), QStringLiteral("3:26 coding")};
    // With OR, A [20, 41) and B [26, 32) become one stretch before the search, so the word is
    // found once.
    QTest::newRow("coded only, OR: merged first")
        << "coding" << QVariantList() << coded << false
        << QStringList{QStringLiteral("3:20 where coding overlaps")};
    // [0, 12) and [12, 14) share no character but touch, and the merged [0, 14) lets the context
    // run on to "a".
    QTest::newRow("coded only, OR: touching codings merge")
        << "has" << QVariantList() << coded << false
        << QStringList{QStringLiteral("3:0 cy has coded a")};
    // A [20, 41) and B [26, 32) have [26, 32) in common. The motif criteria limit the search to
    // coded text without the CodedTextOnly flag.
    QTest::newRow("AND, motif A and motif B: the common part")
        << "coding" << QVariantList{criterion("motif", A, "="), criterion("motif", B, "=")} << 0
        << true << QStringList{QStringLiteral("3:26 coding")};
    // Taking B out of A's [20, 41) leaves [20, 26) and [32, 41). "where" is in the first part, and
    // "coding" can no longer serve as its context.
    QTest::newRow("AND, motif A without B")
        << "where" << QVariantList{criterion("motif", A, "="), criterion("motif", B, "!=")} << 0
        << true << QStringList{QStringLiteral("3:20 where")};
    QTest::newRow("OR, motif B") << "coding" << QVariantList{criterion("motif", B, "=")} << 0
                                 << false << QStringList{QStringLiteral("3:26 coding")};
}

void TestSourceSearch::search()
{
    QFETCH(QString, term);
    QFETCH(QVariantList, criteria);
    QFETCH(int, flags);
    QFETCH(bool, isAnd);
    QFETCH(QStringList, expected);
    QCOMPARE(run(term, criteria, flags, isAnd), expected);
}

void TestSourceSearch::markupInAnswersIsText()
{
    for (const QString &term :
         {QStringLiteral("amp"), QStringLiteral("font"), QStringLiteral("body")}) {
        QVariantList results;
        // The function writes to a variable of this pass of the loop, so it is disconnected below
        // before that variable goes out of scope.
        connect(m_search, &SourceSearch::searchResultsAvailable, this,
                [&results](const QVariantList &list) { results = list; });
        m_search->search(term, 0, {}, {}, 0, true);
        disconnect(m_search, &SourceSearch::searchResultsAvailable, this, nullptr);
        // None of the three terms occurs in Ann's or Cy's answer.
        QCOMPARE(results.size(), 1);
        const QuestionAnswer excerpt = results.first().value<QuestionAnswer>();
        QCOMPARE(excerpt.sourceId(), 2);
        // Offset and length count characters of the plain text, not of the stored markup, so they
        // can cut the excerpt out of BobPlain.
        QCOMPARE(excerpt.textAnswer(), BobPlain.mid(excerpt.offset(), excerpt.length()));
        QVERIFY(excerpt.textAnswer().contains(term));
        QVERIFY2(excerpt.answer().contains(
                     QStringLiteral("<font color=\"orange\">%1</font>").arg(term)),
                 qPrintable(excerpt.answer()));
    }
}

void TestSourceSearch::sourceSelection_data()
{
    QTest::addColumn<QVariantList>("criteria");
    QTest::addColumn<bool>("isAnd");
    QTest::addColumn<QList<int>>("sources");
    QTest::newRow("none") << QVariantList() << true << QList<int>{1, 2, 3};
    // Source 3 has no value for the key, and that counts as different from "Oslo".
    QTest::newRow("property !=, no value passes")
        << QVariantList{criterion("property", "Oslo", "!=", 1)} << true << QList<int>{2, 3};
    QTest::newRow("property =") << QVariantList{criterion("property", "Bergen", "=", 1)} << true
                                << QList<int>{2};
    // The values compare as text: "Oslo" sorts after "Bergen". Source 3, without a value, does not
    // pass here.
    QTest::newRow("property >") << QVariantList{criterion("property", "Bergen", ">", 1)} << true
                                << QList<int>{1};
    QTest::newRow("two properties, AND") << QVariantList{criterion("property", "Bergen", "=", 1),
                                                         criterion("property", "Oslo", "!=", 1)}
                                         << true << QList<int>{2};
    QTest::newRow("two properties, OR") << QVariantList{criterion("property", "Bergen", "=", 1),
                                                        criterion("property", "Oslo", "=", 1)}
                                        << false << QList<int>{1, 2};
    // Ann wrote source 1 and Bergen belongs to source 2, so no source meets both.
    QTest::newRow("author and property, AND")
        << QVariantList{criterion("author", "ann", "="), criterion("property", "Bergen", "=", 1)}
        << true << QList<int>();
    QTest::newRow("two authors, OR")
        << QVariantList{criterion("author", "ann", "="), criterion("author", "cy", "=")} << false
        << QList<int>{1, 3};
    QTest::newRow("two authors, AND")
        << QVariantList{criterion("author", "ann", "="), criterion("author", "cy", "=")} << true
        << QList<int>();
}

void TestSourceSearch::sourceSelection()
{
    QFETCH(QVariantList, criteria);
    QFETCH(bool, isAnd);
    QFETCH(QList<int>, sources);
    QList<int> found;
    // The letter "w" occurs once in each of the three answers, so a source that passes the
    // criteria gives exactly one result. If the signals were wrong, run() returns text without a
    // source number, which reads as 0 and fails the comparison.
    for (const QString &result : run(QStringLiteral("w"), criteria, 0, isAnd))
        found.append(result.section(QLatin1Char(':'), 0, 0).toInt());
    QCOMPARE(found, sources);
}

void TestSourceSearch::emptyTermGivesAnEmptyListBetweenTheSignals()
{
    // An empty list here also says that the three signals came in order, since run() would
    // otherwise return a line about them.
    QCOMPARE(run(QString(), {}, 0, true), QStringList());
    // A source id limits the search to that source. With 0, as in the other calls, Ann's answer
    // would be found too.
    QCOMPARE(run(QStringLiteral("wrote"), {}, 0, true, 2), QStringList{"2:0 " + BobPlain});
}

void TestSourceSearch::motifCriteriaOfOneMotifCancel()
{
    // Taken literally, text with motif A and without it would be no text. The pair drops out
    // instead, and the search is as wide as one without criteria.
    const QVariantList cancelling{criterion("motif", A, "="), criterion("motif", A, "!=")};
    QCOMPARE(run(QStringLiteral("wrote"), cancelling, 0, true),
             run(QStringLiteral("wrote"), {}, 0, true));
    QCOMPARE(m_search->motifCriteria().size(), 0);
    // One of the four criteria is left: the repeated A adds nothing, and motif 0 and the operator
    // ">" are not accepted for motifs.
    run(QStringLiteral("wrote"),
        {criterion("motif", A, "="), criterion("motif", A, "="), criterion("motif", 0, "="),
         criterion("motif", B, ">")},
        0, true);
    QCOMPARE(m_search->motifCriteria().size(), 1);
}

void TestSourceSearch::extendedResultIsMarked()
{
    // extendedResult() is given no term, so this search comes first and sets what will be marked.
    run(QStringLiteral("data"), {}, 0, true);
    // The last two numbers are start and length. [27, 38) ends inside "carefully", and the excerpt
    // is cut there as asked, not widened to the end of the word.
    const QuestionAnswer excerpt = m_search->extendedResult(1, 1, 27, 11);
    QCOMPARE(excerpt.textAnswer(), QStringLiteral("data carefu"));
    QCOMPARE(excerpt.offset(), 27);
    QVERIFY2(excerpt.answer().contains(QStringLiteral("<font color=\"orange\">data</font>")),
             qPrintable(excerpt.answer()));
}

QTEST_MAIN(TestSourceSearch)
#include "tst_sourcesearch.moc"
