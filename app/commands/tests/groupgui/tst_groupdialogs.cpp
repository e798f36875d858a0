// The group editor, the groups dialog of a motif and the shortcut-key editor on the shared Xvfb,
// driven by real mouse, key and wheel events, with the real undo manager on a fresh project of the
// real local service.

#include "apphelper.h"
#include "commandfixture.h"
#include "dialoghost.h"
#include "groupmodel.h"
#include "modelinstantiator.h"
#include "motifgroupmodel.h"
#include "motifshortcutkeymodel.h"
#include "qmlregistration.h"
#include "quickitems.h"
#include "undomanager.h"

#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QtTest>

namespace {

// The first item, in the item tree, whose text property is text.
QQuickItem *findByText(QQuickItem *parent, const QString &text)
{
    // A null parent gives null, so a missing root reads as text not found.
    if (!parent)
        return nullptr;
    for (QQuickItem *child : parent->childItems()) {
        // Other items can carry the same text, so only one that declares a triggered() signal
        // counts as the entry to click; indexOfSignal gives -1 for the rest.
        if (child->isVisible() && child->property("text").toString() == text
            && child->metaObject()->indexOfSignal("triggered()") >= 0)
            return child;
        // The search goes depth first: everything below one child is tried before its next
        // sibling, also below a child that is hidden or has no such signal.
        if (QQuickItem *found = findByText(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

// The cases share one window and one undo manager, while init() gives each a new project, an empty
// undo stack and fresh motif ids. The checks count undo steps, so a case that prepares data either
// clears the stack afterwards or includes those steps in its numbers. Items are found by name in
// the shared window, and a case closes its dialog before it ends.
class TestGroupDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void groupEditor();
    void groupsOfMotif();
    void groupsSaveKeepsLaterTitle();
    void shortcutEditor();
    void motifPreferencesSwitches();
    void toolBarGroupsMenu();

private:
    QQuickItem *item(const QString &name) const;
    // The default of -1 is for dialogs that aren't about one motif.
    QQuickItem *openDialog(const QString &path, const QString &frameName, const QString &dialogName,
                           int motifId = -1);
    void click(QQuickItem *target);
    void typeText(const QString &text);

    // Holds the project files of all cases and is removed together with the test object.
    QTemporaryDir m_dir;
    // Raised before each opening, so the first case uses p1.tpj and no case reuses a file.
    int m_project = 0;
    ModelInstantiator m_instantiator;
    // Made once in initTestCase() and closed in cleanupTestCase(); its view and undo manager serve
    // every case.
    DialogHost m_host;
    // The motif ids of the open project in model order, filled again by init() because each case
    // has its own project.
    QList<int> m_motifs;
};

void TestGroupDialogs::initTestCase()
{
    startDialogSession("tst_groupdialogs");
    QVERIFY(m_dir.isValid());
    // The host gets the address of the member, which lives as long as the test object and so
    // outlasts the window.
    m_host = showDialogHost(QStringLiteral(GROUPS_HOST), this, {{"instantiator", &m_instantiator}});
    QVERIFY(m_host.view);
}

void TestGroupDialogs::init()
{
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project)));
    // Steps left by the case before belong to another project and would also raise every count
    // that follows.
    m_host.undoManager->clearStack();
    m_motifs.clear();
    for (const Motif &motif : TPJFile::instance()->getMotifModel()->items())
        m_motifs.append(motif.motifId());
    // The cases use the first, second and last motif by position, so they need all three.
    QCOMPARE(m_motifs.size(), 3);
    // Functions written in QML take their arguments as QVariant, hence the wrapping of a plain
    // bool.
    QMetaObject::invokeMethod(m_host.view->rootObject(), "setCanMutate", Q_ARG(QVariant, true));
    // Lets the double-click interval pass, so that the first click of this case can't pair with
    // the last one of the case before.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
}

// Qt Test runs this after failed cases too, so the project is also checked where a case stopped
// early.
void TestGroupDialogs::cleanup()
{
    settle();
    VERIFY_PROJECT_INVARIANT();
}

void TestGroupDialogs::cleanupTestCase()
{
    closeDialogHost(m_host);
}

QQuickItem *TestGroupDialogs::item(const QString &name) const
{
    // Looked up anew on each call, because dialogs come and go; a returned pointer is good only
    // while its dialog is open.
    return findItem(m_host.view->rootObject(), name);
}

// Asks the host to open the dialog and waits up to ten seconds for it. Null means it didn't appear
// in time, which callers check before they use any of its items.
QQuickItem *TestGroupDialogs::openDialog(const QString &path, const QString &frameName,
                                         const QString &dialogName, int motifId)
{
    QMetaObject::invokeMethod(m_host.view->rootObject(), "openDialog", Q_ARG(QVariant, path),
                              Q_ARG(QVariant, frameName), Q_ARG(QVariant, motifId));
    QQuickItem *dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Both are looked up in every round, as neither has to exist when the wait begins.
            // Full opacity means that a frame which is still fading in isn't taken as shown.
            dialog = item(dialogName);
            QQuickItem *frame = item(frameName);
            return dialog && frame && frame->opacity() == 1.0;
        },
        10000);
    // The pointer can be set although the frame never became opaque, so the result of the wait
    // decides.
    return shown ? dialog : nullptr;
}

