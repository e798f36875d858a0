// The controller's report folders, folder copies, cropped pictures and motif placement.

#include "apphelper.h"
#include "motif.h"
#include "motifmodel.h"
#include "tpjfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A write that stores fewer bytes than given counts as a failure, so a test does not go on with a
// shortened file. Existing content is replaced.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An unreadable file gives a marker text instead of an empty array, so that it cannot pass for an
// empty file when two trees are compared.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every entry under `folder` (hidden ones included) by relative path: a folder as "/", a file
// as its content.
QMap<QString, QByteArray> tree(const QString &folder)
{
    // Keys are relative to the folder, which lets the tree of a copy equal the tree of its source.
    // The map sorts them, so the order in which the file system lists entries plays no part.
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        entries.insert(name, it.fileInfo().isDir() ? QByteArray("/") : readFile(path));
    }
    return entries;
}

// Stands in for a QML item's grab result: the controller reads its "image".
class GrabResult : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QImage image MEMBER image CONSTANT)

public:
    // The picture is handed out through the property system under the name "image"; the controller
    // needs no knowledge of this class, just an object with that property.
    explicit GrabResult(const QImage &picture)
        : image(picture)
    {
    }
    QImage image;
};

QImage transparentPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    return picture;
}

// The second argument, -1, is the parent's id and makes the motif a top-level one. The placement
// tests turn one into a child with setParentMotifId.
Motif topLevelMotif(int id, const QPoint &position)
{
    return Motif(id, -1, QColor(Qt::red), QStringLiteral("M%1").arg(id), QString(),
                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QStringLiteral("ann"), position.x(),
                 position.y());
}

} // namespace

// The slots share the scratch folder and the motif model of the one TPJFile instance. Each slot
// uses names of its own in the folder, while cleanup empties the model after every slot, also
// after one that failed.
class ControllerFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void temporaryFolders();
    void onlyMadeFoldersAreDeleted_data();
    void onlyMadeFoldersAreDeleted();
    void createPath();
    void copyTree();
    void copyRefusals();
    void croppedPictures();
    void emptyGrabsAreRefused();
    void placementWithoutMotifs();
    void placementInFreeCells();
    void placementOnFullCanvas();

private:
    QTemporaryDir m_scratch;
};

void ControllerFilesTest::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // The session's models, without a service: the placement reads the motif model.
    TPJFile::instance()->init();
}

void ControllerFilesTest::cleanup()
{
    TPJFile::instance()->getMotifModel()->setData({});
}

void ControllerFilesTest::temporaryFolders()
{
    QString report;
    QString wordCloud;
    {
        // The block ends the controller's life before the folders are examined, so the checks
        // below see what is left without it.
        AppHelper controller(nullptr, nullptr);
        report = controller.createReportFolder();
        wordCloud = controller.createWordCloudFolder();
    }
    const QString prefix = QDir::tempPath() + QLatin1Char('/');
    QVERIFY2(QRegularExpression(QRegularExpression::escape(prefix)
                                + QStringLiteral("TessaroReport_\\w{6}$"))
                 .match(report)
                 .hasMatch(),
             qPrintable(report));
    QVERIFY2(QRegularExpression(QRegularExpression::escape(prefix)
                                + QStringLiteral("TessaroWordCloud_\\w{6}$"))
                 .match(wordCloud)
                 .hasMatch(),
             qPrintable(wordCloud));
    // Kept when the controller that made them is gone; a second one removes them, by address
    // and by path, with their content.
    QVERIFY(QFileInfo(report).isDir());
    QVERIFY(QFileInfo(wordCloud).isDir());
    QVERIFY(writeFile(report + QStringLiteral("/index.html"), "<html/>"));
    QVERIFY(QDir(report).mkdir(QStringLiteral("images")));

    AppHelper second(nullptr, nullptr);
    QVERIFY(second.deleteFolder(QStringLiteral("file://") + report));
    QVERIFY(!QFileInfo::exists(report));
    QVERIFY(AppHelper::_deleteFolder(wordCloud));
    QVERIFY(!QFileInfo::exists(wordCloud));
    // Gone already, or never there: removed.
    QVERIFY(second.deleteFolder(report));
    // A folder that is not there counts as deleted, whether this process made it or not; the
    // refusals in the next test concern folders that exist.
    QVERIFY(second.deleteFolder(m_scratch.filePath(QStringLiteral("missing"))));
}

