// The document change tracker on an editable text item that shows an answer of 1 MB with 5,000
// codings, offscreen:
// - a keystroke at the start of the text (the edit and the layout of the document) with the
//   tracker recording it, every coding shifted, against the same keystroke with tracking off in
//   the same item;
// - saving an edit that moves all 5,000 codings (saveChanges until the last push of the step
//   arrived) against a bare QWebSocket client that sends the same removal, answer update and
//   creation to a service of its own.
// Each side on its own local service and its own copy of the project, in memory (/dev/shm).

#include "bareservice.h"
#include "bareserviceclient.h"
#include "benchsupport.h"
#include "documentchangetracker.h"
#include "graphqltext.h"
#include "helper.h"
#include "questionanswer.h"
#include "questionanswermainmodel.h"
#include "savedocumenttrackerchangesundocommand.h"
#include "sessionbench.h"
#include "tessarotextedit.h"
#include "tpjfile.h"
#include "undomanager.h"
#include "wordlines.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUndoStack>

#include <fstream>
#include <functional>
#include <random>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Codings = 5000;
constexpr int AnswerLength = 1000000;
constexpr int Keystrokes = 200;
constexpr int Rounds = 4;
constexpr int SaveRuns = 7;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_changetracker: %s\n", what);
    return 1;
}

// About 1 MB of words in lines of 60 to 200 characters.
QString makeLines()
{
    std::mt19937 random(907);
    return wordLines(random, AnswerLength);
}

// Types one character at the start of the text and lays the document out again; the time it took in ms.
double keystroke(QTextCursor &cursor, QTextDocument *document)
{
    QElapsedTimer timer;
    timer.start();
    cursor.setPosition(0);
    cursor.insertText(QStringLiteral("x"));
    document->documentLayout()->pageCount();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-changetracker-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");

    // One answer of 1 MB with 5,000 codings of 8 motifs, one every 200 characters.
    BareServiceClient reference;
    if (const char *failed = openSpreadCopies(dir, oneAnswer(8, Codings, AnswerLength),
                                              "40 + (\"highlightId\" * 37) % 120", reference))
        return fail(failed);
    TPJFile *session = TPJFile::instance();

    // The answer in lines of 60 to 200 characters, so that a keystroke lays out its own
    // paragraph and not the whole text.
    QList<QuestionAnswer> answers = session->dataHelper().findAll<QuestionAnswer>();
    if (answers.size() != 1)
        return fail("the answer is missing");
    answers.first().setAnswer(Helper::addBodyTags(makeLines()));
    session->saveAnswer(answers.first());
    // The service answers in order: this read comes after the save.
    answers = session->dataHelper().findAll<QuestionAnswer>();
    if (answers.size() != 1 || answers.first().length() < AnswerLength)
        return fail("the answer was not saved in lines");
    TessaroTextEdit item;
    item.setReadOnly(false);
    item.setWrapMode(QQuickTextEdit::WordWrap);
    item.setWidth(800);
    UndoManager undoManager(session);
    DocumentChangeTracker tracker;
    tracker.setTarget(&item);
    tracker.setUndoManager(&undoManager);
    item.setAnswer(1, 1, answers.first().answer(), 0);
    tracker.setTrackChanges(true);
    tracker.loadInitialHighlights();
    if (tracker.currentHighlights().size() != Codings)
        return fail("the codings did not load");
    QTextDocument *document = item.textDocument()->textDocument();
    document->documentLayout()->pageCount();

    // Typing at the start, in rounds that take turns with tracking on and off.
    std::vector<double> tracked;
    std::vector<double> untracked;
    QTextCursor cursor(document);
    for (int round = 0; round < Rounds; ++round) {
        for (bool tracking : {true, false}) {
            tracker.setTrackChanges(tracking);
            for (int i = 0; i < Keystrokes / Rounds; ++i)
                (tracking ? tracked : untracked).push_back(keystroke(cursor, document));
        }
    }
    if (tracker.highlights().first().start() != Keystrokes)
        return fail("the codings did not follow the typing");
    tessaro::bench::printComparison("keystroke before 5,000 codings", "untracked", tracked,
                                    untracked);

    // Saving: each run types a character at the start, saves, and loads the saved codings.
    tracker.setTrackChanges(true);
    tracker.discardChanges();
    tracker.loadInitialHighlights();
    std::vector<double> saved;
    std::vector<double> sent;
    for (int run = 0; run < SaveRuns; ++run) {
        cursor.setPosition(0);
        cursor.insertText(QStringLiteral("y"));
        const QList<Highlight> removed = tracker.getHighlightsToDelete();
        if (removed.size() != Codings)
            return fail("the edit did not move every coding");
        // As when the user pauses before Save: the moved codings are shown after 500 ms of
        // quiet, which lays out their strips and repaints the text; untimed, on both sides.
        QEventLoop pause;
        QTimer::singleShot(700, &pause, &QEventLoop::quit);
        pause.exec();

        QElapsedTimer timer;
        timer.start();
        if (!waitForSignal(session, &TPJFile::batchHighlightSaved, [&] { tracker.saveChanges(); }))
            return fail("our save did not arrive");
        saved.push_back(timer.nsecsElapsed() / 1e6);

        const auto *command = dynamic_cast<const SaveDocumentTrackerChangesUndoCommand *>(
            undoManager.stack()->command(undoManager.stack()->index() - 1));
        if (!command || command->addedHighlights().size() != Codings)
            return fail("the save was not one step of 5,000 codings");
        const QStringList texts{batchRemoveMutation(removed),
                                saveMutation(
                                    session->getQuestionAnswerModel()->findBySourceAndQuestion(1,
                                                                                               1)),
                                batchSaveMutation(command->addedHighlights())};
        timer.start();
        if (reference.sendAll(texts) != texts.size())
            return fail("the bare side's save failed");
        sent.push_back(timer.nsecsElapsed() / 1e6);

        tracker.discardChanges();
        tracker.loadInitialHighlights();
    }
    tessaro::bench::printComparison("save an edit moving 5,000 codings", "bare", saved, sent);
    // Closed here: the session left to the application's teardown would wait for the service.
    session->dataHelper().closeProject();
    session->dataHelper().closeConnection();
    return 0;
}
