// The answer editor in the real main window on the shared Xvfb, opened through the central
// manager's answer-editor flag on a long answer of a fresh project of the real local service,
// driven by real mouse and key events, with the real undo manager.

#include "apphelper.h"
#include "commandfixture.h"
#include "helper.h"
#include "mainwindowhost.h"
#include "modelinstantiator.h"
#include "ownsettings.h"
#include "projectmerger.h"
#include "qmlregistration.h"
#include "questionanswermainmodel.h"
#include "quickitems.h"
#include "undomanager.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QuestionAnswer storedAnswer(int sourceId, int questionId)
{
    return TPJFile::instance()->getQuestionAnswerModel()->findBySourceAndQuestion(sourceId,
                                                                                  questionId);
}

// Eighty numbered lines, each a paragraph of its own.
QString longText()
{
    QStringList lines;
    for (int line = 1; line <= 80; ++line)
        lines.append(QStringLiteral("Line %1 of the long answer, with words to code.").arg(line));
    return lines.join(QLatin1Char('\n'));
}

// The range [start, end) of each row of the codings model.
QStringList ranges(QAbstractItemModel *model)
{
    const QHash<int, QByteArray> roles = model->roleNames();
    // The role numbers are found by the names that QML uses, so the test does not depend on the
    // model's enum.
    auto role = [&roles](const char *name) { return roles.key(name); };
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows.append(QStringLiteral("[%1,%2)")
                        .arg(index.data(role("start")).toInt())
                        .arg(index.data(role("end")).toInt()));
    }
    return rows;
}

int stripTop(QAbstractItemModel *model, int row)
{
    // The upper edge of the coding's strip beside the text. openEditor() waits for it to become
    // positive as the sign that the strips are laid out.
    return model->index(row, 0).data(model->roleNames().key("y1")).toInt();
}

} // namespace

// The main window is built once and serves all tests. For each test init() opens a new project and
// stores a long answer with three codings, openEditor() brings up the dialog on it, and cleanup()
// closes it. Items are looked up by name among those shown, so a null result means that a dialog
// has closed.
class AnswerEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void opensScrolledToTheClickedLine();
    void pageKeys();
    void editsAreSavedAsOneStep();
    void cancelChangesNothing();

private:
    QQuickItem *item(const QString &name) const;
    QVariant evaluate(const QString &script) const;
    // Opens the editor on the long answer with the cursor at that position.
    void openEditor(int cursor);
    void clickAt(int position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(const QString &name);
    void typeText(const QString &text);

    FreshProjects m_projects;
    TPJFile *m_file = TPJFile::instance();
    // Declared before the engine and the window, which use it, so it is destroyed after them.
    std::unique_ptr<UndoManager> m_undoManager;
    std::unique_ptr<AppHelper> m_controller;
    ModelInstantiator m_instantiator;
    ProjectMerger m_merger;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // The long answer as stored by init(); openEditor() passes its id to the window.
    QuestionAnswer m_answer;
    // This and m_text are set by openEditor() and belong to the dialog, so cleanup() clears them
    // once it has closed.
    QQuickItem *m_editor = nullptr;
    QQuickItem *m_text = nullptr;
};

void AnswerEditorTest::initTestCase()
{
    QVERIFY(m_projects.start());
    // The main window writes the per-user settings: the test's own, or no run.
    requireOwnSettingsFromEnvironment();
    // Uses the organization and application names set in main(), and has to be written before the
    // window is created and could read it.
    QSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    // As start-up registers them: the session hands its models to QML by these types.
    registerModelMetaTypes();
    registerQmlTypes();
    m_file->init();
    m_undoManager = std::make_unique<UndoManager>(m_file);
    m_controller = std::make_unique<AppHelper>(m_undoManager.get(), m_file);
    m_engine = std::make_unique<QQmlEngine>();
    m_window = showMainWindow(*m_engine, {m_file, m_controller.get(), m_undoManager.get(),
                                          &m_instantiator, &m_merger});
    QVERIFY(m_window);
}

