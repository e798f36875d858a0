// The source text item in a window on the shared Xvfb: the QML component with two overlapping
// codings and one apart, a real mouse drag that selects text, and the current coding painted on
// top. Saves textitem-codings.png and textitem-current.png.

#include "helper.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "sourcehighlighter.h"
#include "tessarotextedit.h"
#include "tpjfile.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {

// The positions used below count in this text: [0, 12) is "Every coding", [6, 18) is "coding
// shows", and 25 lies in "motif", which has no coding.
const QString Text = QStringLiteral("Every coding shows its motif in colour, overlaps in one.");
const QColor First(QStringLiteral("#e8a33d"));
const QColor Second(QStringLiteral("#5cb85c"));
const QColor Apart(QStringLiteral("#d9534f"));
// Expected for every character of a run of overlapping codings, in place of the codings' own
// colours.
const QColor Overlap(QStringLiteral("#375687"));

// The id doubles as the motif id, so each coding has a motif of its own.
Highlight coding(int id, const QColor &color, int start, int length)
{
    return Highlight(id, id, 3, 2, color, start, length, start + length, QString(), QDateTime(), 0,
                     0, 0, false);
}

} // namespace

// The window is shown once in initTestCase() and kept for the test. The test sets codings on the
// item, then reads the result back from grabbed pixels through cellColor(), and aims the mouse
// through scenePoint().
class TextItemGuiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void codingsSelectionAndCurrentCoding();

private:
    // The colour that most pixels of the character cell at position have: its background.
    QColor cellColor(int position);
    QPoint scenePoint(int position, qreal dx) const;
    void saveScreenshot(const QString &name);

    // A plain QObject handed to the QML host under two names, appHelper and undoManager.
    QObject m_standIn;
    QQuickView *m_view = nullptr;
    // Borrowed from the QML root object and not deleted here; it must not be used once m_view is
    // gone.
    TessaroTextEdit *m_item = nullptr;
};

void TextItemGuiTest::initTestCase()
{
    // Both names are set before init(), because a QSettings made without names takes them from the
    // application.
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_textitemgui"));
    TPJFile::instance()->init();
    registerQmlTypes();
    m_view = showQmlHost(QStringLiteral(TEXT_ITEM_HOST), {{"tpjFile", TPJFile::instance()},
                                                          {"appHelper", &m_standIn},
                                                          {"undoManager", &m_standIn}});
    QVERIFY(m_view);
    // value() gives null if the property is missing or holds another type, which the next check
    // catches before the pointer is used.
    m_item = m_view->rootObject()->property("textEdit").value<TessaroTextEdit *>();
    QVERIFY(m_item);
    QVERIFY(m_item->isUsable());
}

void TextItemGuiTest::cleanupTestCase()
{
    delete m_view;
}

QPoint TextItemGuiTest::scenePoint(int position, qreal dx) const
{
    // The rectangle is that of the cursor before the character, so dx moves right from the
    // character's left edge, at half the line's height.
    const QRectF rect = m_item->positionToRectangle(position);
    return m_item->mapToScene(QPointF(rect.x() + dx, rect.center().y())).toPoint();
}

QColor TextItemGuiTest::cellColor(int position)
{
    // The grabbed image is in device pixels while the item's geometry is in logical ones. At a
    // ratio of 2, the logical point (10, 5) is read at pixel (20, 10).
    const QImage image = m_view->grabWindow();
    const qreal ratio = image.devicePixelRatio();
    const QRectF cell = m_item->positionToRectangle(position);
    // The width is the distance to the next cursor position, so the character must not be the last
    // one on its line.
    const qreal width = m_item->positionToRectangle(position + 1).x() - cell.x();
    const QPointF topLeft = m_item->mapToScene(cell.topLeft());
    QHash<QRgb, int> counts;
    for (int x = 0; x < int(width); ++x) {
        for (int y = 0; y < int(cell.height()); ++y) {
            const QPoint pixel((topLeft.x() + x) * ratio, (topLeft.y() + y) * ratio);
            ++counts[image.pixel(pixel)];
        }
    }
    QRgb best = 0;
    int bestCount = -1;
    // The glyph covers fewer pixels of the cell than the ground behind it, so the most frequent
    // colour is the background.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor(best);
}

void TextItemGuiTest::saveScreenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    // Screenshots are optional: with the variable unset or empty the test saves nothing and still
    // makes all its comparisons.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(m_view->grabWindow().save(QDir(folder).filePath(name)));
}

void TextItemGuiTest::codingsSelectionAndCurrentCoding()
{
    // Codings [0, 12) and [6, 18) overlap; [40, 46) lies apart.
    m_item->setAnswer(2, 3, Helper::addBodyTags(Text), 0);
    m_item->setHighlights(
        {coding(1, First, 0, 12), coding(2, Second, 6, 12), coding(3, Apart, 40, 6)});
    QTRY_VERIFY(m_item->highlighter()->enabled());
    // The two overlapping codings join into one run from 0 to 18; the one apart is not listed.
    QCOMPARE(m_item->highlighter()->overlapRuns(), (QVector<QPair<int, int>>{{0, 18}}));
    // Painting follows later than the enabled flag, so the first colour is awaited. The cells
    // after it are compared at once.
    QTRY_COMPARE(cellColor(42), Apart);
    // Character 2 lies only in the first coding and 15 only in the second. Both show the overlap
    // colour, because it fills the whole run and not just the shared part [6, 12).
    QCOMPARE(cellColor(2), Overlap);
    QCOMPARE(cellColor(15), Overlap);
    QCOMPARE(cellColor(25), QColor(Qt::white));
    saveScreenshot(QStringLiteral("textitem-codings.png"));

    // A real drag from before character 5 to before character 12 selects 5 to 12.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, scenePoint(5, 1));
    // The pointer goes character by character, since a press counts as a drag only after moves
    // have carried it far enough.
    for (int position = 6; position <= 12; ++position)
        QTest::mouseMove(m_view, scenePoint(position, 1));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, scenePoint(12, 1));
    QCOMPARE(m_item->selectionStart(), 5);
    QCOMPARE(m_item->selectionEnd(), 12);
    QCOMPARE(m_item->selectedText(), Text.mid(5, 7));

    // The current coding lies on top of the overlap; the rest of the run keeps its colour.
    m_item->deselect();
    m_item->setProperty("currentHighlight", 1);
    QCOMPARE(m_item->currentHighlight(), 1);
    QTRY_COMPARE(cellColor(2), First);
    // Character 14 belongs only to the second coding, so it shows that the current coding covers
    // just its own [0, 12).
    QCOMPARE(cellColor(14), Overlap);
    QCOMPARE(cellColor(42), Apart);
    saveScreenshot(QStringLiteral("textitem-current.png"));

    // With no current coding the run gets its single colour back.
    m_item->setProperty("currentHighlight", -1);
    QTRY_COMPARE(cellColor(2), Overlap);
}

QTEST_MAIN(TextItemGuiTest)
#include "tst_textitemgui.moc"
