// Motif commands on a project of 1,000 sources and 5 questions whose motifs 1, 2 and 3 hold
// 10,000, 5,000 and 5,000 codings. Undoing the delete of motif 1 (the motif saved, its codings
// created in one batch) until the service has stored it and the session has handled the pushes,
// and merging motifs 2 and 3 the same way, each against a bare QWebSocket client that sends the
// same reads and mutations and awaits every reply. Each side on its own local service and its
// own copy of the project, in memory (/dev/shm).

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "dataaccess.h"
#include "filemanipulationcommand.h"
#include "graphqltext.h"
#include "highlight.h"
#include "highlightquery.h"
#include "motifcodings_p.h"
#include "projectgenerator.h"
#include "sessionbench.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int Sources = 1000;
constexpr int Questions = 5;
constexpr int Runs = 3;
constexpr int Chunk = 5000;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_motifcommands: %s\n", what);
    return 1;
}

// One blocking read after the changes sent so far, then the pushes that came before its answer.
void settle()
{
    TPJFile::instance()->dataHelper().rawQuery(QStringLiteral("{questionQueryList{id}}"),
                                               QStringLiteral("questionQueryList"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

Highlight coding(int id, int motifId, int sourceId, int questionId, int start)
{
    return Highlight(id, motifId, sourceId, questionId, QColor(Qt::blue), start, 10, start + 10,
                     QStringLiteral("bench"), QDateTime::currentDateTime(), 0, 0, 0, false);
}

// The bare side sends the list in batches of Chunk; whether every reply came.
bool sendBatches(BareServiceClient &reference, const QList<Highlight> &codings, bool save)
{
    QStringList texts;
    for (int i = 0; i < codings.size(); i += Chunk) {
        const QList<Highlight> part = codings.mid(i, Chunk);
        texts.append(save ? batchSaveMutation(part) : batchRemoveMutation(part));
    }
    return reference.sendAll(texts) == texts.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-motifcommands-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");

    tessaro::bench::ProjectSize size = tessaro::bench::sourcesOnly(Sources, 3, 200);
    size.questions = Questions;
    BareServiceClient reference;
    if (const char *failed = tessaro::bench::openSessionCopies(dir, size, reference))
        return fail(failed);
    TPJFile *session = TPJFile::instance();

    // Two codings of motif 1, one of 2 and one of 3 in every answer; 2's and 3's apart.
    const QList<int> ids = MotifCodings::reserveCodingIds(session, 4 * Sources * Questions);
    if (ids.size() != 4 * Sources * Questions)
        return fail("no coding ids");
    QList<Highlight> ofMotif[4];
    int next = 0;
    for (int source = 1; source <= Sources; ++source) {
        for (int question = 1; question <= Questions; ++question) {
            ofMotif[1].append(coding(ids.at(next++), 1, source, question, 0));
            ofMotif[1].append(coding(ids.at(next++), 1, source, question, 20));
            ofMotif[2].append(coding(ids.at(next++), 2, source, question, 40));
            ofMotif[3].append(coding(ids.at(next++), 3, source, question, 60));
        }
    }
    for (int motif = 1; motif <= 3; ++motif) {
        for (int i = 0; i < ofMotif[motif].size(); i += Chunk)
            session->batchSaveHighlights(ofMotif[motif].mid(i, Chunk));
        if (!sendBatches(reference, ofMotif[motif], true))
            return fail("the bare side's codings were not stored");
    }
    settle();

    FileManipulationCommand::setCurrentAuthor(QStringLiteral("bench"));
    UndoManager manager(session);

    // Undo of a motif delete.
    const Motif deleted = session->motif(1);
    manager.deleteMotif(1);
    settle();
    if (session->motif(1).isValid())
        return fail("motif 1 was not deleted");
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        manager.undo();
        settle();
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        if (!session->motif(1).isValid())
            return fail("motif 1 did not come back");
        manager.redo();
        settle();

        timer.start();
        if (reference.request(saveMutation(deleted)).isEmpty()
            || !sendBatches(reference, ofMotif[1], true))
            return fail("the bare side's undo failed");
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
        if (!sendBatches(reference, ofMotif[1], false)
            || reference.request(removeMutation(deleted)).isEmpty())
            return fail("the bare side's delete failed");
    }
    tessaro::bench::printComparison("undo motif delete, 10,000 codings", "bare", oursMs, bareMs);
    manager.undo();
    settle();

    // Merge of two motifs.
    const Motif first = session->motif(2);
    const Motif second = session->motif(3);
    oursMs.clear();
    bareMs.clear();
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        manager.mergeMotifs(2, 3, QStringLiteral("Merged"));
        settle();
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        if (session->motif(2).isValid())
            return fail("the merge did not run");
        manager.undo();
        settle();
        manager.clearStack();

        timer.start();
        Motif merged(second);
        merged.setMotifId(reference.request(QStringLiteral("{motifMaxId(next: true)}"))
                              .value(QLatin1String("data"))
                              .toObject()
                              .value(QLatin1String("motifMaxId"))
                              .toInt());
        merged.setTitle(QStringLiteral("Merged"));
        // The reads of the two deletes and of the merge itself.
        for (int motif : {2, 3, 2, 3}) {
            if (reference.request(HighlightQuery::findByMotif(motif)).isEmpty())
                return fail("the bare side's read failed");
        }
        QList<Highlight> created;
        for (int motif : {2, 3}) {
            for (const Highlight &value : ofMotif[motif]) {
                Highlight copy(value);
                copy.detach();
                copy.setMotifId(merged.motifId());
                created.append(copy);
            }
        }
        if (reference.request(saveMutation(merged)).isEmpty()
            || !sendBatches(reference, ofMotif[2], false)
            || reference.request(removeMutation(first)).isEmpty()
            || !sendBatches(reference, ofMotif[3], false)
            || reference.request(removeMutation(second)).isEmpty()
            || !sendBatches(reference, created, true))
            return fail("the bare side's merge failed");
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
        // Back as it was, untimed.
        if (!sendBatches(reference, created, false)
            || reference.request(removeMutation(merged)).isEmpty()
            || reference.request(saveMutation(first)).isEmpty()
            || reference.request(saveMutation(second)).isEmpty()
            || !sendBatches(reference, ofMotif[2], true)
            || !sendBatches(reference, ofMotif[3], true))
            return fail("the bare side's restore failed");
    }
    tessaro::bench::printComparison("merge 5,000 + 5,000 codings", "bare", oursMs, bareMs);
    session->dataHelper().closeProject();
    session->dataHelper().closeConnection();
    return 0;
}