void ControllerFilesTest::onlyMadeFoldersAreDeleted_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("viaStatic");

    QTemporaryDir notOurs;
    // The folder has to outlive this function, since the rows are used after it has returned. The
    // test itself removes it.
    notOurs.setAutoRemove(false);
    const QString home = QDir::homePath() + QStringLiteral("/x");
    for (bool viaStatic : {false, true}) {
        const char *form = viaStatic ? "static" : "invokable";
        QTest::addRow("%s: $HOME/x", form) << home << viaStatic;
        QTest::addRow("%s: temporary folder not made here", form) << notOurs.path() << viaStatic;
        QTest::addRow("%s: its address", form)
            << QStringLiteral("file://") + notOurs.path() << viaStatic;
        QTest::addRow("%s: the system's temporary folder", form) << QDir::tempPath() << viaStatic;
    }
}

void ControllerFilesTest::onlyMadeFoldersAreDeleted()
{
    QFETCH(QString, path);
    QFETCH(bool, viaStatic);

    const QString local = AppHelper::localPath(path);
    bool madeHere = false;
    // The row's folder may be absent: $HOME/x usually is, and the temporary folder is gone after
    // the first row that used it, so the later rows make it again. madeHere remembers this for the
    // clean-up.
    if (!QFileInfo::exists(local)) {
        QVERIFY(QDir().mkpath(local));
        madeHere = true;
    }
    const QString marker
        = local + QStringLiteral("/.tessaro-keep-%1").arg(QCoreApplication::applicationPid());
    // The marker has to be new: a file of that name from elsewhere would make "kept" true without
    // proof. The process id in its name keeps parallel runs apart.
    const bool markerMade = !QFileInfo::exists(marker) && writeFile(marker, "keep");
    QVERIFY(markerMade);
    // A folder that this process made does not make its parent or its neighbours removable.
    AppHelper controller(nullptr, nullptr);
    const QString ours = controller.createReportFolder();

    const bool removed = viaStatic ? AppHelper::_deleteFolder(path) : controller.deleteFolder(path);
    // Both outcomes are stored and checked at the very end. A failing check leaves the function at
    // once and would skip the clean-up between here and there.
    const bool kept = QFileInfo::exists(marker) && readFile(marker) == "keep";
    QFile::remove(marker);
    // rmdir removes an empty folder only, hence the marker goes first and a folder with other
    // content stays.
    if (madeHere)
        QDir().rmdir(local);
    // Home and the system's temporary folder must not be emptied by the test itself, so the
    // recursive removal is left to the one folder that onlyMadeFoldersAreDeleted_data made.
    if (!local.startsWith(QDir::homePath()) && local != QDir::tempPath())
        QDir(local).removeRecursively();
    QVERIFY(controller.deleteFolder(ours));

    QVERIFY(!removed);
    QVERIFY(kept);
}

void ControllerFilesTest::createPath()
{
    const QString nested = m_scratch.filePath(QStringLiteral("a/b/c"));
    QVERIFY(AppHelper::createPath(nested));
    QVERIFY(QFileInfo(nested).isDir());
    // A path that exists already as a folder is a success, so callers may repeat the call.
    QVERIFY(AppHelper::createPath(nested));

    const QString addressed = m_scratch.filePath(QStringLiteral("d e/f"));
    QVERIFY(AppHelper::createPath(QStringLiteral("file://") + addressed));
    QVERIFY(QFileInfo(addressed).isDir());

    // A file in the way is not a folder.
    const QString file = m_scratch.filePath(QStringLiteral("plain"));
    QVERIFY(writeFile(file, "x"));
    QVERIFY(!AppHelper::createPath(file));
}