void TestGroupDialogs::click(QQuickItem *target)
{
    clickCentre(m_host.view, target);
    // Several cases click the same switch twice in a row; without this pause the two clicks could
    // count as one double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
}

// The keys go to the item that has the focus, so a field has to be focused first. Each character
// is sent as Latin-1, which limits the text to that range.
void TestGroupDialogs::typeText(const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(m_host.view, character.toLatin1());
}

// New, rename, the empty name, delete, and Undo and Redo bound to the dialog's own steps.
void TestGroupDialogs::groupEditor()
{
    TPJFile *session = TPJFile::instance();
    GroupModel *groups = session->getGroupModel();
    // A step made before the dialog opened is out of its reach.
    m_host.undoManager->addGroup(-1, QStringLiteral("Before"));
    settle();
    QQuickItem *dialog
        = openDialog(QStringLiteral("GroupDialogs/GroupEditorDialogImplementation.qml"),
                     QStringLiteral("groupEditor"), QStringLiteral("groupEditorDialog"));
    QVERIFY(dialog);
    QQuickItem *undo = item(QStringLiteral("undoButton"));
    QQuickItem *redo = item(QStringLiteral("redoButton"));
    // The stack already holds a step here, so a disabled button shows that the dialog counts from
    // its own opening.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QVERIFY(!item(QStringLiteral("renameButton"))->isEnabled());

    // The empty name makes nothing.
    click(item(QStringLiteral("newGroupButton")));
    // The one step is still the group made before the dialog opened.
    QCOMPARE(m_host.undoManager->count(), 1);

    click(item(QStringLiteral("nameField")));
    typeText(QStringLiteral("Places"));
    click(item(QStringLiteral("newGroupButton")));
    settle();
    QTRY_COMPARE(groups->rowCount(), 2);
    // Row 0 is the group from before, so the new one is at row 1.
    const int placesId = groups->get(1).groupId();
    QCOMPARE(groups->get(1).title(), QStringLiteral("Places"));
    QVERIFY(undo->isEnabled());

    // These links are made past the dialog, through the undo manager, so that deleting the group
    // later has links to remove.
    for (int motif : m_motifs.mid(0, 2))
        m_host.undoManager->addMotifGroup(motif, placesId);
    settle();
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = item(QStringLiteral("groupRow%1").arg(placesId))));
    click(row);
    QCOMPARE(dialog->property("currentGroupId").toInt(), placesId);
    QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(),
             QStringLiteral("Places"));
    typeText(QStringLiteral("Spaces"));
    // Select-all makes the second typing replace whatever the field held, so it ends as "Spaces"
    // alone and not as "PlacesSpaces" or the like.
    QTest::keyClick(m_host.view, Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("Spaces"));
    // Taken just before the click, so the check doesn't depend on how many steps came earlier.
    const int steps = m_host.undoManager->count();
    click(item(QStringLiteral("renameButton")));
    settle();
    QCOMPARE(m_host.undoManager->count(), steps + 1);
    QTRY_COMPARE(groups->findItemWithId(placesId).title(), QStringLiteral("Spaces"));
    saveScreenshot(m_host.view, QStringLiteral("group-editor.png"));

    click(undo);
    settle();
    QTRY_COMPARE(groups->findItemWithId(placesId).title(), QStringLiteral("Places"));
    QVERIFY(redo->isEnabled());
    click(redo);
    settle();
    QTRY_COMPARE(groups->findItemWithId(placesId).title(), QStringLiteral("Spaces"));

    // Delete at once, links first; Rename then makes a new group.
    click(item(QStringLiteral("deleteButton%1").arg(placesId)));
    settle();
    QTRY_COMPARE(groups->findIndexOfItemWithId(placesId), -1);
    QCOMPARE(session->getMotifGroupModel()->numberOfMotifsAssociated(placesId), 0);
    click(item(QStringLiteral("renameButton")));
    settle();
    QTRY_COMPARE(groups->rowCount(), 2);
    // A higher id shows that this is a new group and not the deleted one brought back under the
    // same title.
    QVERIFY(groups->get(1).groupId() > placesId);
    QCOMPARE(groups->get(1).title(), QStringLiteral("Spaces"));

    // Undo reaches back to the dialog's first step and no further.
    while (undo->isEnabled())
        click(undo);
    settle();
    // One applied step is left, the group made before the dialog opened.
    QCOMPARE(m_host.undoManager->index(), 1);
    QCOMPARE(groups->rowCount(), 1);
    QCOMPARE(groups->get(0).title(), QStringLiteral("Before"));
    // The hint has to exist before its visibility can be read; it stays hidden because one group
    // remains.
    QTRY_VERIFY(item(QStringLiteral("noGroupsHint"))
                && !item(QStringLiteral("noGroupsHint"))->isVisible());
    click(item(QStringLiteral("closeButton")));
    QTRY_VERIFY(!item(QStringLiteral("groupEditorDialog")));
}

