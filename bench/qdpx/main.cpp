// Prints:
//   qdpx export: ours X ms, zip of the same files Y ms, ratio R
//   qdpx import: ours X ms, unzip + XML pass + POST Y ms, ratio R
//
// Medians of 3, both sides in the same run. Ours is the controller's export of a generated
// project of 1,000 sources and 100,000 codings, open in the session: the snapshot fetched from
// the local service, the DOCX files, the text files, the document and the archive. The reference
// packs the files of that archive, unpacked into a folder, with Poco's Zip at the same level.
// Beside it, the floor that the Word files' reading of each answer's codings by a blocking query
// of its own puts under the export: those queries alone, added to the reference.
//
// The import reads the export's archive into a new project file on /dev/shm through the
// controller. Its reference unpacks the same archive with Poco's Decompress, makes one bare
// QXmlStreamReader pass over its project document and posts the document that ours wrote, as a
// new project, to the same service.

#include "apphelper.h"
#include "benchsupport.h"
#include "datahelper.h"
#include "project.h"
#include "projectgenerator.h"
#include "questionmodel.h"
#include "sourcemodel.h"
#include "tpjfile.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QUrl>
#include <QXmlStreamReader>

#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/Decompress.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace tessaro::bench;

namespace {

int run(const std::filesystem::path &folder)
{
    const QString base = QString::fromStdString(folder.string());
    ProjectSize size = largeSessionProject();
    const QString project = base + QStringLiteral("/large.tpj");
    generateProject(project.toStdString(), size);
    TPJFile *session = TPJFile::instance();
    bool opened = false;
    quietly([&] {
        session->init();
        opened = session->dataHelper().connectToServer(false)
                 && session->openProject(QJsonObject{{QStringLiteral("name"), project}}, false,
                                         QString(), true, true);
    });
    if (!opened) {
        std::fprintf(stderr, "cannot open the generated project\n");
        return 1;
    }
    session->setCurrentAuthor(QStringLiteral("bench"));
    AppHelper controller(nullptr, session);

    std::vector<double> ours, theirs;
    const QString kept = base + QStringLiteral("/kept.qdpx");
    for (int round = 0; round < 3; ++round) {
        const QString archive = base + QStringLiteral("/ours%1.qdpx").arg(round);
        Clock::time_point start = Clock::now();
        bool exported = false;
        quietly([&] { exported = controller.exportQDPX(archive); });
        ours.push_back(millisecondsSince(start));
        if (!exported) {
            std::fprintf(stderr, "export failed\n");
            return 1;
        }

        const std::string unpacked = (folder / ("files" + std::to_string(round))).string();
        {
            std::ifstream in(archive.toStdString(), std::ios::binary);
            Poco::Zip::Decompress decompress(in, Poco::Path::forDirectory(unpacked));
            decompress.decompressAllFiles();
        }
        const std::string zipped = (folder / ("theirs" + std::to_string(round) + ".zip")).string();
        start = Clock::now();
        {
            std::ofstream out(zipped, std::ios::binary | std::ios::trunc);
            Poco::Zip::Compress compress(out, true);
            compress.addRecursive(Poco::Path::forDirectory(unpacked),
                                  Poco::Zip::ZipCommon::CM_DEFLATE,
                                  Poco::Zip::ZipCommon::CL_MAXIMUM, true);
            compress.close();
        }
        theirs.push_back(millisecondsSince(start));
        QDir(QString::fromStdString(unpacked)).removeRecursively();
        if (round == 0)
            QFile::rename(archive, kept);
        else
            QFile::remove(archive);
    }
    printComparison("qdpx export", "zip of the same files", ours, theirs);

    // The floor of the design: the Word files read each answer's codings with a blocking query of
    // their own, on the thread that reads the models, before the archive can be packed.
    std::vector<double> reads;
    const QList<Source> sources = session->getSourceModel()->items();
    const QList<Question> questions = session->getQuestionModel()->items();
    for (int round = 0; round < 3; ++round) {
        const Clock::time_point start = Clock::now();
        int codings = 0;
        for (const Source &source : sources) {
            for (const Question &question : questions)
                codings += session->highlights(source.sourceId(), question.getId()).size();
        }
        reads.push_back(millisecondsSince(start));
        if (codings == 0) {
            std::fprintf(stderr, "no codings read\n");
            return 1;
        }
    }
    std::printf("  (floor: each answer's codings read by a query of its own %.1f ms, with the zip "
                "%.1f ms, ratio %.2f)\n",
                median(reads), median(reads) + median(theirs),
                (median(reads) + median(theirs)) / median(theirs));

    ours.clear();
    theirs.clear();
    const QString shm = QStringLiteral("/dev/shm/tessaro-bench-qdpx-%1").arg(getpid());
    for (int round = 0; round < 3; ++round) {
        const QString target = shm + QStringLiteral("-ours%1.tpj").arg(round);
        QVariantMap imported;
        Clock::time_point start = Clock::now();
        quietly([&] {
            imported = controller.importQDPX(kept, QJsonObject{{QStringLiteral("name"), target}},
                                             QStringLiteral("bench"), 700, 525);
        });
        ours.push_back(millisecondsSince(start));
        if (!imported.value(QStringLiteral("status")).toBool()) {
            std::fprintf(stderr, "import failed: %s\n",
                         qPrintable(imported.value(QStringLiteral("message")).toString()));
            return 1;
        }

        // The document ours wrote, fetched before the clock runs.
        QJsonObject document;
        quietly([&] {
            Project written(QJsonObject{{QStringLiteral("name"), target}});
            document = written.projectDocument;
        });
        const std::string unpacked = (folder / ("import" + std::to_string(round))).string();
        const QString posted = shm + QStringLiteral("-theirs%1.tpj").arg(round);
        bool stored = false;
        start = Clock::now();
        {
            std::ifstream in(kept.toStdString(), std::ios::binary);
            Poco::Zip::Decompress decompress(in, Poco::Path::forDirectory(unpacked));
            decompress.decompressAllFiles();
        }
        QFile qde(QString::fromStdString(unpacked) + QStringLiteral("/project.qde"));
        if (!qde.open(QIODevice::ReadOnly))
            return 1;
        QXmlStreamReader xml(&qde);
        while (!xml.atEnd())
            xml.readNext();
        quietly([&] {
            stored = session->dataHelper()
                         .uploadProjectAsJSON(QJsonObject{{QStringLiteral("name"), posted}},
                                              document)
                         .status;
        });
        theirs.push_back(millisecondsSince(start));
        if (xml.hasError() || !stored) {
            std::fprintf(stderr, "reference failed\n");
            return 1;
        }
        QDir(QString::fromStdString(unpacked)).removeRecursively();
        QFile::remove(target);
        QFile::remove(posted);
    }
    quietly([&] { session->closeAndReset(); });
    printComparison("qdpx import", "unzip + XML pass + POST", ours, theirs);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return runInScratchFolder("qdpx", run);
}
