// bench_projectdocument: the whole-project document of a generated project (1,000 sources with
// 2 KB answers, 100,000 codings), protected by one writeProject; medians of 5.
//   load: Project and parseProject with the password, against a bare QNetworkAccessManager GET of
//     the same document parsed by QJsonDocument.
//   write: writeProject with a password to a new file, against SimpleCrypt enciphering the same
//     answer texts plus a bare POST of the same bytes.
#include "benchsupport.h"
#include "connection.h"
#include "datahelper.h"
#include "documentcontext.h"
#include "documentmain.h"
#include "message.h"
#include "project.h"
#include "projectgenerator.h"
#include "projectkey.h"
#include "replywait.h"
#include "simplecrypt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tessaro::bench;

namespace {

// Used for writing the protected project, for reading it back and for the key of the bare cipher,
// so both sides encipher under the same password.
const QString password = QStringLiteral("bench password");

void print(const char *label, const char *reference, const std::vector<double> &ours,
           const std::vector<double> &theirs)
{
    // The ratio divides our median by the reference's: 300 ms against 200 ms prints 1.50, so a
    // value above 1 means ours took longer. Neither list may be empty.
    std::printf("%s: ours %.1f ms, %s %.1f ms, ratio %.2f\n", label, median(ours), reference,
                median(theirs), median(ours) / median(theirs));
    std::fflush(stdout);
}

QJsonObject info(const QString &path)
{
    return QJsonObject{{QStringLiteral("name"), path}};
}

// Prepares a generated and a protected project, then times both sides in turn within each pass.
// Any failed step returns 1 before figures are printed, so the medians come only from complete
// passes.
int run(const QTemporaryDir &dir)
{
    const QString generated = dir.filePath(QStringLiteral("generated.tpj"));
    try {
        tessaro::bench::generateProject(generated.toStdString(),
                                        tessaro::bench::largeSessionProject());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    DataHelper data;
    // Has to come first: the service address and the token used below are read from this
    // connection.
    if (!data.connectToServer(false)) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    DocumentContext context(&data);

    // The protected project that both sides read.
    const QString protectedPath = dir.filePath(QStringLiteral("protected.tpj"));
    {
        // Read with an empty password and written with the real one. The block ends this project's
        // life before any timing starts.
        Project plain(info(generated));
        if (!plain.parseProject(QString())
            || !plain.writeProject(info(protectedPath), password).status) {
            std::fprintf(stderr, "the protected project was not written\n");
            return 1;
        }
    }

    const QString base = QStringLiteral("http") + data.connection()->serviceUrl().mid(2)
                         + QStringLiteral("/v1/projects/json");
    // The path is percent-encoded, so a slash becomes %2F and characters such as & or + cannot be
    // taken for query syntax.
    QNetworkRequest get(QUrl(base + QStringLiteral("?name=")
                             + QString::fromLatin1(QUrl::toPercentEncoding(protectedPath))));
    get.setRawHeader("Authorization", "Bearer " + data.connection()->serviceToken());
    QNetworkRequest post{QUrl(base)};
    post.setRawHeader("Authorization", "Bearer " + data.connection()->serviceToken());
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkAccessManager manager;

    std::vector<double> ourLoads, bareLoads, ourWrites, bareWrites;
    std::unique_ptr<Project> project;
    // Six passes: i = -1 warms up and is not recorded, 0 to 4 give the five values behind each
    // median.
    for (int i = -1; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        project = std::make_unique<Project>(info(protectedPath));
        const bool parsed = project->parseProject(password);
        const double ourLoad = timer.nsecsElapsed() / 1e6;
        // The number has to match the codings that largeSessionProject asks for; change both
        // together.
        if (!parsed || project->highlightList.size() != 100000) {
            std::fprintf(stderr, "the protected project did not load\n");
            return 1;
        }

        timer.restart();
        // Fetches and parses only; the enciphered texts in the document stay as they are, whereas
        // parseProject was given the password.
        const QJsonObject answer = QJsonDocument::fromJson(awaitReply(manager.get(get))).object();
        const double bareLoad = timer.nsecsElapsed() / 1e6;
        // Invalid JSON, an error answer and a missing member all end up as an empty object, so
        // this one test covers them.
        if (answer.value(QLatin1String("project_json")).toObject().isEmpty()) {
            std::fprintf(stderr, "no bare document\n");
            return 1;
        }

        // The names run from ours0.tpj to ours5.tpj, so each pass writes a new file instead of
        // replacing one.
        const QString ourTarget = dir.filePath(QStringLiteral("ours%1.tpj").arg(i + 1));
        timer.restart();
        const Message written = project->writeProject(info(ourTarget), password);
        const double ourWrite = timer.nsecsElapsed() / 1e6;
        if (!written.status) {
            std::fprintf(stderr, "writeProject failed: %s\n", qPrintable(written.message));
            return 1;
        }

        // The same bytes as ours sent, under a name of their own.
        QJsonObject body{{QStringLiteral("name"),
                          dir.filePath(QStringLiteral("bare%1.tpj").arg(i + 1))},
                         {QStringLiteral("project_json"), project->convertToJson()}};
        // Serialised before the timer restarts, so the reference time holds no conversion to JSON.
        const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Indented);
        body = QJsonObject();
        QStringList texts;
        // qAsConst keeps the loop from detaching, and so copying, the shared list.
        for (const QuestionAnswer &item : qAsConst(project->answerList))
            texts.append(item.htmlAnswer());
        // The key is derived outside the timed part too.
        SimpleCrypt cipher(ProjectKey::cipherKey(ProjectKey::passwordHash(password)));
        timer.restart();
        // These results are not sent: the POST carries the bytes prepared above. The reference is
        // the sum of the two costs, so 40 ms of enciphering and 300 ms of posting would count as
        // 340 ms.
        QStringList enciphered;
        for (const QString &text : qAsConst(texts))
            enciphered.append(cipher.encryptToString(text));
        const QJsonObject stored
            = QJsonDocument::fromJson(awaitReply(manager.post(post, bytes))).object();
        const double bareWrite = timer.nsecsElapsed() / 1e6;
        // A missing or non-boolean status reads as false, so an unparsable answer fails here as
        // well.
        if (!stored.value(QLatin1String("status")).toBool()) {
            std::fprintf(stderr, "the bare POST failed\n");
            return 1;
        }
        if (i >= 0) {
            ourLoads.push_back(ourLoad);
            bareLoads.push_back(bareLoad);
            ourWrites.push_back(ourWrite);
            bareWrites.push_back(bareWrite);
        }
    }
    print("load", "GET + parse", ourLoads, bareLoads);
    print("write", "encrypt + POST", ourWrites, bareWrites);
    data.closeConnection();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runDocumentBench(argc, argv, run);
}
