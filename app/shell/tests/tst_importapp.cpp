#include "apphelper.h"
#include "buildsettings.h"
#include "chooserhook.h"
#include "startup.h"
#include "support/guitest.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

int g_argc = 1;
char g_name[] = "Tessaro";
char *g_argv[] = {g_name, nullptr};

QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    if (!root)
        return nullptr;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (matches(child))
            return child;
        if (QQuickItem *found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

QQuickItem *named(QQuickItem *root, const QString &name)
{
    return findItem(root, [&](QQuickItem *item) { return item->objectName() == name; });
}

void clickItem(QQuickWindow *window, QQuickItem *item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
}

// Presses OK with the mouse on each information box that shows, while it lives; the texts of the
// boxes that it answered.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed() || box == m_last)
                return;
            m_last = box;
            texts.append(box->text());
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        });
        m_timer.start();
    }

    QStringList texts;

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

QStringList sourceTitles()
{
    QStringList titles;
    for (const Source &source : TPJFile::instance()->getSourceModel()->items())
        titles.append(source.title());
    titles.sort();
    return titles;
}

} // namespace

// Text files imported in the real application: through the source tab bar's "Import Source:
// Select File(s)" with the chooser answered, and dropped on the main screen.
class ImportAppTest : public QObject
{
    Q_OBJECT

private slots:
    void importThroughTheMainWindow();
};

void ImportAppTest::importThroughTheMainWindow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        return;
    };
    write(QStringLiteral("interview one.txt"), "We planted beans in spring.");
    write(QStringLiteral("interview two.txt"), "The garden brought the street together.");
    write(QStringLiteral("dropped.txt"), "Dropped on the screen.");
    const QString project = dir.filePath(QStringLiteral("free.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 1;
    generateTestProject(project, size);
    QSettings settings(QStringLiteral(TESSARO_ORGANIZATION_NAME), QStringLiteral("Tessaro"));
    settings.setValue(QStringLiteral("showFirstTimeIntro"), false);

    ChooserHook::Request asked{ChooserHook::Kind::Folder, QString(), QString(), QString()};
    ChooserHook::setAnswerForTesting([&](const ChooserHook::Request &request) {
        asked = request;
        return QStringList{dir.filePath(QStringLiteral("interview one.txt")),
                           dir.filePath(QStringLiteral("interview two.txt"))};
    });

    Startup startup(g_argc, g_argv);
    bool ran = false;
    startup.setBeforeEventLoop([&](QQmlApplicationEngine &engine) {
        QTimer::singleShot(0, qApp, [&] {
            QQuickWindow *window = nullptr;
            QObject *root = engine.rootObjects().value(0);
            QVERIFY(waitFor(
                [&] {
                    window = root->property("mainWindow").value<QQuickWindow *>();
                    return window && window->isExposed();
                },
                20000));
            const auto steps = [&] {
                QQuickItem *local = nullptr;
                QVERIFY(waitFor([&] {
                    return (local = named(window->contentItem(), "localButton")) != nullptr;
                }));
                clickItem(window, local);
                TPJFile *file = TPJFile::instance();
                QVERIFY(waitFor([&] { return file->dataHelper().isConnected(); }, 20000));
                QVERIFY2(file->openProject(QJsonObject{{QStringLiteral("name"), project}}, false,
                                           QString(), true, true),
                         qPrintable(file->getLastOpenError()));
                QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
                QVERIFY(file->singleQuestionMode());
                const QStringList before = sourceTitles();

                // The tab bar's add button opens its menu; the entry is clicked in the menu's
                // popup window.
                QQuickItem *add = nullptr;
                QVERIFY(waitFor(
                    [&] { return (add = named(window->contentItem(), "addSource")) != nullptr; },
                    10000));
                QTest::qWait(300);
                clickItem(window, add);
                QQuickWindow *popup = nullptr;
                QQuickItem *entry = nullptr;
                QVERIFY(waitFor(
                    [&] {
                        const auto windows = QGuiApplication::topLevelWindows();
                        for (QWindow *candidate : windows) {
                            auto *quick = qobject_cast<QQuickWindow *>(candidate);
                            if (!quick || quick == window || !quick->isExposed())
                                continue;
                            entry = findItem(quick->contentItem(), [](QQuickItem *item) {
                                return item->property("text").toString()
                                       == QLatin1String("Import Source: Select File(s)");
                            });
                            if (entry) {
                                popup = quick;
                                return true;
                            }
                        }
                        return false;
                    },
                    10000));
                QTest::qWait(200);
                popup->grabWindow().save(screenshotPath(QStringLiteral("import-menu.png")));
                BoxAnswerer boxes;
                clickItem(popup, entry);
                QVERIFY(waitFor([&] { return !boxes.texts.isEmpty(); }, 20000));
                QCOMPARE(boxes.texts, QStringList{"2 Source(s) have successfully been imported."});
                QCOMPARE(asked.kind, ChooserHook::Kind::OpenFiles);
                QCOMPARE(asked.caption, QStringLiteral("Import Multiple Sources"));
                QCOMPARE(asked.filter, QStringLiteral("*.txt *.docx *.rtf *.pdf"));
                QStringList expected = before + QStringList{"interview one", "interview two"};
                expected.sort();
                QVERIFY(waitFor([&] { return sourceTitles() == expected; }, 10000));

                // Files dropped on the main screen.
                QQuickItem *drop = named(window->contentItem(), "fileDrop");
                QVERIFY(drop);
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("dropped.txt")))});
                const QPoint at
                    = drop->mapToScene(QPointF(drop->width() / 2, drop->height() / 2)).toPoint();
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &enter);
                QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &move);
                QVERIFY(move.isAccepted());
                QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &dropped);
                QVERIFY(waitFor([&] { return boxes.texts.size() == 2; }, 20000));
                QCOMPARE(boxes.texts.last(),
                         QStringLiteral("1 Source(s) have successfully been imported."));
                expected.append(QStringLiteral("dropped"));
                expected.sort();
                QVERIFY(waitFor([&] { return sourceTitles() == expected; }, 10000));
                QTest::qWait(300);
                window->grabWindow().save(screenshotPath(QStringLiteral("import-imported.png")));
            };
            steps();
            if (QTest::currentTestFailed())
                window->grabWindow().save(screenshotPath(QStringLiteral("import-failure.png")));
            ran = true;
            QCoreApplication::exit(0);
        });
        QTimer::singleShot(90000, qApp, [] { QCoreApplication::exit(3); });
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(ran);
    ChooserHook::setAnswerForTesting({});
}

int main(int argc, char **argv)
{
    ImportAppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importapp.moc"