void ControllerFilesTest::copyTree()
{
    const QString source = m_scratch.filePath(QStringLiteral("report"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/images/empty")));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/.hidden-folder")));
    QVERIFY(writeFile(source + QStringLiteral("/index.html"), "<html>report</html>"));
    // The length is given because the content begins with a zero byte, at which a plain C string
    // would end. Line-end bytes are included to show that nothing is translated.
    QVERIFY(writeFile(source + QStringLiteral("/.hidden"), QByteArray("\0\1\2\n\r", 5)));
    QVERIFY(writeFile(source + QStringLiteral("/images/a.png"), QByteArray(70000, '\xfe')));
    QVERIFY(writeFile(source + QStringLiteral("/.hidden-folder/empty.txt"), QByteArray()));

    const QString destination = m_scratch.filePath(QStringLiteral("saved"));
    QVERIFY(AppHelper::copyRecursively(source, destination));
    QCOMPARE(tree(destination), tree(source));
    // Four files and three folders: images, images/empty and .hidden-folder. The count guards
    // against two trees that are equal because both are empty.
    QCOMPARE(tree(destination).size(), 7);

    // Again onto the copy, with files changed on both sides: the source's bytes win.
    QVERIFY(writeFile(source + QStringLiteral("/index.html"), "<html>second</html>"));
    QVERIFY(writeFile(destination + QStringLiteral("/images/a.png"), "stale"));
    QVERIFY(AppHelper::copyRecursively(source, destination));
    QCOMPARE(tree(destination), tree(source));
}