void AnswerEditorTest::init()
{
    QVERIFY(m_projects.openNext(2, 1));
    // The project takes a while to show; until then the start screen's button would still be
    // there.
    QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("open")), 20000);
    m_undoManager->clearStack();
    // The main screen reloads the answers once the project shows.
    QTRY_VERIFY(storedAnswer(1, 1).answerId() > 0);
    QuestionAnswer answer = storedAnswer(1, 1);
    answer.setAnswer(Helper::addBodyTags(longText()));
    // Saved through the session and not as a command, so the undo stack stays empty and a later
    // count of 1 is the editor's own step.
    m_file->saveAnswer(answer);
    settle();
    // The model follows the save with a delay; read too early, m_answer would hold the old text.
    QTRY_COMPARE(storedAnswer(1, 1).textAnswer(), longText());
    m_answer = storedAnswer(1, 1);
    const int line40 = longText().indexOf(QStringLiteral("Line 40 "));
    storeCodings({coding(1, 1, 1, 0, 4, "bob"), coding(2, 1, 1, line40 + 12, line40 + 27, "bob"),
                  coding(1, 1, 1, line40 + 20, line40 + 40, "bob")});
    VERIFY_PROJECT_INVARIANT();
}

void AnswerEditorTest::cleanup()
{
    // Closes the editor by its flag, which also works when a test stopped half-way with the dialog
    // open.
    evaluate(QStringLiteral("CentralManager.showAnswerEditor = null"));
    QTRY_VERIFY(!item(QStringLiteral("editAnswerDialog")));
    m_editor = m_text = nullptr;
}

void AnswerEditorTest::cleanupTestCase()
{
    m_file->closeAndReset();
    // The window's QML objects belong to the engine, so the window goes first.
    m_window.reset();
    m_engine.reset();
}

QQuickItem *AnswerEditorTest::item(const QString &name) const
{
    return findShownItem(m_window->contentItem(), name);
}

QVariant AnswerEditorTest::evaluate(const QString &script) const
{
    // Evaluated in the window's own context, where names that its QML file imports, such as
    // CentralManager, can be resolved.
    QQmlExpression expression(qmlContext(m_window.get()), m_window.get(), script);
    return expression.evaluate();
}

void AnswerEditorTest::openEditor(int cursor)
{
    // The question panel's menu sets this flag; the panel is another piece of work.
    evaluate(QStringLiteral("CentralManager.showAnswerEditor = {answerId: %1, cursor: %2}")
                 .arg(m_answer.answerId())
                 .arg(cursor));
    // The assignment is part of the condition, so the pointer is set by the try that succeeds.
    QTRY_VERIFY((m_editor = item(QStringLiteral("editAnswerDialog"))));
    QTRY_VERIFY((m_text = item(QStringLiteral("answerTextEdit"))));
    QTRY_COMPARE(m_text->property("text").toString(), longText());
    // The codings come from the service once the text shows, then are laid out.
    QAbstractItemModel *model = m_text->property("highlightsModel").value<QAbstractItemModel *>();
    QTRY_COMPARE(model->rowCount(), 3);
    QTRY_VERIFY(stripTop(model, 2) > 0);
}

void AnswerEditorTest::clickAt(int position, Qt::KeyboardModifiers modifiers)
{
    QRectF rectangle;
    QMetaObject::invokeMethod(m_text, "positionToRectangle", Q_RETURN_ARG(QRectF, rectangle),
                              Q_ARG(int, position));
    // The rectangle is that of the cursor in front of the character. One pixel to the right hits
    // the character's near half, which puts the cursor at that position and not after the
    // character. The position must be in view, as nothing is scrolled here.
    const QPointF point = m_text->mapToScene(rectangle.center() + QPointF(1, 0));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, modifiers, point.toPoint());
}

void AnswerEditorTest::click(const QString &name)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, qPrintable(name));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void AnswerEditorTest::typeText(const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
}