// Switch off, then on once the removal came back: two steps and a new link id. Cancel keeps the
// changes.
void TestGroupDialogs::groupsOfMotif()
{
    TPJFile *session = TPJFile::instance();
    MotifGroupModel *links = session->getMotifGroupModel();
    const int motif = m_motifs.first();
    m_host.undoManager->addGroup(-1, QStringLiteral("Interviews"));
    m_host.undoManager->addGroup(-1, QStringLiteral("Themes"));
    settle();
    const int first = session->getGroupModel()->get(0).groupId();
    const int second = session->getGroupModel()->get(1).groupId();
    m_host.undoManager->addMotifGroup(motif, first);
    settle();
    // The two groups and the link were only preparation; from here the count holds the switch
    // changes alone.
    m_host.undoManager->clearStack();
    // Kept to tell the link made later from this one.
    const int firstLink = links->find(motif, first).id();

    QQuickItem *dialog = openDialog(QStringLiteral("GroupDialogs/GroupsMotifDialog.qml"),
                                    QStringLiteral("motifGroups"),
                                    QStringLiteral("groupsMotifDialog"), motif);
    QVERIFY(dialog);
    QCOMPARE(m_host.undoManager->count(), 0);
    QQuickItem *firstSwitch = item(QStringLiteral("groupSwitch%1").arg(first));
    QQuickItem *secondSwitch = item(QStringLiteral("groupSwitch%1").arg(second));
    QVERIFY(firstSwitch && secondSwitch);
    QVERIFY(firstSwitch->property("checked").toBool());
    QVERIFY(!secondSwitch->property("checked").toBool());
    saveScreenshot(m_host.view, QStringLiteral("groups-of-motif.png"));

    click(firstSwitch);
    // The switch and the step count are checked before settle(), the link itself only after it:
    // the dialog has to react without waiting for the stored result.
    QVERIFY(!firstSwitch->property("checked").toBool());
    QCOMPARE(m_host.undoManager->count(), 1);
    settle();
    // For a pair without a link, find() gives an entry with id -1.
    QCOMPARE(links->find(motif, first).id(), -1);
    click(firstSwitch);
    QCOMPARE(m_host.undoManager->count(), 2);
    settle();
    // The higher id shows that switching on again made a new link and didn't restore the old one.
    QVERIFY(links->find(motif, first).id() > firstLink);

    click(secondSwitch);
    QCOMPARE(m_host.undoManager->count(), 3);
    settle();
    QVERIFY(links->find(motif, second).isValid());

    click(item(QStringLiteral("cancelButton")));
    QTRY_VERIFY(!item(QStringLiteral("groupsMotifDialog")));
    settle();
    // Both groups are linked after Cancel: the first was switched off and on, the second only on.
    QCOMPARE(links->associatedGroups(motif).size(), 2);
}

