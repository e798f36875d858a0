// Two imports against their floors. 500 text files of 2 KB imported into a free-flow project by
// the controller's batch import until the last answer's push, against one whole-project POST to
// the same local service of a document holding the same 500 sources and answers; the project in
// memory (/dev/shm). And the text of a DOCX package whose main part is 10 MB, against unzipping
// the part and one stream parse over it.

#include "apphelper.h"
#include "bareservice.h"
#include "benchsupport.h"
#include "datahelper.h"
#include "docxtextextractor.h"
#include "filemanipulationcommand.h"
#include "projectgenerator.h"
#include "rowwait.h"
#include "tpjfile.h"
#include "undomanager.h"
#include "websockethandler.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

#include <cstdio>
#include <vector>

namespace {

// Shared by writePackage and streamParse, so that the part is read back under the name it was
// stored under.
const QString MainPart = QStringLiteral("word/document.xml");

// A main part of about `size` bytes in the shape a word processor writes: paragraphs of plain,
// bold and italic runs, a tab now and then, escaped markup characters in the text.
QByteArray makeMainPart(int size)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                     "2006/main\"><w:body>";
    // The loop stops after the first paragraph that reaches the size, so the overshoot is less
    // than one paragraph plus the closing tags. The extra 4096 bytes cover that, and the array
    // does not have to grow while it is filled.
    xml.reserve(size + 4096);
    int paragraph = 0;
    while (xml.size() < size) {
        ++paragraph;
        xml += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:rPr><w:b/></w:rPr></w:pPr>"
               "<w:r><w:t xml:space=\"preserve\">The participant said that the community garden "
               "gave them a sense of place and </w:t></w:r>"
               "<w:r><w:rPr><w:b/><w:i/></w:rPr><w:t>belonging</w:t></w:r>"
               "<w:r><w:t xml:space=\"preserve\"> &amp; that neighbours &lt;met&gt; there</w:t>"
               "<w:tab/><w:t>";
        xml += QByteArray::number(paragraph);
        xml += "</w:t></w:r><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>every week"
               "</w:t></w:r></w:p>";
    }
    xml += "</w:body></w:document>";
    return xml;
}

