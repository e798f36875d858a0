// One coding-statistics update of the source model on a generated project of 2,000 sources and
// 100,000 codings, with a source proxy sorted by coded share (descending) attached, against the
// bare coded-length query through DataHelper.
#include "benchsupport.h"
#include "dataaccess.h"
#include "localproject.h"
#include "projectgenerator.h"
#include "questionanswermainmodel.h"
#include "sourcemodel.h"
#include "sourceproxymodel.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int sourceCount = 2000;
constexpr int codingCount = 100000;
constexpr int runs = 7;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_sourcestats: %s\n", what);
    return 1;
}

// Runs the event loop in slices of at most 50 ms until done() holds, and gives up with false after
// 60 seconds. done() is tested before the clock, so a condition that already holds returns true at
// once.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

// Both sides use the session's own helper, so they read the same open project over one connection.
// Loading is finished before the first timer starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(discardMessages);
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-sourcestats-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    const QString path = dir.filePath(QStringLiteral("project.tpj"));
    tessaro::bench::ProjectSize size;
    size.sources = sourceCount;
    size.codings = codingCount;
    tessaro::bench::generateProject(path.toStdString(), size);

    TPJFile *session = TPJFile::instance();
    session->init();
    SourceModel &model = *session->getSourceModel();
    DataHelper &helper = session->dataHelper();
    if (!tessaro::bench::connectAndOpen(helper, path))
        return fail("cannot open the generated project");
    // connectAndOpen is given just the helper, so the session's signal is emitted here by hand
    // before the wait for the answers.
    emit session->fileOpened();
    QuestionAnswerMainModel *answers = session->getQuestionAnswerModel();
    // One answer per source is expected, 2,000 rows. The source model gets no wait of its own: its
    // rows must be there once the answers are.
    if (!waitFor([&] { return answers->rowCount() == sourceCount; }))
        return fail("the answers never loaded");
    if (model.rowCount() != sourceCount)
        return fail("the sources never loaded");

    SourceProxyModel proxy;
    proxy.setSortMode(7);
    int updates = 0;
    // Counts the model's change signals. The check after the loop wants one per update, 7 in all;
    // a signal for each row would give 14,000 and fail.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&] { ++updates; });

    std::vector<double> ours;
    std::vector<double> bare;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The direct connection runs the method to its end before invokeMethod returns, so the
        // timer covers all of it. Were the name not found, the call would return false and the
        // count of updates would fall short.
        QMetaObject::invokeMethod(&model, "updateAllCodingStatsAsync", Qt::DirectConnection);
        ours.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        // The same query text as the model offers, stopped at the JSON array: no row is matched to
        // a source and no view is told.
        const QJsonArray rows = helper
                                    .rawQuery(SourceModel::codedLengthQuery(),
                                              QStringLiteral("sourceCodedLengthById"))
                                    .toArray();
        bare.push_back(timer.nsecsElapsed() / 1e6);
        if (rows.isEmpty())
            return fail("the bare query answered nothing");
    }
    if (updates != runs || model.globalPercentageCoded() <= 0)
        return fail("the statistics never updated");
    const double oursMs = tessaro::bench::median(ours);
    const double bareMs = tessaro::bench::median(bare);
    std::printf("source stats: ours %.1f ms, bare query %.1f ms, ratio %.2f\n", oursMs, bareMs,
                oursMs / bareMs);
    helper.closeProject();
    helper.closeConnection();
    return 0;
}