// Save stores the motif as it is stored then: a title changed while the dialog was open stays,
// and Save adds no step of its own.
void TestGroupDialogs::groupsSaveKeepsLaterTitle()
{
    TPJFile *session = TPJFile::instance();
    const int motif = m_motifs.first();
    const QString renamed = session->motif(motif).title() + QStringLiteral(" (renamed)");
    m_host.undoManager->addGroup(-1, QStringLiteral("Interviews"));
    settle();
    const int group = session->getGroupModel()->get(0).groupId();
    m_host.undoManager->clearStack();

    QQuickItem *dialog = openDialog(QStringLiteral("GroupDialogs/GroupsMotifDialog.qml"),
                                    QStringLiteral("motifGroups"),
                                    QStringLiteral("groupsMotifDialog"), motif);
    QVERIFY(dialog);
    // The title changes while the dialog is open. If Save wrote back a copy read at opening, the
    // old title would return and the comparisons after Save would fail.
    Motif changed = session->motif(motif);
    changed.setTitle(renamed);
    m_host.undoManager->updateMotif(changed);
    QCOMPARE(m_host.undoManager->count(), 1);
    settle();
    QTRY_COMPARE(session->motif(motif).title(), renamed);

    QQuickItem *groupSwitch = item(QStringLiteral("groupSwitch%1").arg(group));
    QVERIFY(groupSwitch);
    click(groupSwitch);
    QVERIFY(groupSwitch->property("checked").toBool());
    // One step for the title and one for the switch; the same number after Save shows that Save
    // added none.
    QCOMPARE(m_host.undoManager->count(), 2);
    click(item(QStringLiteral("saveButton")));
    QTRY_VERIFY(!item(QStringLiteral("groupsMotifDialog")));
    settle();
    QCOMPARE(session->motif(motif).title(), renamed);
    // Read from the service as well as from the session, so the title is checked where it is
    // stored. If the motif weren't found, the text would stay empty and the comparison would fail.
    QString stored;
    for (const Motif &row : session->dataHelper().findAll<Motif>())
        if (row.motifId() == motif)
            stored = row.title();
    QCOMPARE(stored, renamed);
    QVERIFY(session->getMotifGroupModel()->find(motif, group).isValid());
    QCOMPARE(m_host.undoManager->count(), 2);
}

