// bench_saveas: a generated project (1,000 sources, 100,000 codings) protected by one
// writeProject, open in the session; medians of 5.
//   save as: saveAs to a new file, against cp of the file plus openProject of the copy with its
//     password and ignoreLock, the original closed first (untimed).
//   sources copy: exportTPJSources to a new file, against a bare GET of the project's document
//     parsed by QJsonDocument plus a bare POST of the filtered document that ours sent.
#include "benchsupport.h"
#include "connection.h"
#include "project.h"
#include "projectgenerator.h"
#include "tpjfile.h"
#include "websockethandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 5;
// Protects the generated project and opens both the original and the copies made by cp.
const QString password = QStringLiteral("bench password");

// Swallows Qt's log output so that it neither clutters the results nor costs terminal time. main()
// installs it unless BENCH_DEBUG is set to a non-empty value.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Returns the exit code, so a caller can report and leave in one statement.
int fail(const char *what)
{
    std::fprintf(stderr, "bench_saveas: %s\n", what);
    return 1;
}

QJsonObject info(const QString &file)
{
    return QJsonObject{{QStringLiteral("name"), file}};
}

// The reply's body once it has finished; empty on an error.
QByteArray await(QNetworkReply *reply)
{
    // Blocks until the reply is done. The isFinished() check matters: for a reply that has already
    // finished, the signal is past and the loop would wait forever.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // Deletion is deferred to a later event loop pass, so the error and body can still be read
    // below.
    reply->deleteLater();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

// The local service's whole-project document address, with the file's name when given.
QNetworkRequest documentRequest(const QString &file = QString())
{
    // Takes address and token from the session's own connection, so the session must be connected
    // before this is called.
    const WebSocketHandler *handler
        = TPJFile::instance()->dataHelper().connection()->webSocketHandler();
    // Keeps host and port of the WebSocket address and replaces only scheme and path.
    QUrl url(handler->url());
    url.setScheme(QStringLiteral("http"));
    url.setPath(QStringLiteral("/v1/projects/json"));
    // The GET names its project in the query. The POST passes no file, since its body carries the
    // name.
    if (!file.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("name"), file);
        url.setQuery(query);
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + handler->localToken());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

// The body that the sources copy of the project posts: its filtered document under the name.
QByteArray sourcesCopyBody(const QString &project, const QString &name)
{
    // Parses the project anew, apart from the open session. An empty result means that it could
    // not be read.
    Project copy(info(project));
    if (!copy.parseProject(password))
        return QByteArray();
    QJsonObject document = copy.convertToJson();
    // keys() returns a separate list, so removing members inside the loop doesn't disturb the
    // iteration.
    for (const QString &member : document.keys()) {
        if (!TPJFile::copyTables(false, false).contains(member))
            document.remove(member);
    }
    const QJsonObject body{{QStringLiteral("name"), name},
                           {QStringLiteral("project_json"), document}};
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

int run(const QTemporaryDir &dir)
{
    const QString generated = dir.filePath(QStringLiteral("generated.tpj"));
    tessaro::bench::generateProject(generated.toStdString(), tessaro::bench::largeSessionProject());
    TPJFile *session = TPJFile::instance();
    session->init();
    bool connected = false;
    tessaro::bench::quietly([&] { connected = session->dataHelper().connectToServer(false); });
    if (!connected)
        return fail("cannot start the local service");
    const QString original = dir.filePath(QStringLiteral("protected.tpj"));
    {
        // The write runs only if the parse succeeded. The block ends the Project object's life
        // before the generated file is removed.
        Project plain(info(generated));
        if (!plain.parseProject(QString()) || !plain.writeProject(info(original), password).status)
            return fail("the protected project was not written");
    }
    QFile::remove(generated);
    // Both sides open through this one helper, so password and options can't differ between them.
    const auto open = [&](const QString &file) {
        bool opened = false;
        tessaro::bench::quietly(
            [&] { opened = session->openProject(info(file), false, password, false, true); });
        return opened;
    };

    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        // Reopened in each run, untimed, because the previous round ended with the session closed.
        if (!open(original))
            return fail("cannot open the project");
        const QString ourCopy = dir.filePath(QStringLiteral("ours%1.tpj").arg(i));
        QElapsedTimer timer;
        timer.start();
        bool saved = false;
        tessaro::bench::quietly([&] { saved = session->saveAs(ourCopy); });
        // The time is taken before the checks, so they don't count.
        ours.push_back(timer.nsecsElapsed() / 1e6);
        // A successful save as also moves the session to the new file; this checks both.
        if (!saved || session->fileName() != ourCopy)
            return fail("save as failed");
        // Closed before cp runs, so the other side starts from a closed session and its time
        // includes a full open.
        session->close();

        const QString theirCopy = dir.filePath(QStringLiteral("theirs%1.tpj").arg(i));
        timer.restart();
        // execute() waits for cp to end and gives a negative value if it can't start or crashes,
        // so the comparison with 0 covers those cases too. Launching the process is part of the
        // measured time.
        if (QProcess::execute(QStringLiteral("cp"), {original, theirCopy}) != 0)
            return fail("cp failed");
        const bool opened = open(theirCopy);
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (!opened)
            return fail("cannot open the copy");
        session->close();
        // Removing both copies keeps the memory-backed folder from growing by two projects a run.
        QFile::remove(ourCopy);
        QFile::remove(theirCopy);
    }
    tessaro::bench::printComparison("save as", "cp + open", ours, theirs);

    // The loop above left the session closed. One open serves all the exports below.
    if (!open(original))
        return fail("cannot open the project");
    // One manager for all runs lets later requests reuse its HTTP connection.
    QNetworkAccessManager manager;
    ours.clear();
    theirs.clear();
    for (int i = 0; i < runs; ++i) {
        const QString ourCopy = dir.filePath(QStringLiteral("sources%1.tpj").arg(i));
        QElapsedTimer timer;
        timer.start();
        QVariantList written;
        tessaro::bench::quietly([&] { written = session->exportTPJSources(ourCopy); });
        ours.push_back(timer.nsecsElapsed() / 1e6);
        // value(0) of an empty list is an invalid variant, which reads as false, so a missing
        // result fails as well.
        if (!written.value(0).toBool())
            return fail("the sources copy failed");

        // Built between the two timed parts, since the parsing and filtering here are not part of
        // the bare side's cost. The name bare0, bare1 and so on keeps its output apart from
        // sources0, sources1.
        const QByteArray body = sourcesCopyBody(original,
                                                dir.filePath(QStringLiteral("bare%1.tpj").arg(i)));
        if (body.isEmpty())
            return fail("no body for the bare POST");
        timer.restart();
        // await() blocks, so the POST starts after the GET has been read and parsed.
        const QJsonDocument fetched = QJsonDocument::fromJson(
            await(manager.get(documentRequest(original))));
        const QJsonDocument stored = QJsonDocument::fromJson(
            await(manager.post(documentRequest(), body)));
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        // await() gives an empty body on an error, which parses to a null document with an empty
        // object. Network failures, bad JSON and a refused POST therefore all end here.
        if (fetched.object().value(QLatin1String("project_json")).toObject().isEmpty()
            || !stored.object().value(QLatin1String("status")).toBool())
            return fail("the bare GET or POST failed");
    }
    tessaro::bench::printComparison("sources copy", "GET + parse + POST", ours, theirs);
    session->closeAndReset();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The event loops and network requests in run() need the application object first.
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(discardMessages);
    // /dev/shm is held in memory, which keeps disk speed out of the figures. The folder outlives
    // run() and is deleted with its contents when main() returns.
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-saveas-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    return run(dir);
}
