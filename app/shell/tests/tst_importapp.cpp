/*
 * Runs the real application on a generated project with one source and brings in three text files
 * by two routes: the import menu and a drop. The chooser hook supplies the paths for the menu
 * route and records what it was asked, while the box answerer collects the message shown after
 * each import. Both routes are judged by that message and by the project's source titles, and the
 * drop builds on the list that the menu import left.
 */
#include "chooserhook.h"
#include "testproject.h"
#include "tpjfile.h"

#include "support/appharness.h"
#include "support/boxanswerer.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Text files imported in the real application: through the source tab bar's "Import Source:
// Select File(s)" with the chooser answered, and dropped on the main screen.
class ImportAppTest : public AppHarness
{
    Q_OBJECT

private slots:
    void importThroughTheMainWindow();
};

void ImportAppTest::importThroughTheMainWindow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A failed check in here returns from the lambda only, so the test goes on with the next file.
    // The file closes when the lambda ends, which flushes the text before the application reads
    // it.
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
    userSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);

    // Starts as a folder request with empty texts, so the later comparison with OpenFiles can only
    // pass if the hook was really called.
    ChooserHook::Request asked{ChooserHook::Kind::Folder, QString(), QString(), QString()};
    // The hook holds references to locals of this function, so it has to be replaced before they
    // go out of scope; the last statement does that.
    ChooserHook::setAnswerForTesting([&](const ChooserHook::Request &request) {
        asked = request;
        return QStringList{dir.filePath(QStringLiteral("interview one.txt")),
                           dir.filePath(QStringLiteral("interview two.txt"))};
    });

    runApplication([&](QQuickWindow *window) {
        click(QStringLiteral("localButton"));
        TPJFile *file = TPJFile::instance();
        QVERIFY(waitFor([&] { return file->dataHelper().isConnected(); }, 20000));
        QVERIFY2(file->openProject(QJsonObject{{QStringLiteral("name"), project}}, false, QString(),
                                   true, true),
                 qPrintable(file->getLastOpenError()));
        QVERIFY(waitFor([&] { return !file->modelsWaiting(); }, 10000));
        QVERIFY(file->singleQuestionMode());
        // Taken once the models have settled, so that the generated source is counted as already
        // there.
        const QStringList before = sourceTitles();

        // The tab bar's add button opens its menu; the entry is clicked in the menu's popup
        // window.
        click(QStringLiteral("addSource"));
        QQuickWindow *popup = nullptr;
        QQuickItem *entry = popupEntry(QStringLiteral("Import Source: Select File(s)"), &popup);
        QVERIFY(entry);
        QTest::qWait(200);
        popup->grabWindow().save(screenshotPath(QStringLiteral("import-menu.png")));
        // Created before the click so that no message is missed, and kept for the drop: its list
        // grows from one text to two.
        BoxAnswerer boxes;
        clickCentre(popup, entry);
        QVERIFY(waitFor([&] { return !boxes.texts.isEmpty(); }, 20000));
        QCOMPARE(boxes.texts, QStringList{"2 Source(s) have successfully been imported."});
        QCOMPARE(asked.kind, ChooserHook::Kind::OpenFiles);
        QCOMPARE(asked.caption, QStringLiteral("Import Multiple Sources"));
        QCOMPARE(asked.filter, QStringLiteral("*.txt *.docx *.rtf *.pdf"));
        // The imported titles are the file names without ".txt". Sorting puts them and the earlier
        // title in the order in which they are compared.
        QStringList expected = before + QStringList{"interview one", "interview two"};
        expected.sort();
        QVERIFY(waitFor([&] { return sourceTitles() == expected; }, 10000));

        // Files dropped on the main screen.
        QQuickItem *drop = item(QStringLiteral("fileDrop"));
        QVERIFY(drop);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("dropped.txt")))});
        const QPoint at = centreOf(drop);
        // The events follow the order of a real drag: enter, move, drop. Each is delivered before
        // sendEvent returns, so the move's acceptance can be checked at once.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QVERIFY(move.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        QVERIFY(waitFor([&] { return boxes.texts.size() == 2; }, 20000));
        QCOMPARE(boxes.texts.last(), QStringLiteral("1 Source(s) have successfully been imported."));
        expected.append(QStringLiteral("dropped"));
        expected.sort();
        QVERIFY(waitFor([&] { return sourceTitles() == expected; }, 10000));
        picture(QStringLiteral("import-imported.png"));
    });
    ChooserHook::setAnswerForTesting({});
}

int main(int argc, char **argv)
{
    ImportAppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importapp.moc"
