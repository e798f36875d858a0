// Prints:
//   crop and save 3840x2160: ours X ms, cropped save Y ms, ratio R
//   copy a report of 1,000 files: ours X ms, cp -r Y ms, ratio R
//
// Medians, both sides in the same run. The crop saves a transparent 3840 x 2160 picture whose
// content fills its middle quarter through the controller, against saving that area already
// cropped. The copy copies a folder of 20 subfolders and 1,000 files of 10 KB through the
// controller, against "cp -r" of the same folder, both on a memory-backed folder.

#include "apphelper.h"
#include "benchsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <cstdio>
#include <vector>

using namespace tessaro::bench;

namespace {

QImage middleQuarterPicture()
{
    QImage picture(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (int y = 540; y < 1620; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 960; x < 2880; ++x)
            line[x] = qRgba((x * 7) & 0xff, (y * 3) & 0xff, ((x ^ y) >> 2) & 0xff, 255);
    }
    return picture;
}

int cropAndSave(const std::filesystem::path &folder)
{
    AppHelper controller(nullptr, nullptr);
    // What a QML item's grab hands the controller: a picture under the name "image".
    QObject result;
    const QImage picture = middleQuarterPicture();
    result.setProperty("image", picture);
    const QImage alreadyCropped = picture.copy(960, 540, 1921, 1081);
    const QString ours = QString::fromStdString((folder / "ours.png").string());
    const QString theirs = QString::fromStdString((folder / "theirs.png").string());
    std::vector<double> oursTimes, theirTimes;
    for (int run = 0; run < 9; ++run) {
        Clock::time_point start = Clock::now();
        if (!controller.saveGrabbedItem(&result, ours))
            return 1;
        oursTimes.push_back(millisecondsSince(start));
        start = Clock::now();
        if (!alreadyCropped.save(theirs, "PNG"))
            return 1;
        theirTimes.push_back(millisecondsSince(start));
    }
    printComparison("crop and save 3840x2160", "cropped save", oursTimes, theirTimes);
    return 0;
}

int copyReport(const std::filesystem::path &folder)
{
    const QString base = QString::fromStdString(folder.string());
    const QString source = base + QStringLiteral("/report");
    const QByteArray content(10 * 1024, 'r');
    for (int sub = 0; sub < 20; ++sub) {
        const QString subFolder = source + QStringLiteral("/part%1").arg(sub);
        if (!QDir().mkpath(subFolder))
            return 1;
        for (int file = 0; file < 50; ++file) {
            QFile out(subFolder + QStringLiteral("/page%1.html").arg(file));
            if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
                return 1;
        }
    }
    std::vector<double> oursTimes, theirTimes;
    for (int run = 0; run < 15; ++run) {
        const QString ours = base + QStringLiteral("/ours");
        const QString theirs = base + QStringLiteral("/theirs");
        Clock::time_point start = Clock::now();
        if (!AppHelper::copyRecursively(source, ours))
            return 1;
        oursTimes.push_back(millisecondsSince(start));
        start = Clock::now();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, theirs}) != 0)
            return 1;
        theirTimes.push_back(millisecondsSince(start));
        QDir(ours).removeRecursively();
        QDir(theirs).removeRecursively();
    }
    printComparison("copy a report of 1,000 files", "cp -r", oursTimes, theirTimes);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The controller's start-up logs a missing synonyms file; the benchmark prints figures only.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const std::filesystem::path memory = QDir(QStringLiteral("/dev/shm")).exists() ? "/dev/shm"
                                                                                   : "/tmp";
    if (runInScratchFolder("controller", cropAndSave, memory) != 0)
        return 1;
    return runInScratchFolder("controller", copyReport, memory);
}
