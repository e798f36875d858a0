// The source highlighter on 1 MB of text in lines of 60 to 200 characters with 5,000 codings of
// 8 motifs, offscreen:
// - a full repaint (setModel and the repaint until the document is laid out) against laying
//   the same text out without a highlighter;
// - one coding added over 3 blocks (highlightAdded until laid out) against marking those
//   blocks dirty without a highlighter.

#include "benchsupport.h"
#include "helper.h"
#include "highlight.h"
#include "sourcehighlighter.h"
#include "tessarotextedit.h"
#include "wordlines.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace tessaro::bench;

namespace {

constexpr int TextSize = 1024 * 1024;
constexpr int CodingCount = 5000;
constexpr int MotifCount = 8;
constexpr int FullRuns = 9;
constexpr int AddRuns = 51;

QList<Highlight> makeCodings(std::mt19937 &random, int textLength)
{
    static const char *const colors[MotifCount] = {"#e8a33d", "#5cb85c", "#d9534f", "#5bc0de",
                                                   "#9b59b6", "#f1c40f", "#34495e", "#1abc9c"};
    std::uniform_int_distribution<int> start(0, textLength - 400);
    std::uniform_int_distribution<int> length(5, 300);
    std::uniform_int_distribution<int> motif(0, MotifCount - 1);
    QList<Highlight> codings;
    for (int id = 1; id <= CodingCount; ++id) {
        const int s = start(random);
        const int l = length(random);
        const int m = motif(random);
        codings.append(Highlight(id, m + 1, 1, 1, QColor(colors[m]), s, l, s + l, QString(),
                                 QDateTime(), 0, 0, 0, false));
    }
    std::stable_sort(codings.begin(), codings.end());
    return codings;
}

// Lays out whatever is not laid out yet.
void finishLayout(QTextDocument *document)
{
    document->documentLayout()->pageCount();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The application switches the highlighter's debug output off.
    QLoggingCategory::setFilterRules(QStringLiteral("highlighter.debug=false"));
    std::mt19937 random(902);
    const QString text = wordLines(random, TextSize);

    TessaroTextEdit item;
    item.setAnswer(1, 1, Helper::addBodyTags(text), 0);
    QTextDocument *document = item.textDocument()->textDocument();
    document->setTextWidth(800);
    finishLayout(document);
    const QList<Highlight> codings = makeCodings(random, document->characterCount());
    SourceHighlighter *highlighter = item.highlighter();
    const int all = document->characterCount();

    // The same text in an item whose highlighter stays off.
    TessaroTextEdit reference;
    reference.setAnswer(1, 1, Helper::addBodyTags(text), 0);
    QTextDocument *plainDocument = reference.textDocument()->textDocument();
    plainDocument->setTextWidth(800);
    finishLayout(plainDocument);

    std::vector<double> ours;
    std::vector<double> plain;
    for (int run = 0; run < FullRuns; ++run) {
        highlighter->setEnabled(false);
        highlighter->setModel({});
        highlighter->setEnabled(true);
        finishLayout(document);
        const int repaints = highlighter->repaintCount();

        auto start = Clock::now();
        highlighter->setModel(codings);
        while (highlighter->repaintCount() == repaints)
            QCoreApplication::processEvents();
        finishLayout(document);
        ours.push_back(millisecondsSince(start));

        start = Clock::now();
        plainDocument->markContentsDirty(0, all);
        finishLayout(plainDocument);
        plain.push_back(millisecondsSince(start));
    }
    printComparison("full repaint 1 MB, 5,000 codings", "plain layout", ours, plain);

    // A coding over the three blocks from the middle of the text on.
    const QTextBlock first = document->findBlock(all / 2);
    const QTextBlock third = first.next().next();
    const int from = first.position() + 10;
    const int to = third.position() + 10;
    const Highlight added(CodingCount + 1, 1, 1, 1, QColor("#e8a33d"), from, to - from, to,
                          QString(), QDateTime(), 0, 0, 0, false);
    const int blocksFrom = first.position();
    const int blocksLength = third.position() + third.length() - blocksFrom;
    ours.clear();
    plain.clear();
    for (int run = 0; run < AddRuns; ++run) {
        auto start = Clock::now();
        highlighter->highlightAdded(added, {from, to});
        finishLayout(document);
        ours.push_back(millisecondsSince(start));
        highlighter->highlightRemoved(added, {from, to});
        finishLayout(document);

        start = Clock::now();
        plainDocument->markContentsDirty(blocksFrom, blocksLength);
        finishLayout(plainDocument);
        plain.push_back(millisecondsSince(start));
    }
    printComparison("add one coding", "relayout of its blocks", ours, plain);
    return 0;
}
