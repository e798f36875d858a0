// The controller's folders, folder copies, Word exports, picture grabs and motif placement.

#include "apphelper.h"

#include "chooserhook.h"
#include "docxsourceexporter.h"
#include "logcategories.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <random>
#include <sys/stat.h>

namespace {

// The folders that this process made for reports and word clouds: the only ones that
// deleteFolder() removes.
struct MadeFolders
{
    // Held by createKeptTemporaryFolder() and _deleteFolder() around their use of the set, since
    // both work on the one instance that madeFolders() hands out.
    QMutex lock;
    // Canonical paths, so that a folder is recognised however the caller spells it, for instance
    // when the temporary directory is itself reached through a link.
    QSet<QString> paths;
};

MadeFolders &madeFolders()
{
    static MadeFolders folders;
    return folders;
}

QString createKeptTemporaryFolder(const QString &name)
{
    // QTemporaryDir replaces the six X at the end of the name with random characters and creates
    // the folder at once, so two reports do not share one.
    QTemporaryDir folder(QDir::tempPath() + QDir::separator() + name);
    if (!folder.isValid())
        return QString();
    // Without this the local object would delete the folder on return, before the caller could
    // write into it.
    folder.setAutoRemove(false);
    const QString path = folder.path();
    MadeFolders &made = madeFolders();
    QMutexLocker locker(&made.lock);
    // Taken after the folder exists, because canonicalFilePath() is empty for a path that does
    // not. The caller gets the plain path, and _deleteFolder() resolves it again before the
    // lookup.
    made.paths.insert(QFileInfo(path).canonicalFilePath());
    return path;
}

// The picture's area that differs from `background` (all four channels compared), one column
// wider and one row taller than the tight box; empty when every pixel is background.
QRect getBoundsWithoutColor(const QImage &image, const QColor &background)
{
    // Pixels are compared as raw 32-bit values, so the background must be in the picture's own
    // form: a premultiplied picture stores its colours already multiplied by alpha.
    const QRgb backgroundValue = image.format() == QImage::Format_ARGB32_Premultiplied
                                     ? qPremultiply(background.rgba())
                                     : background.rgba();
    const int width = image.width();
    // Rows of background alone are skipped whole by one comparison with such a row.
    const QVector<QRgb> backgroundRow(width, backgroundValue);
    // Widened before the multiplication, so that the product is not computed as an int.
    const size_t rowBytes = size_t(width) * sizeof(QRgb);
    // Start values that the first row with content replaces through qMin and qMax; a negative top
    // means that no such row has been met yet.
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading the row as QRgb needs four bytes per pixel, which cropped() ensures by
        // converting other formats first.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (std::memcmp(line, backgroundRow.constData(), rowBytes) == 0)
            continue;
        // Neither scan needs a bounds check: the row differs from the background row, so it holds
        // at least one pixel that stops both.
        int first = 0;
        while (line[first] == backgroundValue)
            ++first;
        int last = width - 1;
        while (line[last] == backgroundValue)
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = qMin(left, first);
        right = qMax(right, last);
    }
    if (top < 0)
        return QRect();
    // With content in columns 3 to 7 the tight width is 5 and this gives 6, that is columns 3 to
    // 8.
    return QRect(left, top, right - left + 2, bottom - top + 2);
}

// The picture cropped to what differs from `background`; pixels of the crop beyond the
// picture's edge are 0. A picture of background alone is kept whole.
QImage cropped(const QImage &picture, const QColor &background)
{
    // QImage shares its data until one copy changes, so this costs little, and the caller's
    // picture stays as it is.
    QImage image = picture;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const QRect bounds = getBoundsWithoutColor(image, background);
    return bounds.isEmpty() ? image : image.copy(bounds);
}

// One generator for the whole process, seeded unpredictably on first use; seedPlacement() restarts
// this same object, which makes later placements repeatable.
std::mt19937 &placementGenerator()
{
    static std::mt19937 generator(std::random_device{}());
    return generator;
}