void AnswerEditorTest::opensScrolledToTheClickedLine()
{
    const int line40 = longText().indexOf(QStringLiteral("Line 40 "));
    openEditor(line40 + 5);
    QQuickItem *view = item(QStringLiteral("answerView"));
    QObject *flickable = view->property("flickableItem").value<QObject *>();
    QRectF rectangle;
    QMetaObject::invokeMethod(m_text, "positionToRectangle", Q_RETURN_ARG(QRectF, rectangle),
                              Q_ARG(int, line40 + 5));
    // Makes sure that the line is well below the top, so that the scrolling checked next is really
    // needed.
    QVERIFY(rectangle.y() > 500);
    QTRY_COMPARE(flickable->property("contentY").toReal(), rectangle.y());
    QTRY_COMPARE(m_text->property("cursorPosition").toInt(), line40 + 5);
    // Checked again after the cursor was set, since placing it could have scrolled the view on.
    QCOMPARE(flickable->property("contentY").toReal(), rectangle.y());
    QCOMPARE(evaluate(QStringLiteral("CentralManager.overlayCount")).toInt(), 1);
    QVERIFY(m_text->hasActiveFocus());
    QTest::qWait(400);
    saveScreenshot(m_window.get(), QStringLiteral("answereditor-open.png"));
}

void AnswerEditorTest::pageKeys()
{
    openEditor(0);
    QObject *flickable
        = item(QStringLiteral("answerView"))->property("flickableItem").value<QObject *>();
    const qreal page = flickable->property("height").toReal();
    // More than three pages, so that the first Page Down is a whole page and not cut short by the
    // end.
    QTRY_VERIFY(flickable->property("contentHeight").toReal() > 3 * page);
    // The largest contentY, with the last line at the lower edge of the view.
    const qreal bottom = flickable->property("contentHeight").toReal() - page;
    auto top = [flickable] { return flickable->property("contentY").toReal(); };
    auto cursor = [this] { return m_text->property("cursorPosition").toInt(); };

    // After the opening scroll to the top (100 ms, then 300 ms).
    QTest::qWait(600);
    QCOMPARE(cursor(), 0);
    QTest::keyClick(m_window.get(), Qt::Key_PageDown);
    QTRY_COMPARE(top(), page);
    // The cursor went down a page, onto the lines now shown.
    QRectF rectangle;
    QMetaObject::invokeMethod(m_text, "positionToRectangle", Q_RETURN_ARG(QRectF, rectangle),
                              Q_ARG(int, cursor()));
    QVERIFY(rectangle.y() >= page && rectangle.y() < 2 * page);
    QTest::keyClick(m_window.get(), Qt::Key_PageUp);
    QTRY_COMPARE(top(), 0.0);
    QCOMPARE(cursor(), 0);
    // Near the end Page Down goes to the end of the text.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        // Lets one scroll end before the next key starts from its position.
        QTest::qWait(400);
    }
    QTRY_COMPARE(cursor(), longText().size());
    QTRY_COMPARE(top(), bottom);
}