// A DOCX file is a ZIP archive whose content types entry says which part is the main document, so
// that entry is written along with the part.
void writePackage(const QString &path, const QByteArray &mainPart)
{
    QZipWriter writer(path);
    // Compression is forced so that reading the part includes the work of inflating it.
    writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
    writer.addFile(QStringLiteral("[Content_Types].xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas."
                   "openxmlformats.org/package/2006/content-types\"><Override PartName=\"/word/"
                   "document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                   "wordprocessingml.document.main+xml\"/></Types>");
    writer.addFile(MainPart, mainPart);
    // Closing writes the archive's directory, without which the package cannot be opened for
    // reading.
    writer.close();
}

// The floor: unzip the main part and walk it once with the stream reader.
qint64 streamParse(const QString &path)
{
    QZipReader reader(path);
    const QByteArray part = reader.fileData(MainPart);
    reader.close();
    QXmlStreamReader xml(part);
    qint64 characters = 0;
    // atEnd also becomes true after a parse error, so malformed input ends the loop instead of
    // hanging it.
    while (!xml.atEnd()) {
        // Counts UTF-16 units after entities are resolved: the escaped word met in angle brackets
        // adds 5, not 11. The total serves main as proof that text was read.
        if (xml.readNext() == QXmlStreamReader::Characters)
            characters += xml.text().size();
    }
    return characters;
}

constexpr int Files = 500;
constexpr int ImportRuns = 3;

// Returns 1, so that a caller can report and leave in one statement.
int fail(const char *what)
{
    std::fprintf(stderr, "bench_import: %s\n", what);
    return 1;
}

// Runs the event loop until the answer model holds that many rows (at most 120 s).
bool waitForAnswers(int rows)
{
    return tessaro::bench::waitForRowCount(TPJFile::instance()->getQuestionAnswerModel(), rows);
}

// One request of the whole-project route to the session's service; the reply's body.
QByteArray projectRoute(QNetworkAccessManager &manager, const QString &file,
                        const QByteArray &postBody = QByteArray())
{
    // Address and token come from the session's connection, so the session must already be
    // connected to its service. Only the scheme, path and query of the WebSocket address change;
    // host and port stay.
    const WebSocketHandler *handler
        = TPJFile::instance()->dataHelper().connection()->webSocketHandler();
    QUrl url(handler->url());
    url.setScheme(QStringLiteral("http"));
    url.setPath(QStringLiteral("/v1/projects/json"));
    // An empty body selects a GET that names the project in the query. With a body the request is
    // a POST, and the name has to be inside the body; file is then unused.
    if (postBody.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("name"), file);
        url.setQuery(query);
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + handler->localToken());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = postBody.isEmpty() ? manager.get(request)
                                              : manager.post(request, postBody);
    // Turns the asynchronous request into a blocking call. The finished signal is delivered from
    // the event loop, so connecting after the request was started is early enough. Other pending
    // events of the application are handled meanwhile too.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Only schedules the deletion for a later turn of the event loop, so the reply can still be
    // read in the next statement.
    reply->deleteLater();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

// The document of `file` with `texts` added as sources with one answer each to its question.
QByteArray documentWithSources(QNetworkAccessManager &manager, const QString &file,
                               const QStringList &texts)
{
    // A failed request gives an empty body, which parses to an empty object, so both arrays below
    // are empty and the function returns an empty result.
    QJsonObject document = QJsonDocument::fromJson(projectRoute(manager, file))
                               .object()
                               .value(QLatin1String("project_json"))
                               .toObject();
    QJsonArray sources = document.value(QLatin1String("sources")).toArray();
    QJsonArray answers = document.value(QLatin1String("question_answers")).toArray();
    if (sources.isEmpty() || answers.isEmpty())
        return QByteArray();
    // The first source and the first answer serve as templates, so the new entries carry the
    // project's remaining fields unchanged. This is why the project must hold at least one of
    // each.
    const QJsonObject sourceShape = sources.first().toObject();
    const QJsonObject answerShape = answers.first().toObject();
    int sourceId = 0;
    int answerId = 0;
    // qAsConst keeps the loop from detaching the array, which would copy it.
    for (const QJsonValue &value : qAsConst(sources))
        sourceId = std::max(sourceId, value.toObject().value(QLatin1String("id")).toInt());
    for (const QJsonValue &value : qAsConst(answers))
        answerId = std::max(answerId, value.toObject().value(QLatin1String("id")).toInt());
    // Numbering goes on from the highest existing ids, so no id is used twice: with 1 as the
    // highest, 500 texts get 2 to 501. The source id is raised first, so the answer refers to the
    // source added just before it.
    for (int i = 0; i < texts.size(); ++i) {
        QJsonObject source = sourceShape;
        source.insert(QStringLiteral("id"), ++sourceId);
        source.insert(QStringLiteral("title"), QStringLiteral("file%1").arg(i));
        sources.append(source);
        QJsonObject answer = answerShape;
        answer.insert(QStringLiteral("id"), ++answerId);
        answer.insert(QStringLiteral("sourceId"), sourceId);
        answer.insert(QStringLiteral("answer"), texts.at(i));
        answers.append(answer);
    }
    // The arrays taken out above are copies, so the extended ones have to be put back into the
    // document.
    document.insert(QStringLiteral("sources"), sources);
    document.insert(QStringLiteral("question_answers"), answers);
    return QJsonDocument(QJsonObject{{QStringLiteral("name"), file},
                                     {QStringLiteral("project_json"), document}})
        .toJson(QJsonDocument::Compact);
}

// 500 text files through the controller's batch import, against one whole-project POST.
int importTextFiles()
{
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-import-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    QList<QUrl> files;
    QStringList texts;
    for (int i = 0; i < Files; ++i) {
        QString text;
        while (text.size() < 2048)
            text += QStringLiteral("Line %1 of the interview notes, file %2. ")
                        .arg(text.size())
                        .arg(i);
        text.truncate(2048);
        const QString path = dir.filePath(QStringLiteral("file%1.txt").arg(i));
        QFile file(path);
        // The comparison of bytes written with characters holds because the text is pure ASCII.
        // Other characters take more than one byte in UTF-8 and would make this check fail.
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.size())
            return fail("cannot write the text files");
        files.append(QUrl::fromLocalFile(path));
        texts.append(text);
    }
    const tessaro::bench::ProjectSize size = tessaro::bench::sourcesOnly(1, 1, 200);
    const QString generated = dir.filePath(QStringLiteral("generated.tpj"));
    tessaro::bench::generateProject(generated.toStdString(), size);

    TPJFile *session = TPJFile::instance();
    session->init();
    // Has to succeed before a project is opened or projectRoute is called, as both work through
    // this connection.
    if (!session->dataHelper().connectToServer(false))
        return fail("cannot start the local service");
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("bench"));
    UndoManager undo(session);
    AppHelper helper(&undo, session);
    QNetworkAccessManager manager;
    std::vector<double> ours;
    std::vector<double> floor;
    for (int run = 0; run < ImportRuns; ++run) {
        const QString project = dir.filePath(QStringLiteral("ours%1.tpj").arg(run));
        const QString bare = dir.filePath(QStringLiteral("bare%1.tpj").arg(run));
        // Both sides get a fresh copy in each run, made before the timer starts, so earlier
        // imports do not make later runs larger.
        tessaro::bench::copyProject(generated.toStdString(),
                                    {project.toStdString(), bare.toStdString()});
        bool opened = false;
        tessaro::bench::quietly([&] {
            opened = session->openProject(QJsonObject{{QStringLiteral("name"), project}}, false,
                                          QString(), false, true);
        });
        // The project starts with one answer, so the import is complete at Files + 1 = 501 rows.
        // Waiting here keeps the loading of that first row out of the measured time.
        if (!opened || !waitForAnswers(1))
            return fail("cannot open our project");
        QElapsedTimer timer;
        timer.start();
        // The return value counts the stored sources, but the answers reach the model through the
        // event loop, so the time is taken after the wait below.
        if (helper.batchImportQuestions(files, QString(), QString(), false) != Files)
            return fail("our import stored too few sources");
        if (!waitForAnswers(Files + 1))
            return fail("our answers did not all come");
        ours.push_back(timer.nsecsElapsed() / 1e6);
        // Closes the project before the reference side runs. The connection is still needed by
        // projectRoute, so the full reset waits until after the last run.
        session->close();

        // Fetching and extending the document happens before the timer starts, so the floor holds
        // just the POST and its reply.
        const QByteArray body = documentWithSources(manager, bare, texts);
        if (body.isEmpty())
            return fail("no document of the reference project");
        timer.start();
        const QByteArray reply = projectRoute(manager, bare, body);
        floor.push_back(timer.nsecsElapsed() / 1e6);
        // An empty reply from a failed request has no status and reads as false, so network errors
        // end up here too.
        if (!QJsonDocument::fromJson(reply).object().value(QLatin1String("status")).toBool())
            return fail("the whole-project POST failed");
    }
    tessaro::bench::printComparison("import 500 text files", "whole-project POST", ours, floor);
    // Closed here: the session left to the application's teardown would wait for the service.
    session->closeAndReset();
    return 0;
}

} // namespace

