// The Word export of a project of 1,000 sources and 50,000 codings open in the session, against
// the floor of that work: the same 1,000 per-answer coding requests sent blocking by a plain
// QWebSocket client, plus Qt's zip writer writing the same parts to a file. Each side has its own
// local service and its own copy of one generated project; medians of 5 runs.
#include "bareserviceclient.h"
#include "benchsupport.h"
#include "docxsourceexporter.h"
#include "generatedcopies.h"
#include "highlightquery.h"
#include "logoutput.h"
#include "projectgenerator.h"
#include "sessionproject.h"
#include "tpjfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 5;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_documents: %s\n", what);
    return 1;
}

bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The package that the exporter writes, from its parts, through a save file.
bool writePackage(const QString &path, const QByteArray &comments, const QByteArray &document)
{
    static const char *const parts[] = {"[Content_Types].xml", "word/_rels/document.xml.rels",
                                        "word/styles.xml",     "word/settings.xml",
                                        "word/fontTable.xml",  "_rels/.rels",
                                        "docProps/app.xml",    "docProps/core.xml",
                                        "docProps/custom.xml"};
    QByteArray package;
    QBuffer buffer(&package);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    for (const char *folder : {"_rels", "docProps", "word", "word/_rels"})
        writer.addDirectory(QLatin1String(folder));
    for (const char *part : parts) {
        QFile resource(QStringLiteral(":/docx/BASE/") + QLatin1String(part));
        if (!resource.open(QIODevice::ReadOnly))
            return false;
        writer.addFile(QLatin1String(part), resource.readAll());
    }
    writer.addFile(QStringLiteral("word/comments.xml"), comments);
    writer.addFile(QStringLiteral("word/document.xml"), document);
    writer.close();
    QSaveFile file(path);
    // The save file's commit does not see a failed flush of buffered bytes (a full disk):
    // flushed first, a short write keeps the old file.
    return file.open(QIODevice::WriteOnly) && file.write(package) == package.size() && file.flush()
           && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tessaro::bench::dropLogOutputUnlessDebugging();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-documents-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    tessaro::bench::ProjectSize size;
    size.sources = 1000;
    size.codings = 50000;
    size.memos = 0;
    size.motifs = 500;
    generateCopies(dir, size);

    TPJFile *session = TPJFile::instance();
    session->init();
    if (!tessaro::bench::openOnSession(dir.filePath(QStringLiteral("ours.tpj"))))
        return fail("cannot open our project");
    if (!waitFor([&] {
            return !session->modelsWaiting()
                   && session->getQuestionAnswerModel()->rowCount() == size.sources
                   && session->getSourceModel()->rowCount() == size.sources;
        }))
        return fail("our models did not load");
    BareServiceClient bare;
    if (!bare.start() || !bare.openProject(dir.filePath(QStringLiteral("bare.tpj"))))
        return fail("cannot open the bare side's project");

    const QString ourPackage = dir.filePath(QStringLiteral("ours.docx"));
    const QString barePackage = dir.filePath(QStringLiteral("bare.docx"));
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < Runs; ++run) {
        DocxSourceExporter exporter(session);
        QElapsedTimer timer;
        timer.start();
        if (!exporter.doExport(ourPackage))
            return fail("our export failed");
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (exporter.commentsXml().count("<w:comment ") != size.codings)
            return fail("our package lacks comments");

        timer.start();
        int codings = 0;
        for (int source = 1; source <= size.sources; ++source) {
            const QJsonObject reply = bare.request(
                HighlightQuery::findBySourceAndQuestion(source, 1));
            codings += reply.value(QLatin1String("data"))
                           .toObject()
                           .value(QLatin1String("highlightQueryList"))
                           .toArray()
                           .size();
        }
        if (!writePackage(barePackage, exporter.commentsXml(), exporter.documentXml()))
            return fail("the bare side's package failed");
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (codings != size.codings)
            return fail("the bare side's codings are not complete");
    }
    const double oursMs = tessaro::bench::median(ours);
    const double bareMs = tessaro::bench::median(theirs);
    std::printf("docx export 1,000 sources, 50,000 codings: ours %.1f ms, reads + zip %.1f ms, "
                "ratio %.2f\n",
                oursMs, bareMs, oursMs / bareMs);
    session->closeAndReset();
    return 0;
}
