// A burst of 200 codings saved through the session on a generated project of 500 motifs and
// 10,000 codings, timed until the last push is handled and the motif model's counts show all
// 200, against the same burst with the counts reload disconnected and one counts query after it.
#include "benchsupport.h"
#include "dataaccess.h"
#include "highlight.h"
#include "localproject.h"
#include "motifmodel.h"
#include "projectgenerator.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int motifCount = 500;
constexpr int codingCount = 10000;
constexpr int burst = 200;
constexpr int runs = 3;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_motifmodel: %s\n", what);
    return 1;
}

// The sum of all motifs' own coding counts as the model last loaded them.
int totalCount(MotifModel &model)
{
    int total = 0;
    for (const auto &row : model.countsList().rows())
        total += row.value().toInt();
    return total;
}

class Burst
{
public:
    explicit Burst(MotifModel &model)
        : m_model(model)
    {
        QObject::connect(TPJFile::instance(), &TPJFile::highlightSaved, &m_model,
                         [this] { ++m_pushes; });
    }

    // Saves one burst of codings and waits until every push is handled and the counts show
    // them; with reloadAfter the counts are queried once after the last push. The time in ms,
    // or a negative number when the counts never got there.
    double run(bool reloadAfter)
    {
        const int expected = totalCount(m_model) + burst;
        const int pushesBefore = m_pushes;
        QElapsedTimer timer;
        timer.start();
        DataHelper &helper = TPJFile::instance()->dataHelper();
        for (int i = 0; i < burst; ++i) {
            const int id = m_nextId++;
            const Highlight coding(id, 1 + id % motifCount, 1 + id % 50, 1, QColor(Qt::blue),
                                   id % 100, 5, id % 100 + 5, QStringLiteral("bench"),
                                   QDateTime::currentDateTime(), 0, 0, 0, false);
            if (!helper.saveAsync(coding))
                return -1;
        }
        while (m_pushes - pushesBefore < burst) {
            if (timer.elapsed() > 120000)
                return -1;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        if (reloadAfter) {
            m_model.reloadHighlightsNumbers();
            m_model.highlightsCount(1);
        }
        while (totalCount(m_model) != expected) {
            if (timer.elapsed() > 120000)
                return -1;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return timer.nsecsElapsed() / 1e6;
    }

private:
    MotifModel &m_model;
    int m_pushes = 0;
    int m_nextId = codingCount + 1;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(discardMessages);
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-motifmodel-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    const QString path = dir.filePath(QStringLiteral("project.tpj"));
    tessaro::bench::ProjectSize size;
    size.sources = 50;
    size.motifs = motifCount;
    size.codings = codingCount;
    size.memos = 0;
    size.answerLength = 500;
    tessaro::bench::generateProject(path.toStdString(), size);

    TPJFile *session = TPJFile::instance();
    session->init();
    MotifModel &model = *session->getMotifModel();
    DataHelper &helper = session->dataHelper();
    if (!tessaro::bench::connectAndOpen(helper, path))
        return fail("cannot open the generated project");
    model.setData(helper.findAll<Motif>());
    if (model.rowCount() != motifCount || model.highlightsCount(1) < 0
        || totalCount(model) != codingCount)
        return fail("the counts of the generated project are wrong");

    Burst bursts(model);
    std::vector<double> ours;
    std::vector<double> reference;
    for (int run = 0; run < runs; ++run) {
        const double coalesced = bursts.run(false);
        if (coalesced < 0)
            return fail("our counts never showed the burst");
        ours.push_back(coalesced);

        QObject::disconnect(session, &TPJFile::highlightSaved, &model,
                            &MotifModel::reloadHighlightsNumbers);
        const double once = bursts.run(true);
        QObject::connect(session, &TPJFile::highlightSaved, &model,
                         &MotifModel::reloadHighlightsNumbers);
        if (once < 0)
            return fail("the reference's counts never showed the burst");
        reference.push_back(once);
    }
    const double oursMs = tessaro::bench::median(ours);
    const double referenceMs = tessaro::bench::median(reference);
    std::printf("counts after 200 pushes: ours %.0f ms, one reload %.0f ms, ratio %.2f\n", oursMs,
                referenceMs, oursMs / referenceMs);
    helper.closeProject();
    helper.closeConnection();
    return 0;
}