void ControllerFilesTest::copyRefusals()
{
    const QString source = m_scratch.filePath(QStringLiteral("refusals"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/sub")));
    QVERIFY(writeFile(source + QStringLiteral("/sub/file.txt"), "content"));
    const QMap<QString, QByteArray> sourceTree = tree(source);

    // The destination's parent is not made.
    const QString orphan = m_scratch.filePath(QStringLiteral("no-parent/copy"));
    QVERIFY(!AppHelper::copyRecursively(source, orphan));
    QVERIFY(!QFileInfo::exists(m_scratch.filePath(QStringLiteral("no-parent"))));

    // A missing file copied over an existing one keeps the old file and leaves nothing beside it.
    const QString target = m_scratch.filePath(QStringLiteral("target/old.txt"));
    QVERIFY(QDir().mkpath(m_scratch.filePath(QStringLiteral("target"))));
    // 14 bytes: "old bytes", a line feed, a zero byte and "end". The explicit length keeps what
    // follows the zero.
    const QByteArray old("old bytes\n\0end", 14);
    QVERIFY(writeFile(target, old));
    QVERIFY(!AppHelper::copyRecursively(m_scratch.filePath(QStringLiteral("missing.txt")), target));
    QCOMPARE(readFile(target), old);
    QCOMPARE(QDir(m_scratch.filePath(QStringLiteral("target")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("old.txt")});

    // A destination inside the source, or the source itself, by any spelling.
    for (const QString &inside :
         {source + QStringLiteral("/sub/copy"), source + QStringLiteral("/copy"),
          source + QStringLiteral("/../refusals/copy"), source}) {
        QVERIFY2(!AppHelper::copyRecursively(source, inside), qPrintable(inside));
        // The source is compared after each spelling, so a copy that started before it was refused
        // would show up as an extra entry.
        QCOMPARE(tree(source), sourceTree);
    }
}

void ControllerFilesTest::croppedPictures()
{
    AppHelper controller(nullptr, nullptr);
    const QString output = m_scratch.filePath(QStringLiteral("picture.png"));

    // One opaque pixel: 2 x 2, the pixel at the top left and three transparent ones.
    QImage single = transparentPicture(10, 10);
    // The bounds of the visible part are 1 x 1 at (3, 4), and the crop adds one column and one
    // row, which gives 2 x 2.
    single.setPixel(3, 4, qRgba(10, 20, 30, 255));
    GrabResult singleResult(single);
    QVERIFY(controller.saveGrabbedItem(&singleResult, QStringLiteral("file://") + output));
    QImage saved(output);
    QCOMPARE(saved.size(), QSize(2, 2));
    QCOMPARE(saved.pixelColor(0, 0), QColor(10, 20, 30, 255));
    for (const QPoint &point : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
        QCOMPARE(saved.pixelColor(point).alpha(), 0);

    // At the right and bottom edge: the extra column and row lie beyond the picture.
    QImage edge = transparentPicture(10, 10);
    // Visible pixels at (7, 8) and (9, 9) span 3 x 2; with the extra column and row that is 4 x 3.
    // The pixel (9, 9) lands on (9 - 7, 9 - 8) = (2, 1), and column 3 stands for x = 10, outside
    // the picture. Half-transparent pixels count as visible.
    edge.setPixel(9, 9, qRgba(200, 0, 0, 128));
    edge.setPixel(7, 8, qRgba(0, 200, 0, 255));
    GrabResult edgeResult(edge);
    QVERIFY(controller.saveGrabbedItem(&edgeResult, output));
    saved = QImage(output).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(saved.size(), QSize(4, 3));
    QCOMPARE(saved.pixelColor(0, 0), QColor(0, 200, 0, 255));
    QCOMPARE(saved.pixelColor(2, 1), QColor(200, 0, 0, 128));
    QCOMPARE(saved.pixel(3, 1), 0u);
    QCOMPARE(saved.pixel(3, 2), 0u);
    QCOMPARE(saved.pixel(2, 2), 0u);

    // Nothing but background: kept whole.
    GrabResult emptyResult(transparentPicture(7, 5));
    QVERIFY(controller.saveGrabbedItem(&emptyResult, output));
    QCOMPARE(QImage(output).size(), QSize(7, 5));
}

void ControllerFilesTest::emptyGrabsAreRefused()
{
    AppHelper controller(nullptr, nullptr);
    const QString output = m_scratch.filePath(QStringLiteral("never.png"));
    GrabResult noPicture{QImage()};
    QObject notAGrab;
    // Three kinds of nothing: no object, an object whose image is null, and an object without an
    // "image" property. None may leave a file behind.
    QVERIFY(!controller.saveGrabbedItem(nullptr, output));
    QVERIFY(!controller.saveGrabbedItem(&noPicture, output));
    QVERIFY(!controller.saveGrabbedItem(&notAGrab, output));
    QVERIFY(!QFileInfo::exists(output));
}

void ControllerFilesTest::placementWithoutMotifs()
{
    AppHelper controller(nullptr, TPJFile::instance());
    // Each seed fixes the random sequence, so a failure can be repeated. The limits are those of a
    // 130 x 59 cell: 650 - 130 - 1 = 519 and 475 - 59 - 1 = 415.
    for (quint32 seed = 1; seed <= 200; ++seed) {
        AppHelper::seedPlacement(seed);
        const QVariantMap position = controller.calculateNewMotifPosition(650, 475);
        const int x = position.value(QStringLiteral("x")).toInt();
        const int y = position.value(QStringLiteral("y")).toInt();
        QVERIFY2(x >= 0 && x <= 519 && y >= 0 && y <= 415,
                 qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    }
    // The same seed, the same place.
    AppHelper::seedPlacement(7);
    const QVariantMap first = controller.calculateNewMotifPosition(650, 475);
    AppHelper::seedPlacement(7);
    QCOMPARE(controller.calculateNewMotifPosition(650, 475), first);
}

void ControllerFilesTest::placementInFreeCells()
{
    // Cells of 130 x 59 on 650 x 475: the walk covers x 0..390 and y 0..413. Motifs on the
    // corners and edges of every cell but (260, 177) and (390, 0); a child motif in a free cell
    // does not count.
    QList<Motif> motifs;
    int id = 1;
    // Four columns and eight rows make 32 cells; two are left out, so 30 motifs are placed and the
    // child gets id 31.
    for (int x = 0; x < 520; x += 130) {
        for (int y = 0; y < 416; y += 59) {
            if ((x == 260 && y == 177) || (x == 390 && y == 0))
                continue;
            // Neighbouring cells get different corners, so all four edges are tried as belonging
            // to the cell. Cell (130, 59) gives (1 + 1) % 4 = 2, the top right corner at (259,
            // 59).
            const int corner = (x / 130 + y / 59) % 4;
            const QPoint points[] = {{x, y}, {x + 129, y + 58}, {x + 129, y}, {x, y + 58}};
            motifs.append(topLevelMotif(id++, points[corner]));
        }
    }
    // (300, 200) lies in the free cell (260, 177). If child motifs counted, that cell would be
    // taken and just (390, 0) would remain.
    Motif child = topLevelMotif(id, QPoint(300, 200));
    child.setParentMotifId(1);
    motifs.append(child);
    TPJFile::instance()->getMotifModel()->setData(motifs);

    AppHelper controller(nullptr, TPJFile::instance());
    QVector<QPoint> cellsUsed;
    for (quint32 seed = 1; seed <= 100; ++seed) {
        AppHelper::seedPlacement(seed);
        const QPoint point = controller.calculateNewMotifPosition(650, 475, 130, 59, true);
        // Integer division rounds down to the cell's origin: 300 / 130 * 130 = 260 and 200 / 59 *
        // 59 = 177.
        const QPoint cell(point.x() / 130 * 130, point.y() / 59 * 59);
        QVERIFY2(cell == QPoint(260, 177) || cell == QPoint(390, 0),
                 qPrintable(QStringLiteral("%1, %2").arg(point.x()).arg(point.y())));
        if (!cellsUsed.contains(cell))
            cellsUsed.append(cell);
    }
    // Over the hundred seeds both free cells must turn up, which rules out a search that settles
    // on the first one it meets.
    QCOMPARE(cellsUsed.size(), 2);
}

void ControllerFilesTest::placementOnFullCanvas()
{
    QList<Motif> motifs;
    int id = 1;
    for (int x = 0; x < 520; x += 130) {
        // One motif on the last pixel of each cell is enough to fill it: (129, 58) still belongs
        // to the cell at (0, 0).
        for (int y = 0; y < 416; y += 59)
            motifs.append(topLevelMotif(id++, QPoint(x + 129, y + 58)));
    }
    TPJFile::instance()->getMotifModel()->setData(motifs);
    AppHelper controller(nullptr, TPJFile::instance());
    AppHelper::seedPlacement(3);

    // The last argument decides what a full canvas gives: true asks for a free cell or (-1, -1),
    // false accepts a place over other motifs, which the loop below checks against the range.
    QCOMPARE(controller.calculateNewMotifPosition(650, 475, 130, 59, true), QPoint(-1, -1));
    for (int run = 0; run < 50; ++run) {
        const QPoint point = controller.calculateNewMotifPosition(650, 475, 130, 59, false);
        QVERIFY(point.x() >= 0 && point.x() < 520 && point.y() >= 0 && point.y() < 416);
    }
    // A canvas no larger than one cell has no place, with or without motifs.
    QCOMPARE(controller.calculateNewMotifPosition(100, 100, 100, 50, false), QPoint(-1, -1));
    QCOMPARE(controller.calculateNewMotifPosition(1, 1),
             (QVariantMap{{QStringLiteral("x"), -1}, {QStringLiteral("y"), -1}}));
    TPJFile::instance()->getMotifModel()->setData({});
    // Here the width leaves room, 100 against 50, but the height does not, 100 against 100. One
    // direction without room is enough for the refusal.
    QCOMPARE(controller.calculateNewMotifPosition(100, 100, 50, 100, false), QPoint(-1, -1));
}

QTEST_MAIN(ControllerFilesTest)
#include "tst_controllerfiles.moc"
