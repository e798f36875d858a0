// Prints:
//   qdpx export: ours X ms, zip of the same files Y ms, ratio R
//
// Medians of 3, both sides in the same run. Ours is the controller's export of a generated
// project of 1,000 sources and 100,000 codings, open in the session: the snapshot fetched from
// the local service, the DOCX files, the text files, the document and the archive. The reference
// packs the files of that archive, unpacked into a folder, with Poco's Zip at the same level.

#include "apphelper.h"
#include "benchsupport.h"
#include "projectgenerator.h"
#include "sourcemodel.h"
#include "tpjfile.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QUrl>

#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/Decompress.h>

#include <cstdio>
#include <fstream>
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
    if (!opened)
        return 1;
    session->setCurrentAuthor(QStringLiteral("bench"));
    AppHelper controller(nullptr, session);

    std::vector<double> ours, theirs;
    for (int round = 0; round < 3; ++round) {
        const QString archive = base + QStringLiteral("/ours%1.qdpx").arg(round);
        Clock::time_point start = Clock::now();
        bool exported = false;
        quietly([&] { exported = controller.exportQDPX(archive); });
        ours.push_back(millisecondsSince(start));
        if (!exported)
            return 1;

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
        QFile::remove(archive);
    }
    quietly([&] { session->closeAndReset(); });
    printComparison("qdpx export", "zip of the same files", ours, theirs);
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