using tessaro::bench::printComparison;

int main(int argc, char **argv)
{
    // Must be set before the QApplication is constructed, because its constructor loads the
    // platform plugin. A value from the environment takes precedence.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    discardLogOutput();
    // A non-zero result becomes the exit code, and the DOCX measurement is then skipped.
    if (const int failed = importTextFiles())
        return failed;
    return tessaro::bench::runInScratchFolder("import", [](const std::filesystem::path &folder) {
        const QString path = QString::fromStdString((folder / "large.docx").string());
        // The package is written once, outside the timers, and both sides open the same file anew
        // in each run.
        writePackage(path, makeMainPart(10 * 1024 * 1024));

        constexpr int Runs = 7;
        std::vector<double> ours;
        std::vector<double> floor;
        QElapsedTimer timer;
        // Adds up the text lengths from both sides, so the results are used. It stays 0 only if
        // neither side found any text.
        qint64 checksum = 0;
        for (int run = 0; run < Runs; ++run) {
            timer.start();
            checksum += DOCXTextExtractor(path).extractText().size();
            ours.push_back(timer.nsecsElapsed() / 1e6);
            timer.start();
            checksum += streamParse(path);
            floor.push_back(timer.nsecsElapsed() / 1e6);
        }
        if (checksum == 0) {
            std::fprintf(stderr, "nothing was read\n");
            return 1;
        }
        printComparison("docx extract 10 MB", "stream parse", ours, floor);
        return 0;
    });
}
