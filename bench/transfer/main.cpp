// bench_transfer: moving whole projects with the service client.
//   project json via client: getProjectAsJSON of a generated project (about 25 MB of JSON) from
//     the real local service, against a bare QNetworkAccessManager GET of the same URL parsed
//     with QJsonDocument; medians of 5.
//   file 50MB: uploadProject and downloadProject of a 50 MB file to and from the HTTPS
//     stand-in, with the growth of the process's peak resident memory over both.
#include "api.h"
#include "benchsupport.h"
#include "cloudstandin.h"
#include "connection.h"
#include "datahelper.h"
#include "documentmain.h"
#include "message.h"
#include "projectgenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// The peak resident memory of this process in kB (VmHWM).
long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A line such as "VmHWM:   61440 kB" loses its six-character label, then stol skips the
        // blanks and stops at the unit, giving 61440. Without such a line the result is 0.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Starts the peak over from the present resident memory.
void resetPeak()
{
    // The temporary stream is closed at the end of the statement, so the kernel has the request
    // before the caller takes its next reading.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Writes whole blocks of 1 MiB, so a size that is not a multiple of that is rounded up; the 50 MiB
// asked for below are exactly 50 blocks. A short write gives false.
bool writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, 'p');
    for (qint64 written = 0; written < size; written += block.size()) {
        // The block's index goes into its first byte, 0 to 49 for 50 MiB, so that the blocks
        // differ from each other.
        block[0] = char(written >> 20);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// Times the client and a plain GET in turn against one service, and returns 0 or, after a message
// on stderr, 1.
int projectJson(const QTemporaryDir &dir)
{
    const QString project = dir.filePath(QStringLiteral("generated.tpj"));
    try {
        tessaro::bench::generateProject(project.toStdString());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    DataHelper data;
    if (!data.connectToServer(false)) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    const QJsonObject info{{QStringLiteral("name"), project}};
    const QString url = data.connection()->serviceUrl();
    QNetworkRequest request(QUrl(QStringLiteral("http") + url.mid(2)
                                 + QStringLiteral("/v1/projects/json?name=")
                                 + QString::fromLatin1(QUrl::toPercentEncoding(project))));
    request.setRawHeader("Authorization", "Bearer " + data.connection()->serviceToken());
    QNetworkAccessManager manager;

    std::vector<double> ours;
    std::vector<double> theirs;
    qint64 bytes = 0;
    // Six passes, from -1 to 4. The first warms both sides up and its times are dropped below,
    // which leaves five for the medians.
    for (int i = -1; i < 5; ++i) {
        QElapsedTimer timer;
        double ourTime = 0;
        {
            // The inner block destroys our document before the other side starts, so freeing it
            // counts in neither time.
            timer.start();
            const Message message = data.getProjectAsJSON(info);
            ourTime = timer.nsecsElapsed() / 1e6;
            if (!message.status || message.data.value("project_json").toObject().isEmpty()) {
                std::fprintf(stderr, "no document: %s\n", qPrintable(message.message));
                return 1;
            }
        }

        timer.restart();
        QScopedPointer<QNetworkReply> reply(manager.get(request));
        QEventLoop loop;
        QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that had already finished would not emit the signal again, and the loop would
        // then wait for good.
        if (!reply->isFinished())
            loop.exec();
        // Reading and parsing belong to the bare time, since our call also hands back a parsed
        // document. The check for an empty one comes after the clock is read.
        const QByteArray body = reply->readAll();
        const QJsonObject document = QJsonDocument::fromJson(body).object();
        const double bareTime = timer.nsecsElapsed() / 1e6;
        if (document.value("project_json").toObject().isEmpty()) {
            std::fprintf(stderr, "no bare document\n");
            return 1;
        }
        bytes = body.size();
        if (i >= 0) {
            ours.push_back(ourTime);
            theirs.push_back(bareTime);
        }
    }
    std::printf("project json via client: ours %.1f ms, bare %.1f ms, ratio %.2f (%.1f MB)\n",
                tessaro::bench::median(ours), tessaro::bench::median(theirs),
                tessaro::bench::median(ours) / tessaro::bench::median(theirs), bytes / 1e6);
    std::fflush(stdout);
    data.closeConnection();
    return 0;
}

// Sends one file up and fetches the same file back, with one memory baseline for both directions.
// Returns 0 on success and 1 on failure.
int fileTransfer(const QTemporaryDir &dir)
{
    CloudStandIn cloud;
    if (!cloud.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(cloud.error()));
        return 1;
    }
    HttpsStandIn &standIn = cloud.server();
    // The limit must not cut the reported bodySize, which is compared with the full 50 MiB after
    // the upload.
    standIn.setBodyLimit(4096);

    const qint64 size = 50 << 20;
    const QString upload = dir.filePath(QStringLiteral("upload.tpj"));
    if (!writeFile(upload, size))
        return 1;
    StandInAnswer file;
    // The uploaded file doubles as the download's body, so both directions move the same number of
    // bytes.
    file.bodyFile = upload;
    file.contentType = "application/octet-stream";
    standIn.script("POST", "/projects/file", StandInAnswer::json(200, R"({"status":true})"));
    standIn.script("GET", "/projects/" + uuid + "/file", file);

    DataHelper data;
    data.connection()->setTokens(QStringLiteral("A1"), QStringLiteral("R1"));
    // A warm-up: the first TLS handshake loads certificates and ciphers.
    data.projects();

    // Resetting first makes the baseline the memory resident now, not an earlier high point such
    // as the warm-up's. The order of these two lines matters: a reading before the reset could
    // hide growth.
    resetPeak();
    const long before = peakResidentKb();
    QElapsedTimer timer;
    timer.start();
    const Message uploaded = data.uploadProject(QUrl::fromLocalFile(upload));
    const double uploadTime = timer.nsecsElapsed() / 1e6;
    const QList<StandInRequest> requests = standIn.requests();
    // The upload has to be the latest request recorded. Its body may be larger than the file, as a
    // form wrapping would make it, but not smaller. isEmpty is tested before last, which needs an
    // element.
    if (!uploaded.status || requests.isEmpty() || requests.last().bodySize < size) {
        std::fprintf(stderr, "the upload failed: %s\n", qPrintable(uploaded.message));
        return 1;
    }
    timer.restart();
    const QString download = dir.filePath(QStringLiteral("download.tpj"));
    const bool downloaded = data.downloadProject(uuid, QUrl::fromLocalFile(download));
    const double downloadTime = timer.nsecsElapsed() / 1e6;
    // There is no reset between the transfers, so this is the higher peak of the two. With 61,440
    // kB before and 71,680 kB here, the line below prints 10.0 MB.
    const long peak = peakResidentKb();
    if (!downloaded || QFile(download).size() != size) {
        std::fprintf(stderr, "the download failed\n");
        return 1;
    }
    std::printf("file 50MB: upload %.0f ms, download %.0f ms, peak %.1f MB\n", uploadTime,
                downloadTime, (peak - before) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A failed transfer returns its nonzero code at once and the JSON comparison is not run.
    return tessaro::bench::runDocumentBench(argc, argv, [](const QTemporaryDir &dir) {
        // The file transfer first: its peak is measured on a process that has not yet held a
        // whole-project document.
        if (const int failed = fileTransfer(dir))
            return failed;
        return projectJson(dir);
    });
}
