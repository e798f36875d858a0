// The codings model of a text item that shows an answer of 1 MB with 5,000 codings, offscreen:
// - loading the codings (load until modelReady: the with-offset query, sorting, the strip
//   layout) against a bare QWebSocket client that sends the same query and parses the answer
//   with QJsonDocument;
// - one pushed coding (the session's push until highlightAdded: the insertion in place and the
//   layout of all rows) against a plain loop that lays out the same 5,001 codings once.
// Each side on its own local service and its own copy of the project, in memory (/dev/shm).

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "highlight.h"
#include "highlightquery.h"
#include "highlightsmodel.h"
#include "linetops.h"
#include "memosmodel.h"
#include "questionanswer.h"
#include "sessionbench.h"
#include "tessarotextedit.h"
#include "tpjfile.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Codings = 5000;
constexpr int AnswerLength = 1000000;
constexpr int LoadRuns = 9;
constexpr int PushRuns = 21;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_textmodels: %s\n", what);
    return 1;
}

// The strips of the codings laid out as the codings model lays them out, in a plain loop.
int plainLayout(QList<Highlight> codings, QQuickTextEdit *item, double lineHeight)
{
    std::stable_sort(codings.begin(), codings.end());
    const LineTops lines(item);
    std::vector<int> columnEnds;
    for (Highlight &coding : codings) {
        if (coding.end() > lines.textLength())
            break;
        const int y1 = int(lines.top(coding.start()));
        const int y2 = int(lines.top(coding.end()) + lineHeight);
        std::size_t column = 0;
        while (column < columnEnds.size() && columnEnds[column] > y1)
            ++column;
        if (column == columnEnds.size())
            columnEnds.push_back(y2);
        else
            columnEnds[column] = y2;
        coding.setY1(y1);
        coding.setY2(y2);
        coding.setColumn(int(column));
    }
    return int(columnEnds.size());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-textmodels-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");

    // One answer of 1 MB with 5,000 codings of 8 motifs, one every 200 characters, 40 to 440
    // characters long, so that neighbours overlap and the strips need a few columns.
    BareServiceClient reference;
    if (const char *failed = openSpreadCopies(dir, oneAnswer(8, Codings, AnswerLength),
                                              "40 + (\"highlightId\" * 37) % 400", reference))
        return fail(failed);
    TPJFile *session = TPJFile::instance();

    const QList<QuestionAnswer> answers = session->dataHelper().findAll<QuestionAnswer>();
    if (answers.size() != 1)
        return fail("the answer is missing");
    TessaroTextEdit item;
    item.setReadOnly(true);
    item.setWrapMode(QQuickTextEdit::WordWrap);
    item.setWidth(800);
    item.setLineHeight(16);
    if (!waitForSignal(&item, &TessaroTextEdit::answerLoaded,
                       [&] { item.setAnswer(1, 1, answers.first().answer(), 0); }))
        return fail("the text item did not load");
    // The item's own models step aside: the model measured here is a second one on the item.
    item.highlights()->setSourceId(0);
    item.memos()->setSourceId(0);
    const int length = item.plainText().size();
    HighlightsModel model(&item, session->dataHelper());
    model.setLineHeight(16);

    const QString query = HighlightQuery::findBySourceAndQuestionWithOffset(1, 1, 0, length);
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    for (int run = 0; run <= LoadRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!waitForSignal(&model, &HighlightsModel::modelReady,
                           [&] { model.load(1, 1, 0, length); })
            || model.rowCount() != Codings)
            return fail("our codings did not load");
        const double oursRun = timer.nsecsElapsed() / 1e6;

        timer.start();
        const QJsonObject answer = reference.request(query);
        const double bareRun = timer.nsecsElapsed() / 1e6;
        if (answer.value(QLatin1String("data"))
                .toObject()
                .value(QLatin1String("highlightQueryListWithOffset"))
                .toArray()
                .size()
            != Codings)
            return fail("the bare side's query failed");
        // The first run lays the text out and warms both services up.
        if (run > 0) {
            oursMs.push_back(oursRun);
            bareMs.push_back(bareRun);
        }
    }
    tessaro::bench::printComparison("load 5,000 codings", "bare", oursMs, bareMs);

    // A coding in the middle of the text, as the session hands it on when its push arrives.
    const int middle = Codings / 2 * 200 + 10;
    const Highlight pushed(Codings + 1, 1, 1, 1, QColor(QStringLiteral("#e8a33d")), middle, 150,
                           middle + 150, QStringLiteral("bench"), QDateTime::currentDateTime(), 0,
                           0, 0, false);
    oursMs.clear();
    bareMs.clear();
    for (int run = 0; run < PushRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!waitForSignal(&model, &HighlightsModel::highlightAdded,
                           [&] { emit session->highlightSaved(pushed); })
            || model.rowCount() != Codings + 1)
            return fail("our push was not inserted");
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        // Untimed: the reference lays out the same 5,001 codings, then the coding goes again.
        const QList<Highlight> all = model.items();
        timer.start();
        if (plainLayout(all, &item, 16) < 1)
            return fail("the plain layout failed");
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
        if (!waitForSignal(&model, &HighlightsModel::highlightRemoved,
                           [&] { emit session->highlightDeleted(pushed); }))
            return fail("our push was not removed");
    }
    tessaro::bench::printComparison("push into 5,000 rows", "plain layout", oursMs, bareMs);
    // Closed here: the session left to the application's teardown would wait for the service.
    session->dataHelper().closeProject();
    session->dataHelper().closeConnection();
    return 0;
}
