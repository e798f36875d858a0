// The session's answer maps of a password-protected project against the same requests sent
// blocking by a bare client: a cold lookup (one request and one decryption per answer) and a
// lookup that the cache answers.

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int Sources = 1000;
constexpr int AnswerLength = 2000;
constexpr int Cached = 100;
constexpr int runs = 3;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_answermaps: %s\n", what);
    return 1;
}

// Lets pushes arrive until the condition holds or 60 s passed.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 60000) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

QString answerQuery(int sourceId)
{
    return QStringLiteral("{questionAnswerWithQuestionQueryList(sourceId:%1, questionId:1){id "
                          "questionId sourceId question author timestamp answer}}")
        .arg(sourceId);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(discardMessages);
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-answermaps-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    const QString path = dir.filePath(QStringLiteral("protected.tpj"));
    const QString password = QStringLiteral("bench password");

    TPJFile *session = TPJFile::instance();
    session->init();
    bool opened = false;
    tessaro::bench::quietly([&] {
        opened = session->dataHelper().connectToServer(false)
                 && session->openProject(QJsonObject{{QStringLiteral("name"), path}}, true,
                                         password, false, true);
    });
    if (!opened)
        return fail("cannot create our project");
    if (session->saveQuestion(Question(1, QStringLiteral("What happened?"), 1), false) < 0)
        return fail("cannot save the question");
    const QString text(AnswerLength, QLatin1Char('x'));
    for (int source = 1; source <= Sources; ++source)
        session->saveAnswer(QuestionAnswer(source, 1, source, QStringLiteral("bench"), text,
                                           QDateTime::currentDateTime()));
    if (!waitFor([&] { return session->getQuestionAnswerModel()->rowCount() == Sources; }))
        return fail("the answers did not come back");

    BareServiceClient bare;
    if (!bare.start())
        return fail("cannot start the bare side's service");
    if (!bare.openProject(path))
        return fail("cannot open the bare side's project");

    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < runs; ++run) {
        // The cache holds 100 maps: walking 1,000 pairs in order never hits it.
        QElapsedTimer timer;
        timer.start();
        for (int source = 1; source <= Sources; ++source) {
            if (session->answer(source, 1).value(QStringLiteral("answer")).toString().isEmpty())
                return fail("an answer map is empty");
        }
        ours.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        for (int source = 1; source <= Sources; ++source) {
            const QJsonObject data
                = bare.request(answerQuery(source)).value(QLatin1String("data")).toObject();
            if (data.value(QLatin1String("questionAnswerWithQuestionQueryList")).toArray().isEmpty())
                return fail("a bare reply is empty");
        }
        theirs.push_back(timer.nsecsElapsed() / 1e6);
    }
    tessaro::bench::printComparison("answer maps cold", "bare", ours, theirs);

    // A miss fetches every cached map and so reorders them all: after the walk the cache holds
    // no predictable set. Empty it (as an open-state change does) and fill it with 100 pairs.
    emit session->isOpenedChanged();
    for (int source = Sources - Cached + 1; source <= Sources; ++source)
        session->answer(source, 1);
    QElapsedTimer timer;
    timer.start();
    for (int repeat = 0; repeat < 100; ++repeat) {
        for (int source = Sources - Cached + 1; source <= Sources; ++source) {
            if (session->answer(source, 1).isEmpty())
                return fail("a cached map is empty");
        }
    }
    const double cachedUs = timer.nsecsElapsed() / 1e3 / (100.0 * Cached);
    const double coldUs = tessaro::bench::median(ours) * 1e3 / Sources;
    std::printf("answer maps cached: ours %.1f us, cold %.1f us, ratio %.3f\n", cachedUs, coldUs,
                cachedUs / coldUs);
    session->closeAndReset();
    return 0;
}
