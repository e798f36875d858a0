// Asynchronous coding saves through the session's DataHelper, timed from the first save until the
// last push reached the session, against a plain QWebSocket client that sends the same mutation
// texts without waiting; each side on its own local service, the project files in memory
// (/dev/shm) so that the disk does not hide the client.
#include "bareserviceclient.h"
#include "benchsupport.h"
#include "dataaccess.h"
#include "highlight.h"
#include "motif.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int codingCount = 10000;
constexpr int runs = 2;

Motif motif()
{
    return Motif(QJsonDocument::fromJson(R"({"id":1,"parentMotifId":-1,"color":"#336699",)"
                                         R"("title":"m","description":"","author":"a",)"
                                         R"("x":0,"y":0})")
                     .object(),
                 "bench");
}

QList<Highlight> codings(int firstId)
{
    QList<Highlight> list;
    for (int i = 0; i < codingCount; ++i) {
        Highlight coding(QJsonDocument::fromJson(R"({"id":1,"motifId":1,"sourceId":1,)"
                                                 R"("questionId":1,"start":0,"length":5,)"
                                                 R"("author":"a"})")
                             .object(),
                         "bench");
        coding.setHighlightId(firstId + i);
        coding.setSourceId(1 + i % 50);
        coding.setStart(i % 1000);
        list.append(coding);
    }
    return list;
}

// Counts the emissions of one push signal of the session and ends the loop at the target.
class PushCounter : public QObject
{
public:
    template<typename Signal>
    explicit PushCounter(Signal signal)
    {
        connect(TPJFile::instance(), signal, this, [this] {
            if (++m_count >= m_target)
                m_loop.quit();
        });
    }
    // Waits until target results have come in all (at most 120 s); whether they did.
    bool waitFor(int target)
    {
        m_target = target;
        if (m_count < m_target) {
            QTimer::singleShot(120000, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return m_count >= m_target;
    }

private:
    QEventLoop m_loop;
    int m_count = 0;
    int m_target = 0;
};

int fail(const char *what)
{
    std::fprintf(stderr, "bench_writes: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-writes-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");

    TPJFile::instance()->init();
    DataHelper &helper = TPJFile::instance()->dataHelper();
    if (!helper.openProject(QJsonObject{{QStringLiteral("name"), dir.filePath("ours.tpj")}})
        || !helper.save(motif()))
        return fail("cannot open our project");
    BareServiceClient bare;
    if (!bare.start() || !bare.openProject(dir.filePath("bare.tpj"))
        || bare.request(saveMutation(motif())).contains(QLatin1String("errors")))
        return fail("cannot open the bare side's project");

    const QList<Highlight> saved = codings(1);
    QStringList texts;
    for (const Highlight &coding : saved)
        texts.append(saveMutation(coding));

    PushCounter pushes(&TPJFile::highlightSaved);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (const Highlight &coding : saved) {
            if (!helper.saveAsync(coding))
                return fail("a save was refused");
        }
        if (!pushes.waitFor(run * codingCount))
            return fail("our pushes did not all come");
        ours.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        if (bare.sendAll(texts) != codingCount)
            return fail("the bare side's replies did not all come");
        theirs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double oursMs = tessaro::bench::median(ours);
    const double bareMs = tessaro::bench::median(theirs);
    std::printf("async saves: ours %.0f ms, bare %.0f ms, ratio %.2f\n", oursMs, bareMs,
                oursMs / bareMs);

    PushCounter batches(&TPJFile::batchHighlightSaved);
    const QList<Highlight> batch = codings(codingCount + 1);
    QElapsedTimer timer;
    timer.start();
    if (!helper.batchSaveAsync(batch) || !batches.waitFor(1))
        return fail("the batch did not come back");
    std::printf("batch of 10,000: %.0f ms\n", timer.nsecsElapsed() / 1e6);
    // Closed here: the session left to the application's teardown would wait for the service.
    helper.closeProject();
    helper.closeConnection();
    return 0;
}
