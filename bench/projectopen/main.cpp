// Opening a generated project through the session until every model has installed its rows,
// against the service's own whole-project document GET of the same file; and the backup copy
// of the open project against cp.
#include "benchsupport.h"
#include "connection.h"
#include "projectgenerator.h"
#include "tpjfile.h"
#include "websockethandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 5;
// The announcement wait of an open; the session lets the event loop run that long.
constexpr double announcementWaitMs = 200;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_projectopen: %s\n", what);
    return 1;
}

// The whole-project document of the file from the local service, as bytes; empty on failure.
QByteArray projectGet(QNetworkAccessManager &manager, const QString &file)
{
    const WebSocketHandler *handler
        = TPJFile::instance()->dataHelper().connection()->webSocketHandler();
    QUrl url(handler->url());
    url.setScheme(QStringLiteral("http"));
    url.setPath(QStringLiteral("/v1/projects/json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), file);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + handler->localToken());
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(discardMessages);
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-projectopen-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    const QString file = dir.filePath(QStringLiteral("project.tpj"));
    tessaro::bench::ProjectSize size = tessaro::bench::largeSessionProject();
    tessaro::bench::generateProject(file.toStdString(), size);

    TPJFile *session = TPJFile::instance();
    session->init();
    bool connected = false;
    tessaro::bench::quietly([&] { connected = session->dataHelper().connectToServer(false); });
    if (!connected)
        return fail("cannot start the local service");
    const QJsonObject info{{QStringLiteral("name"), file}};
    QuestionAnswerMainModel *answers = session->getQuestionAnswerModel();
    QNetworkAccessManager manager;

    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < runs; ++run) {
        bool installed = false;
        QEventLoop loop;
        const QMetaObject::Connection done
            = QObject::connect(answers, &QuestionAnswerMainModel::dataFetched, &loop, [&] {
                  installed = true;
                  loop.quit();
              });
        QElapsedTimer timer;
        timer.start();
        bool opened = false;
        tessaro::bench::quietly(
            [&] { opened = session->openProject(info, false, QString(), true); });
        if (!opened)
            return fail("cannot open the project");
        if (!installed)
            loop.exec();
        ours.push_back(timer.nsecsElapsed() / 1e6 - announcementWaitMs);
        QObject::disconnect(done);
        if (session->getMotifModel()->rowCount() != size.motifs
            || answers->rowCount() != size.sources * size.questions
            || session->getSourceMetadataModel()->rowCount() != size.sources * size.metadataKeys)
            return fail("the models are not complete");
        session->close();

        timer.start();
        const QByteArray document = projectGet(manager, file);
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (document.size() < size.codings * 20)
            return fail("the project GET failed");
    }
    const double oursMs = tessaro::bench::median(ours);
    const double getMs = tessaro::bench::median(theirs);
    std::printf("open: ours %.0f ms, project GET %.0f ms, ratio %.2f (fixed waits left out: "
                "%.0f ms announcement)\n",
                oursMs, getMs, oursMs / getMs, announcementWaitMs);

    // The backup of the open project against cp of the same file.
    if (!session->openProject(info, false, QString(), true, true))
        return fail("cannot open the project for the backups");
    ours.clear();
    theirs.clear();
    const QString copy = dir.filePath(QStringLiteral("copy.tpj"));
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!session->makeBackup(QUrl::fromLocalFile(file)))
            return fail("the backup failed");
        ours.push_back(timer.nsecsElapsed() / 1e6);

        QFile::remove(copy);
        timer.start();
        if (QProcess::execute(QStringLiteral("cp"), {file, copy}) != 0)
            return fail("cp failed");
        theirs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double backupMs = tessaro::bench::median(ours);
    const double cpMs = tessaro::bench::median(theirs);
    std::printf("backup: ours %.0f ms, cp %.0f ms, ratio %.2f\n", backupMs, cpMs, backupMs / cpMs);
    session->closeAndReset();
    return 0;
}
