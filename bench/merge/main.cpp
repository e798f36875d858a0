// bench_merge: two generated projects of 1,000 sources and 100,000 codings each merged into a
// new project file, the progress lines discarded; medians of 3.
//   merge different texts: seeds 1 and 2 (the same titles, other texts: every source is
//     renamed and added, the motifs match).
//   merge equal copies: seed 1 twice (every source is dropped, every coding merged).
// Ours: setMaster, addProject and merge into a new file. Reference: a bare GET of both documents,
// each parsed by QJsonDocument, and a POST of our result document under a new name.
#include "benchsupport.h"
#include "connection.h"
#include "datahelper.h"
#include "documentcontext.h"
#include "documentmain.h"
#include "progresslog.h"
#include "project.h"
#include "projectgenerator.h"
#include "projectmerger.h"
#include "replywait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace tessaro::bench;

namespace {

// Discards the progress lines as /dev/null would, keeping only the merge's own timing lines.
class DiscardingDevice final : public QIODevice
{
public:
    // QIODevice refuses writes until it is open, so the device opens itself.
    DiscardingDevice() { open(QIODevice::WriteOnly); }
    // The digits of the latest timing line of each kind, overwritten by the next merge; run()
    // divides them by 1000 to get milliseconds.
    QByteArray merging;
    QByteArray writing;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Takes each write as one whole line. Both prefixes are 8 characters long, so "writing 5230"
    // leaves "5230", which is kept, while a line with other text after the prefix fails the number
    // test and is dropped.
    qint64 writeData(const char *data, qint64 size) override
    {
        // Wraps the caller's buffer without copying, so line is valid only during this call;
        // mid(8) makes the copy that may be kept.
        const QByteArray line = QByteArray::fromRawData(data, static_cast<int>(size));
        const QByteArray rest = line.mid(8).trimmed();
        bool number = false;
        rest.toLongLong(&number);
        if (number && line.startsWith("merging "))
            merging = rest;
        else if (number && line.startsWith("writing "))
            writing = rest;
        // Reports everything as written, dropped lines included, so that the writer sees no short
        // write.
        return size;
    }
};

QJsonObject info(const QString &path)
{
    return QJsonObject{{QStringLiteral("name"), path}};
}

struct Case
{
    const char *label;
    QString master;
    QString added;
};

// Returns the exit status: 0 after both cases, 1 at the first failure. All project files go into
// dir.
int run(const QTemporaryDir &dir)
{
    const QString first = dir.filePath(QStringLiteral("seed1.tpj"));
    const QString second = dir.filePath(QStringLiteral("seed2.tpj"));
    try {
        // Only the seed differs between the two projects; their size settings are the same.
        tessaro::bench::ProjectSize size = tessaro::bench::largeSessionProject();
        size.seed = 1;
        tessaro::bench::generateProject(first.toStdString(), size);
        size.seed = 2;
        tessaro::bench::generateProject(second.toStdString(), size);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    DataHelper data;
    if (!data.connectToServer(false)) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    DocumentContext context(&data);
    DiscardingDevice discarded;
    ProgressLog::setDevice(&discarded);

    // Swaps the first two characters of the service URL for "http", which turns "ws:" into "http:"
    // and "wss:" into "https:".
    const QString base = QStringLiteral("http") + data.connection()->serviceUrl().mid(2)
                         + QStringLiteral("/v1/projects/json");
    const auto getRequest = [&](const QString &path) {
        // Percent-encoding keeps a path with slashes, spaces or ampersands together as one query
        // value.
        QNetworkRequest get(QUrl(base + QStringLiteral("?name=")
                                 + QString::fromLatin1(QUrl::toPercentEncoding(path))));
        get.setRawHeader("Authorization", "Bearer " + data.connection()->serviceToken());
        return get;
    };
    // Braces, because with parentheses this line would declare a function.
    QNetworkRequest post{QUrl(base)};
    post.setRawHeader("Authorization", "Bearer " + data.connection()->serviceToken());
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkAccessManager manager;

    // Runs on across both cases, so the six merges write ours1 to ours6 and the bare uploads bare1
    // to bare6, and no run meets a file of an earlier one.
    int written = 0;
    for (const Case &c :
         {Case{"merge different texts", first, second}, Case{"merge equal copies", first, first}}) {
        std::vector<double> ours, theirs, loads, merges, writes;
        QByteArray bytes;
        for (int i = 0; i < 3; ++i) {
            const QString target = dir.filePath(QStringLiteral("ours%1.tpj").arg(++written));
            QElapsedTimer timer;
            // Runs on through load and merge without a restart: loaded is a reading on the way,
            // and the value put in ours includes it.
            timer.start();
            ProjectMerger merger;
            if (!merger.setMaster(info(c.master), QString())
                || !merger.addProject(info(c.added), QString())) {
                std::fprintf(stderr, "the projects did not load\n");
                return 1;
            }
            const double loaded = timer.nsecsElapsed() / 1e6;
            if (!merger.merge(info(target), QString())) {
                std::fprintf(stderr, "the merge failed\n");
                return 1;
            }
            ours.push_back(timer.nsecsElapsed() / 1e6);
            loads.push_back(loaded);
            // Filled by writeData during the merge just finished; "1500" becomes 1.5 ms.
            merges.push_back(discarded.merging.toDouble() / 1000);
            writes.push_back(discarded.writing.toDouble() / 1000);

            // Our result document as our upload sends it, made once per case.
            if (bytes.isEmpty()) {
                // Reading the result back and serialising it falls between the two timed spans, so
                // neither side is charged for it.
                Project result(info(target));
                if (!result.parseProject(QString())) {
                    std::fprintf(stderr, "the result did not load\n");
                    return 1;
                }
                const QJsonObject body{{QStringLiteral("name"), QStringLiteral("@NAME@")},
                                       {QStringLiteral("project_json"), result.convertToJson()}};
                bytes = QJsonDocument(body).toJson(QJsonDocument::Indented);
            }
            // A copy, so that bytes keeps its @NAME@ mark for the next run, which needs another
            // file name.
            QByteArray named = bytes;
            named.replace("@NAME@",
                          dir.filePath(QStringLiteral("bare%1.tpj").arg(written)).toUtf8());
            timer.restart();
            // The three transfers run one after another, each awaited before the next starts, so
            // their times add up.
            const QJsonDocument a = QJsonDocument::fromJson(
                awaitReply(manager.get(getRequest(c.master))));
            const QJsonDocument b = QJsonDocument::fromJson(
                awaitReply(manager.get(getRequest(c.added))));
            const QJsonObject stored
                = QJsonDocument::fromJson(awaitReply(manager.post(post, named))).object();
            theirs.push_back(timer.nsecsElapsed() / 1e6);
            // A reply that is not JSON parses to an empty object, and a missing status reads as
            // false, so both count as failures.
            if (a.object().isEmpty() || b.object().isEmpty()
                || !stored.value(QLatin1String("status")).toBool()) {
                std::fprintf(stderr, "the bare transfers failed\n");
                return 1;
            }
        }
        // Each figure is a median of its own, so load, merge and write need not add up to the
        // total.
        std::printf("%s: ours %.1f ms, GET + GET + POST %.1f ms, ratio %.2f (load %.1f ms, merge "
                    "%.1f ms, write %.1f ms)\n",
                    c.label, median(ours), median(theirs), median(ours) / median(theirs),
                    median(loads), median(merges), median(writes));
        // Shows the finished case at once, even when the output goes to a pipe, before the next
        // long one starts.
        std::fflush(stdout);
    }
    // The log was given a pointer to a local of this function, so it is detached before that
    // device is destroyed.
    ProgressLog::setDevice(nullptr);
    data.closeConnection();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runDocumentBench(argc, argv, run);
}