int nextRandom()
{
    // Clearing the top bit keeps the result from being negative, so that "% n" gives 0 to n - 1:
    // 0xffffffff becomes 2147483647, not -1.
    return static_cast<int>(placementGenerator()() & 0x7fffffff);
}

// Declared ahead because copyFolder() and copyEntry() call each other, once per level of the
// folder tree.
bool copyEntry(const QString &source, const QString &destination);

bool copyFolder(const QString &source, const QString &destination)
{
    // mkdir() makes one level and fails when the parent is missing. A destination folder that
    // exists already is kept, and the entries are copied into it.
    if (!QFileInfo(destination).isDir() && !QDir().mkdir(destination))
        return false;
    // "." and ".." must be left out, or the copy would descend into the folder itself and its
    // parent.
    const QStringList entries = QDir(source).entryList(QDir::AllEntries | QDir::Hidden
                                                           | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Unsorted);
    for (const QString &name : entries) {
        // The first failure ends the copy; what was copied before it stays in the destination.
        if (!copyEntry(source + QLatin1Char('/') + name, destination + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// Copies what remains of `input` to `output` and gives `output` the permissions of `input`.
bool copyContent(QFile &input, QFile &output)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = input.read(buffer, sizeof buffer);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        // A short write, as on a full disk, counts as a failure.
        if (output.write(buffer, read) != read)
            return false;
    }
    struct stat status;
    // QFile buffers its writes, so an error may show up no earlier than in flush(). The mask keeps
    // the permission bits of the mode and drops the file type.
    return output.flush() && ::fstat(input.handle(), &status) == 0
           && ::fchmod(output.handle(), status.st_mode & 07777) == 0;
}

// A new destination is written in place (and removed again when the copy fails); an existing
// one is replaced by a complete copy written beside it and renamed over it, so that a failed
// copy leaves the old file as it was.
bool copyFile(const QString &source, const QString &destination)
{
    // Opened before the destination, so that an unreadable source leaves no empty file behind.
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QFile output(destination);
    // NewOnly makes the open fail when the name is taken, so the test for an existing file and the
    // creation are one step, and the removal below can hit only a file made here.
    if (output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (copyContent(input, output))
            return true;
        output.close();
        output.remove();
        return false;
    }
    const QFileInfo target(destination);
    // The open failed although nothing has that name, for example because the folder is missing,
    // so there is nothing to replace. A dangling link does not "exist" and needs its own test.
    if (!target.exists() && !target.isSymLink())
        return false;
    // The copy lies in the destination's own folder because rename() cannot move a file between
    // file systems. For "/a/b.txt" the name is like "/a/.b.txt.Xy12Za".
    QTemporaryFile replacement(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                               + QStringLiteral(".XXXXXX"));
    if (!replacement.open() || !copyContent(input, replacement))
        return false;
    replacement.close();
    // QFile::rename() refuses an existing target, whereas rename() puts the new file in its place
    // in one step. After a failure the temporary file is still set to be removed and goes with the
    // object.
    if (std::rename(QFile::encodeName(replacement.fileName()).constData(),
                    QFile::encodeName(destination).constData())
        != 0)
        return false;
    // The file now bears the destination's name, so the destructor has nothing left to clean up.
    replacement.setAutoRemove(false);
    return true;
}

bool copyEntry(const QString &source, const QString &destination)
{
    // isDir() follows links: a link to a folder is copied as a folder and a link to a file as that
    // file's content.
    return QFileInfo(source).isDir() ? copyFolder(source, destination)
                                     : copyFile(source, destination);
}

// Whether `path`, which need not exist, is `folder` or lies inside it (`folder` canonical).
bool isInside(const QString &path, const QString &folder)
{
    const QFileInfo entry(path);
    // The path itself may not exist yet and then has no canonical form, so its parent is resolved
    // and the last name put back. A missing parent counts as outside.
    const QString parent = QFileInfo(entry.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return false;
    const QString resolved = QDir::cleanPath(parent + QLatin1Char('/') + entry.fileName());
    // The added slash keeps siblings apart: for the folder "/a/b", "/a/b/c" is inside and "/a/bc"
    // is not.
    return resolved == folder || resolved.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString AppHelper::localPath(const QString &path)
{
    static const QString scheme = QStringLiteral("file://");
    return path.startsWith(scheme) ? path.mid(scheme.size()) : path;
}

QString AppHelper::createReportFolder() const
{
    return createKeptTemporaryFolder(QStringLiteral("TessaroReport_XXXXXX"));
}

QString AppHelper::createWordCloudFolder() const
{
    return createKeptTemporaryFolder(QStringLiteral("TessaroWordCloud_XXXXXX"));
}

bool AppHelper::deleteFolder(const QString &path) const
{
    return _deleteFolder(path);
}

bool AppHelper::_deleteFolder(const QString &path)
{
    const QFileInfo folder(localPath(path));
    // A dangling link reports that it does not exist; the second test sends it on to be refused
    // instead of counting it as removed.
    if (!folder.exists() && !folder.isSymLink())
        return true;
    const QString canonical = folder.canonicalFilePath();
    MadeFolders &made = madeFolders();
    QMutexLocker locker(&made.lock);
    // A link is refused even when it leads to a folder made here. The lock is kept until the end,
    // so two calls cannot remove the same folder at once.
    if (folder.isSymLink() || !folder.isDir() || !made.paths.contains(canonical))
        return false;
    // After a failed removal the path stays in the set, so the call can be repeated.
    if (!QDir(canonical).removeRecursively())
        return false;
    // Forgotten, so that a folder made later by someone else under this path is not taken for one
    // of ours.
    made.paths.remove(canonical);
    return true;
}

bool AppHelper::createPath(const QString &path)
{
    const QString folder = QUrl::fromLocalFile(localPath(path)).toLocalFile();
    if (QFileInfo(folder).isDir())
        return true;
    return QDir().mkpath(folder);
}

bool AppHelper::copyRecursively(const QString &source, const QString &destination)
{
    const QFileInfo from(source);
    // Copying a folder into itself would keep finding the copy as a new entry to copy.
    if (from.isDir() && isInside(destination, from.canonicalFilePath()))
        return false;
    return copyEntry(source, destination);
}

// The local path of a URL from QML, or of a path given as text.
static QString localPathOf(const QUrl &url)
{
    return AppHelper::localPath(url.isLocalFile() ? url.toLocalFile() : url.toString());
}

bool AppHelper::exportDocx(const QUrl &file)
{
    QString path = localPathOf(file);
    // Tested before the suffix is added: for a folder "notes" the later path "notes.docx" would no
    // longer name it.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    if (!path.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive))
        path += QStringLiteral(".docx");
    DocxSourceExporter exporter(m_file);
    const bool exported = exporter.doExport(path);
    if (exported)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return exported;
}

bool AppHelper::exportDocxWithSeparateSources(const QUrl &folder, bool open, bool useGUID,
                                              bool includeTitle)
{
    // Cleared before the early return too, so that exportFailures() does not report an earlier
    // export.
    m_exportFailures.clear();
    const QString path = localPathOf(folder);
    if (path.isEmpty())
        return false;
    DocxSourceExporter exporter(m_file);
    const bool exported = exporter.doExportSeparateSources(path, useGUID, includeTitle);
    // Fetched after a failed export as well, which is when the list matters.
    m_exportFailures = exporter.failedSources();
    if (open && exported)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return exported;
}

QString AppHelper::chooseFile(const QString &caption, const QString &filter) const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A cancelled chooser ends as an empty string on both ways: value(0) of an empty answer list
    // is an empty QString.
    const QString chosen = ChooserHook::isSet()
                               ? ChooserHook::answer(
                                     {ChooserHook::Kind::OpenFile, caption, documents, filter})
                                     .value(0)
                               : QFileDialog::getOpenFileName(nullptr, caption, documents, filter);
    return chosen.isEmpty() ? QString() : QUrl::fromLocalFile(chosen).toString();
}

bool AppHelper::saveGrabbedItem(QObject *grabResult, const QString &outputFile) const
{
    if (!grabResult)
        return false;
    // Read by property name, so the grab result's class is not needed here; an object without such
    // a property yields a null picture.
    const QImage picture = grabResult->property("image").value<QImage>();
    if (picture.isNull())
        return false;
    const QString path = QUrl::fromLocalFile(localPath(outputFile)).toLocalFile();
    return cropped(picture, QColor(0, 0, 0, 0)).save(path, "PNG");
}

void AppHelper::grab(QObject *window, const QString &outputFile) const
{
    // Gives null both for a null pointer and for an object that is no Quick window.
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    if (!quickWindow)
        return;
    const QImage picture = quickWindow->grabWindow();
    // Pending events are handled between the slow steps; the picture is already a local copy by
    // now.
    QCoreApplication::processEvents();
    const QImage image = cropped(picture, QColor(255, 255, 255));
    QCoreApplication::processEvents();
    const bool saved = image.save(QUrl::fromLocalFile(localPath(outputFile)).toLocalFile(), "PNG");
    QCoreApplication::processEvents();
    qCDebug(appHelper).noquote() << (saved ? QStringLiteral("true") : QStringLiteral("false"));
}

QVariantMap AppHelper::calculateNewMotifPosition(int canvasWidth, int canvasHeight) const
{
    // A canvas of 1000 by 800 gets cells of 200 by 100. The lower bound of 1 matters for tiny
    // canvases, where 3 / 5 would give a cell width of 0.
    const QPoint position = calculateNewMotifPosition(canvasWidth, canvasHeight,
                                                      qMax(1, canvasWidth / 5),
                                                      qMax(1, canvasHeight / 8), false);
    return QVariantMap{{QStringLiteral("x"), position.x()}, {QStringLiteral("y"), position.y()}};
}

QPoint AppHelper::calculateNewMotifPosition(int canvasWidth, int canvasHeight, int cellWidth,
                                            int cellHeight, bool noRandomFallback) const
{
    const int spanX = canvasWidth - cellWidth;
    const int spanY = canvasHeight - cellHeight;
    // Both spans are used as divisors below and the cell sizes as loop steps and divisors, so none
    // may be 0 or less.
    if (spanX <= 0 || spanY <= 0 || cellWidth <= 0 || cellHeight <= 0)
        return QPoint(-1, -1);
    auto randomPoint = [spanX, spanY] {
        // Drawn in a statement of its own because C++ does not fix the order in which arguments
        // are evaluated; a seeded run must give x the first value and y the second.
        const int x = nextRandom() % spanX;
        return QPoint(x, nextRandom() % spanY);
    };

    const QList<QPoint> positions = m_file ? m_file->motifPositionsOfMotifsWithoutParent()
                                           : QList<QPoint>();
    if (positions.isEmpty())
        return randomPoint();

    QVector<QPoint> freeCells;
    // With a width of 1000 and cells of 200 the span is 800, so columns start at 0, 200, 400 and
    // 600.
    for (int x = 0; x < spanX; x += cellWidth) {
        for (int y = 0; y < spanY; y += cellHeight) {
            const QRect cell(x, y, cellWidth, cellHeight);
            bool taken = false;
            for (const QPoint &position : positions) {
                // QRect counts its last column as x + width - 1, so a motif at 200 lies in the
                // cell that starts there and not in the one from 0 to 199.
                if (cell.contains(position)) {
                    taken = true;
                    break;
                }
            }
            if (!taken)
                freeCells.append(cell.topLeft());
        }
    }
    if (freeCells.isEmpty())
        return noRandomFallback ? QPoint(-1, -1) : randomPoint();

    // Three draws in a fixed order, cell, x and y, so that a seed repeats the place. The offsets
    // stay below the cell size, which keeps the point inside the chosen cell.
    const QPoint cell = freeCells.at(nextRandom() % freeCells.size());
    const int x = cell.x() + nextRandom() % cellWidth;
    return QPoint(x, cell.y() + nextRandom() % cellHeight);
}

void AppHelper::seedPlacement(quint32 seed)
{
    placementGenerator().seed(seed);
}