void AnswerEditorTest::editsAreSavedAsOneStep()
{
    const int line40 = longText().indexOf(QStringLiteral("Line 40 "));
    openEditor(line40);
    // The view is waited for until it starts to scroll, then given time to finish; a click
    // computed during the scroll would hit another line.
    QTRY_VERIFY(item(QStringLiteral("answerView"))
                    ->property("flickableItem")
                    .value<QObject *>()
                    ->property("contentY")
                    .toReal()
                > 0);
    QTest::qWait(400);
    QAbstractItemModel *model = m_text->property("highlightsModel").value<QAbstractItemModel *>();
    const QStringList before = ranges(model);
    const int top = stripTop(model, 1);

    // A new line before the codings of line 40: their ranges follow 500 ms later, and their
    // strips lie a line lower.
    clickAt(line40 + 8);
    QCOMPARE(m_text->property("cursorPosition").toInt(), line40 + 8);
    typeText(QStringLiteral("new"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Half of the delay: the ranges must not have followed yet.
    QTest::qWait(250);
    QCOMPARE(ranges(model), before);
    // Three letters and the line break make 4 characters, so [12,27) within the line becomes
    // [16,31).
    QTRY_COMPARE(ranges(model).at(1), QStringLiteral("[%1,%2)").arg(line40 + 16).arg(line40 + 31));
    QVERIFY(stripTop(model, 1) > top);

    // B without a selection changes nothing, with one it makes the word bold.
    QString markup;
    QMetaObject::invokeMethod(m_text, "convertDocToRichtText", Q_RETURN_ARG(QString, markup));
    click(QStringLiteral("boldButton"));
    QString unchanged;
    QMetaObject::invokeMethod(m_text, "convertDocToRichtText", Q_RETURN_ARG(QString, unchanged));
    QCOMPARE(unchanged, markup);
    // longText() is the text without the edit, so 4 is added to find the word in the edited one.
    const int words = longText().indexOf(QStringLiteral("words"), line40) + 4;
    clickAt(words);
    // The shift-click extends the selection from the first click over the five letters.
    clickAt(words + 5, Qt::ShiftModifier);
    QCOMPARE(m_text->property("selectedText").toString(), QStringLiteral("words"));
    click(QStringLiteral("boldButton"));
    QString bold;
    QMetaObject::invokeMethod(m_text, "convertDocToRichtText", Q_RETURN_ARG(QString, bold));
    QVERIFY2(bold.contains(QStringLiteral("<b>words</b>")), qPrintable(bold.left(400)));
    // The cursor elsewhere, so that the picture shows the bold word unselected.
    clickAt(longText().indexOf(QStringLiteral("Line 45 ")) + 4);
    QTest::qWait(600);
    saveScreenshot(m_window.get(), QStringLiteral("answereditor-edited.png"));

    const QString typed = m_text->property("text").toString();
    // Taken before the save, to be compared after the undo.
    const QStringList stored = storedState();
    click(QStringLiteral("saveButton"));
    QTRY_VERIFY(!item(QStringLiteral("editAnswerDialog")));
    // The typing, the bold word and the moved codings are a single step.
    QCOMPARE(m_undoManager->count(), 1);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedAnswer(1, 1).textAnswer(), typed);
    QVERIFY(storedAnswer(1, 1).htmlAnswer().contains(QStringLiteral("<b>words</b>")));
    // The coding ahead of the edit keeps its author; the two that moved are stored again under the
    // current one.
    QCOMPARE(codingRanges(1, 1, 1),
             (QStringList{"[0,4) bob",
                          QStringLiteral("[%1,%2) ann").arg(line40 + 20 + 4).arg(line40 + 40 + 4)}));
    QCOMPARE(codingRanges(2, 1, 1),
             QStringList{QStringLiteral("[%1,%2) ann").arg(line40 + 12 + 4).arg(line40 + 27 + 4)});

    m_undoManager->undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedAnswer(1, 1).textAnswer(), longText());
    QCOMPARE(storedState(), stored);
}

void AnswerEditorTest::cancelChangesNothing()
{
    openEditor(0);
    const QStringList stored = storedState();
    clickAt(2);
    typeText(QStringLiteral("typed "));
    QTest::keyClick(m_window.get(), Qt::Key_Delete);
    // The typed text has to be in the editor before Cancel, or the test would prove nothing.
    QTRY_VERIFY(m_text->property("text").toString() != longText());
    click(QStringLiteral("cancelButton"));
    QTRY_VERIFY(!item(QStringLiteral("editAnswerDialog")));
    settle();
    // init() cleared the stack, so 0 means that cancelling pushed no step.
    QCOMPARE(m_undoManager->count(), 0);
    QCOMPARE(storedAnswer(1, 1).textAnswer(), longText());
    QCOMPARE(storedState(), stored);
}

int main(int argc, char *argv[])
{
    // Declared first, so that the directory is removed only after the application and the test are
    // gone.
    QTemporaryDir config;
    // Has to be set before the application and the first QSettings exist, because Qt works out the
    // settings path from it. QTEST_MAIN leaves no room for that, hence a main() of its own.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_answereditor"));
    // Created after the application and the names are in place, since its members are built here,
    // and destroyed before the application.
    AnswerEditorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_answereditor.moc"