// A wheel over a drop-down changes nothing; a key chosen by the keyboard binds its motif at once,
// the same motif again and the empty entry of an unbound key reach no stack.
void TestGroupDialogs::shortcutEditor()
{
    TPJFile *session = TPJFile::instance();
    MotifShortcutKeyModel *keys = session->getMotifShortcutKeyModel();
    m_host.undoManager->setMotifShortcut(QStringLiteral("A"), m_motifs.last());
    QCOMPARE(m_host.undoManager->count(), 1);
    QQuickItem *dialog = openDialog(QStringLiteral("MotifDialogs/MotifShortcutKeyEditorDialog.qml"),
                                    QStringLiteral("shortcutKeys"),
                                    QStringLiteral("motifShortcutKeyEditorDialog"));
    QVERIFY(dialog);
    QQuickItem *box0 = nullptr;
    QTRY_VERIFY((box0 = item(QStringLiteral("motifBox0"))));
    // Entry 0 is the empty one: key 0 has no motif yet.
    QCOMPARE(box0->property("currentIndex").toInt(), 0);

    const QPoint centre = box0->mapToScene(QPointF(box0->width() / 2, box0->height() / 2)).toPoint();
    // The event needs the point both in the window and on the screen. An angle delta of -120 is
    // one notch downwards.
    QWheelEvent wheel(centre, m_host.view->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the index can be checked at once.
    QCoreApplication::sendEvent(m_host.view, &wheel);
    QCOMPARE(box0->property("currentIndex").toInt(), 0);
    QCOMPARE(m_host.undoManager->count(), 1);

    // Keys move through the drop-down's entries, each an activation.
    box0->forceActiveFocus();
    QTest::keyClick(m_host.view, Qt::Key_Down);
    QCOMPARE(box0->property("currentIndex").toInt(), 1);
    QCOMPARE(m_host.undoManager->count(), 2);
    // Entry 1 is a motif, so the key is now bound to a real id.
    QVERIFY(keys->findItemWithId(QStringLiteral("0")).motifId() > 0);
    QTest::keyClick(m_host.view, Qt::Key_Up);
    // Going back to the empty entry is a step of its own, which removes the binding; it doesn't
    // take back the step before.
    QCOMPARE(m_host.undoManager->count(), 3);
    QCOMPARE(keys->findIndexOfItemWithId(QStringLiteral("0")), -1);

    // The bound key shows its motif; the empty entry of the unbound key 9 changes nothing.
    QQuickItem *boxA = nullptr;
    QTRY_VERIFY((boxA = item(QStringLiteral("motifBoxA"))));
    QVERIFY(boxA->property("currentIndex").toInt() > 0);
    saveScreenshot(m_host.view, QStringLiteral("shortcut-editor.png"));
    m_host.undoManager->setMotifShortcut(QStringLiteral("9"), -1);
    m_host.undoManager->setMotifShortcut(QStringLiteral("A"), m_motifs.last());
    // The three steps are binding A, binding 0 and clearing 0; the two calls above add nothing.
    QCOMPARE(m_host.undoManager->count(), 3);

    click(item(QStringLiteral("okButton")));
    QTRY_VERIFY(!item(QStringLiteral("motifShortcutKeyEditorDialog")));
}

// The group switches of the motif properties dialog make one step each with the real undo
// manager, and Cancel keeps them.
void TestGroupDialogs::motifPreferencesSwitches()
{
    TPJFile *session = TPJFile::instance();
    MotifGroupModel *links = session->getMotifGroupModel();
    const int motif = m_motifs.last();
    m_host.undoManager->addGroup(-1, QStringLiteral("Interviews"));
    settle();
    const int group = session->getGroupModel()->get(0).groupId();
    // Drops the step that made the group, so that each click below adds exactly one to zero.
    m_host.undoManager->clearStack();
    QQuickItem *dialog
        = openDialog(QStringLiteral("MotifDialogs/MotifPreferencesDialogImplementation.qml"),
                     QStringLiteral("motifPreferences"), QStringLiteral("motifPreferencesDialog"),
                     motif);
    QVERIFY(dialog);
    QCOMPARE(m_host.undoManager->count(), 0);
    QQuickItem *groupSwitch = item(QStringLiteral("groupSwitch%1").arg(group));
    QVERIFY(groupSwitch);
    click(groupSwitch);
    QCOMPARE(m_host.undoManager->count(), 1);
    settle();
    QVERIFY(links->find(motif, group).isValid());
    click(groupSwitch);
    QCOMPARE(m_host.undoManager->count(), 2);
    settle();
    QVERIFY(!links->find(motif, group).isValid());
    // The third click links the group again after on and off, so there is a link for Cancel to
    // keep.
    click(groupSwitch);
    QCOMPARE(m_host.undoManager->count(), 3);
    click(item(QStringLiteral("cancelButton")));
    QTRY_VERIFY(!item(QStringLiteral("motifPreferencesDialog")));
    settle();
    // The list holds this one group once, so the repeated switching left no second link.
    QCOMPARE(links->associatedGroups(motif), QList<int>({group}));
    // Takes back the third click only, which returns to the unlinked state after the second.
    m_host.undoManager->undo();
    settle();
    QVERIFY(!links->find(motif, group).isValid());
}

// The tool bar's groups menu: the first tick turns the filter on before the group is shown, the
// last untick turns it off.
void TestGroupDialogs::toolBarGroupsMenu()
{
    TPJFile *session = TPJFile::instance();
    m_host.undoManager->addGroup(-1, QStringLiteral("Interviews"));
    m_host.undoManager->addGroup(-1, QStringLiteral("Themes"));
    settle();
    const int first = session->getGroupModel()->get(0).groupId();
    const int second = session->getGroupModel()->get(1).groupId();
    // Two motifs in the first group and one in the second give each choice of groups its own
    // pattern: 110, 001 or 111.
    m_host.undoManager->addMotifGroup(m_motifs.at(0), first);
    m_host.undoManager->addMotifGroup(m_motifs.at(1), first);
    m_host.undoManager->addMotifGroup(m_motifs.at(2), second);
    settle();
    QVariant made;
    QMetaObject::invokeMethod(m_host.view->rootObject(), "makeBar", Q_RETURN_ARG(QVariant, made));
    auto *bar = made.value<QQuickItem *>();
    QVERIFY(bar);
    // One digit for each motif in the order of m_motifs, 1 for visible, so a failed comparison
    // shows which motif is wrong.
    const auto shown = [session, this] {
        QString flags;
        for (int motif : m_motifs)
            flags += session->getMotifModel()->findItemWithId(motif).visible() ? '1' : '0';
        return flags;
    };
    // Opens the menu and clicks the entry with that text.
    const auto tick = [&](const QString &title) {
        // The menu is opened anew for each tick. The search starts at the window's content item,
        // because an open popup isn't placed below the bar. A failed wait leaves only this lambda,
        // and the case goes on to its next comparison.
        click(item(QStringLiteral("groupsButton")));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = findByText(m_host.view->contentItem(), title)));
        click(entry);
    };
    // With no group ticked the filter is off and every motif shows.
    QCOMPARE(shown(), QStringLiteral("111"));
    tick(QStringLiteral("Interviews"));
    QCOMPARE(shown(), QStringLiteral("110"));
    tick(QStringLiteral("Themes"));
    // The ticked groups add up: a motif shows when it is in at least one of them.
    QCOMPARE(shown(), QStringLiteral("111"));
    tick(QStringLiteral("Interviews"));
    // Only the second group is still ticked, so its single motif, the third, is left.
    QCOMPARE(shown(), QStringLiteral("001"));
    tick(QStringLiteral("Themes"));
    QCOMPARE(shown(), QStringLiteral("111"));
    // All motifs show both with no group ticked and with both ticked, so the pattern alone can't
    // tell these apart; the number can.
    QCOMPARE(bar->property("numberOfChecked").toInt(), 0);
    // The filter makes no step: only the two groups and three links.
    QCOMPARE(m_host.undoManager->count(), 5);
}

// Supplies main() with the application object and runs the private slots in the order of their
// declaration. The moc include is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestGroupDialogs)
#include "tst_groupdialogs.moc"
