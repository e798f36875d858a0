/*
 * Turns requests to change a project into command objects and runs them through one QUndoStack, so
 * that they can be undone and redone. Typically a method builds a command on m_file and hands it
 * to pushIfValidOrDelete(), which deletes it if invalid, queues it in m_pending during a macro, or
 * pushes it, and pushing runs it. beginMacro() starts the queue and endMacro() runs it as a single
 * step; clearing the stack or opening or closing a project discards it unrun. The stack's signals
 * are passed on, and many methods announce canUndo and canRedo once more through
 * emitUndoRedoChanged(), even if no command was accepted.
 */
#include "undomanager.h"

#include "addanswercommand.h"
#include "addgroupcommand.h"
#include "addhighlightcommand.h"
#include "addmemocommand.h"
#include "addmetadatacommand.h"
#include "addmetadatakeycommand.h"
#include "addmetadatavaluecommand.h"
#include "addmotifcommand.h"
#include "addmotifgroupcommand.h"
#include "addmotifshortcutkeycommand.h"
#include "addquestioncommand.h"
#include "addsourcecommand.h"
#include "advancedaddmetadatacommand.h"
#include "deletegroupcommand.h"
#include "deletehighlightcommand.h"
#include "deletememocommand.h"
#include "deletemetadatacommand.h"
#include "deletemetadatakeycommand.h"
#include "deletemetadatavaluecommand.h"
#include "deletemotifcommand.h"
#include "deletemotifgroupcommand.h"
#include "deletemotifshortcutkeycommand.h"
#include "deletequestioncommand.h"
#include "deletesourcecommand.h"
#include "deletesourcemetadataforkeycommand.h"
#include "duplicatemotifcommand.h"
#include "filemanipulationcommand.h"
#include "groupmodel.h"
#include "idmanager.h"
#include "importsourcesfromcsvcommand.h"
#include "mergemotifscommand.h"
#include "motifgroupmodel.h"
#include "motifshortcutkeymodel.h"
#include "tpjfile.h"
#include "transposedcsvimportmodel.h"
#include "updateanswercommand.h"
#include "updategroupcommand.h"
#include "updatememocommand.h"
#include "updatemetadatacommand.h"
#include "updatemetadatakeycommand.h"
#include "updatemetadatavaluecommand.h"
#include "updatemotifcommand.h"
#include "updatemotifshortcutkeycommand.h"
#include "updatequestioncommand.h"
#include "updatesourcecommand.h"

#include <QDebug>
#include <QUndoStack>

// The stack is a child object and is destroyed with the manager. A null file is accepted here and
// only leaves out the project connections.
UndoManager::UndoManager(TPJFile *file, QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_stack(new QUndoStack(this))
{
    connect(m_stack, &QUndoStack::canUndoChanged, this, &UndoManager::canUndoChanged);
    connect(m_stack, &QUndoStack::canRedoChanged, this, &UndoManager::canRedoChanged);
    connect(m_stack, &QUndoStack::undoTextChanged, this, &UndoManager::undoTextChanged);
    connect(m_stack, &QUndoStack::redoTextChanged, this, &UndoManager::redoTextChanged);
    // QUndoStack has no signal for its count, so countChanged follows the index. It therefore also
    // fires on an undo, where the count stays the same.
    connect(m_stack, &QUndoStack::indexChanged, this, &UndoManager::countChanged);
    connect(m_stack, &QUndoStack::indexChanged, this, &UndoManager::indexChanged);
    // A macro begun in one project never writes into the next.
    if (m_file) {
        connect(m_file, &TPJFile::fileOpened, this, &UndoManager::dropMacro);
        connect(m_file, &TPJFile::fileClosed, this, &UndoManager::dropMacro);
    }
}

// Queued commands belong to the manager until endMacro() hands them to the stack, so those still
// waiting are deleted here; the stack deletes its own.
UndoManager::~UndoManager()
{
    qDeleteAll(m_pending);
}

// Queued commands do not count: while a macro is being collected, the stack still answers for the
// steps before it.
bool UndoManager::canUndo() const
{
    return m_stack->canUndo();
}

bool UndoManager::canRedo() const
{
    return m_stack->canRedo();
}

QString UndoManager::undoText() const
{
    return m_stack->undoText();
}

QString UndoManager::redoText() const
{
    return m_stack->redoText();
}

// Includes undone steps that can still be redone, and takes a macro as one. After four steps and
// three undos, count() is 4 and index() is 1.
int UndoManager::count() const
{
    return m_stack->count();
}

int UndoManager::index() const
{
    return m_stack->index();
}

// Takes ownership whatever the outcome, so the caller must not use the pointer afterwards: the
// command is deleted here, kept in the queue or owned by the stack. True means accepted, which
// inside a macro is not yet run. Emits nothing itself.
bool UndoManager::pushIfValidOrDelete(FileManipulationCommand *command)
{
    if (!command)
        return false;
    // Validity is judged now, not when the command runs. In a macro this means before the commands
    // queued ahead of it have changed the project.
    if (!command->isValid()) {
        delete command;
        return false;
    }
    if (m_inMacro)
        m_pending.append(command);
    else
        m_stack->push(command);
    return true;
}

// Macros do not nest: a second call before endMacro() replaces the text and keeps the commands
// already queued.
void UndoManager::beginMacro(const QString &text)
{
    m_macroText = text;
    m_inMacro = true;
}

// Runs the queued commands in the order they were accepted and makes them one step. With an empty
// queue, also when no macro was begun, the stack is left alone, so no empty step appears in the
// history.
void UndoManager::endMacro()
{
    m_inMacro = false;
    if (m_pending.isEmpty()) {
        qDebug() << "No pending commands. Ignoring macro:" << m_macroText;
        return;
    }
    const QList<FileManipulationCommand *> pending = m_pending;
    // Emptied before the first push, because from then on the stack owns the commands. If running
    // one of them led to dropMacro(), a list still filled would have them deleted twice.
    m_pending.clear();
    // Between the stack's own beginMacro() and endMacro() each push runs its command but the index
    // stays put. It moves by one at the end, and one undo then reverts the commands last to first.
    m_stack->beginMacro(m_macroText);
    for (FileManipulationCommand *command : pending)
        m_stack->push(command);
    m_stack->endMacro();
}

// The queued commands have never run, so deleting them leaves nothing to undo. Emptying the list
// makes a repeated call harmless, as when one project is closed and the next is opened.
void UndoManager::dropMacro()
{
    m_inMacro = false;
    qDeleteAll(m_pending);
    m_pending.clear();
}

// Emits without comparing old and new values. An accepted addHighlight() outside a macro thus
// gives two emissions of each signal, one from the stack and one from here; a rejected one gives
// only this one.
void UndoManager::emitUndoRedoChanged()
{
    emit canUndoChanged();
    emit canRedoChanged();
}

void UndoManager::addHighlight(const Highlight &highlight)
{
    pushIfValidOrDelete(new AddHighlightCommand(highlight, m_file, false));
    emitUndoRedoChanged();
}

// Codes with the motif bound to the key instead of the one in the highlight. The key is
// upper-cased for the lookup, so a and A find the same binding; without one nothing happens and
// nothing is emitted.
void UndoManager::tryAddHighlightByShortcut(const Highlight &highlight, const QString &shortcutKey)
{
    const MotifShortcutKey binding = m_file->getMotifShortcutKeyModel()->findItemWithId(
        shortcutKey.toUpper());
    if (!binding.isValid())
        return;
    Highlight coding(highlight);
    // Separates the copy from the caller's highlight before the motif is changed, so that the
    // caller's value keeps its own.
    coding.detach();
    coding.setMotifId(binding.motifId());
    addHighlight(coding);
}

// Uses a macro so that one undo takes back both motif and coding. Called while a macro is being
// collected, it renames that macro and runs everything queued so far together with its own
// commands.
void UndoManager::addHighlightToNewMotif(const Highlight &highlight, const Motif &motif)
{
    beginMacro(tr("Code into new Motif."));
    // The coding is queued only if the motif was accepted. It is built and checked while the motif
    // is itself only queued, since neither runs before endMacro().
    if (pushIfValidOrDelete(new AddMotifCommand(motif, m_file)))
        pushIfValidOrDelete(new AddHighlightCommand(highlight, m_file, true));
    endMacro();
    emitUndoRedoChanged();
}

// An id that is not stored makes the command invalid, so no step is added, but the signals are
// still emitted.
void UndoManager::deleteHighlight(int id)
{
    pushIfValidOrDelete(new DeleteHighlightCommand(id, m_file));
    emitUndoRedoChanged();
}

void UndoManager::addMemo(const Memo &memo)
{
    pushIfValidOrDelete(new AddMemoCommand(memo, m_file, false));
    emitUndoRedoChanged();
}

// A memo equal to the stored one is rejected by the command's validity check and leaves no step.
void UndoManager::updateMemo(const Memo &memo)
{
    pushIfValidOrDelete(new UpdateMemoCommand(memo, m_file));
    emitUndoRedoChanged();
}

void UndoManager::deleteMemo(int id)
{
    pushIfValidOrDelete(new DeleteMemoCommand(id, m_file));
    emitUndoRedoChanged();
}

void UndoManager::addSource(const Source &data, bool async)
{
    Q_UNUSED(async)
    pushIfValidOrDelete(new AddSourceCommand(data, m_file, true));
    emitUndoRedoChanged();
}

void UndoManager::deleteSource(int sourceId)
{
    pushIfValidOrDelete(new DeleteSourceCommand(sourceId, m_file));
    emitUndoRedoChanged();
}

// Fetches the current source and changes one field, so the update command carries the other fields
// as they are. An unknown id gives an invalid source and no command, only the signals.
void UndoManager::updateSourceIcon(int sourceId, const QString &icon)
{
    Source source = m_file->source(sourceId);
    if (source.isValid()) {
        source.setIcon(icon);
        pushIfValidOrDelete(new UpdateSourceCommand(source, m_file));
    }
    emitUndoRedoChanged();
}

void UndoManager::updateSourceTitle(int sourceId, const QString &title)
{
    Source source = m_file->source(sourceId);
    if (source.isValid()) {
        source.setTitle(title);
        pushIfValidOrDelete(new UpdateSourceCommand(source, m_file));
    }
    emitUndoRedoChanged();
}

void UndoManager::addMotif(const QVariantMap &data)
{
    // Absent entries fall back to 0 or an empty title: a map with only title and x set to 5 gives
    // parent 0, x 5 and y 0.
    pushIfValidOrDelete(new AddMotifCommand(data.value(QStringLiteral("parentMotifId"), 0).toInt(),
                                            data.value(QStringLiteral("title")).toString(),
                                            data.value(QStringLiteral("x")).toInt(),
                                            data.value(QStringLiteral("y")).toInt(), m_file));
    emitUndoRedoChanged();
}

// An id below 1 returns before any command is built and without the signals.
void UndoManager::updateMotif(const Motif &motif, const QVariantList &groups)
{
    Q_UNUSED(groups)
    if (motif.motifId() < 1)
        return;
    pushIfValidOrDelete(new UpdateMotifCommand(motif, m_file));
    emitUndoRedoChanged();
}

void UndoManager::deleteMotif(int motifId)
{
    pushIfValidOrDelete(new DeleteMotifCommand(motifId, m_file));
    emitUndoRedoChanged();
}

void UndoManager::addQuestion(const Question &data, bool async)
{
    Q_UNUSED(async)
    pushIfValidOrDelete(new AddQuestionCommand(data, m_file));
    emitUndoRedoChanged();
}

void UndoManager::updateQuestion(const Question &data)
{
    pushIfValidOrDelete(new UpdateQuestionCommand(data, m_file));
    emitUndoRedoChanged();
}

void UndoManager::updateQuestionsOrder(const QVariantList &orderedQuestionIds)
{
    Q_UNUSED(orderedQuestionIds)
    emitUndoRedoChanged();
}

void UndoManager::deleteQuestion(int questionId, bool async)
{
    Q_UNUSED(async)
    pushIfValidOrDelete(new DeleteQuestionCommand(questionId, m_file));
    emitUndoRedoChanged();
}

void UndoManager::addAnswer(const QuestionAnswer &data)
{
    pushIfValidOrDelete(new AddAnswerCommand(data, m_file));
    emitUndoRedoChanged();
}

void UndoManager::updateAnswer(const QuestionAnswer &data, bool async)
{
    Q_UNUSED(async)
    pushIfValidOrDelete(new UpdateAnswerCommand(data, m_file));
    emitUndoRedoChanged();
}

void UndoManager::addMetadataKey(const SourceMetadataKey &model, bool async)
{
    Q_UNUSED(async)
    pushIfValidOrDelete(new AddMetadataKeyCommand(model, m_file));
    emitUndoRedoChanged();
}

void UndoManager::updateMetadataKey(const SourceMetadataKey &model, bool async)
{
    Q_UNUSED(async)
    pushIfValidOrDelete(new UpdateMetadataKeyCommand(model, m_file));
    emitUndoRedoChanged();
}

void UndoManager::deleteMetadataKey(int keyId)
{
    pushIfValidOrDelete(new DeleteMetadataKeyCommand(keyId, m_file));
    emitUndoRedoChanged();
}

void UndoManager::addMetadataValue(const SourceMetadataValue &model)
{
    pushIfValidOrDelete(new AddMetadataValueCommand(model, m_file));
    emitUndoRedoChanged();
}

void UndoManager::updateMetadataValue(const SourceMetadataValue &model)
{
    pushIfValidOrDelete(new UpdateMetadataValueCommand(model, m_file));
    emitUndoRedoChanged();
}

void UndoManager::deleteMetadataValue(int valueId)
{
    pushIfValidOrDelete(new DeleteMetadataValueCommand(valueId, m_file));
    emitUndoRedoChanged();
}

void UndoManager::addMetadataKeyAndValue(const QString &inlineKey, const QVariant &inlineValue,
                                         int sourceId)
{
    auto *command = new AdvancedAddMetadataCommand(m_file);
    // init() has to come before the push, which asks the command whether it is valid. The single
    // value travels as a list of one, so both variants share the same command.
    command->init(inlineKey, QVariantList{inlineValue}, sourceId);
    pushIfValidOrDelete(command);
    emitUndoRedoChanged();
}

void UndoManager::addMetadataKeyAndValues(const QString &inlineKey, const QVariantList &inlineValues)
{
    auto *command = new AdvancedAddMetadataCommand(m_file);
    command->init(inlineKey, inlineValues, 0);
    pushIfValidOrDelete(command);
    emitUndoRedoChanged();
}

// Keeps a single-choice key at one value per source by changing an existing link instead of adding
// a second. If source 5 has value 3 for such a key, asking for value 4 updates that link and
// asking for 3 again adds no step.
void UndoManager::addMetadata(int keyId, int valueId, int sourceId)
{
    const SourceMetadataKey key = m_file->getSourceMetadataKeyModel()->findItemWithId(keyId);
    // For a multiple-choice key the search is skipped and an empty link taken, which leads to the
    // adding branch below.
    const SourceMetadata link = key.multipleChoice()
                                    ? SourceMetadata()
                                    : m_file->getSourceMetadataModel()->findFirstValue(keyId,
                                                                                       sourceId);
    if (link.isValid()) {
        if (link.valueId() != valueId) {
            SourceMetadata changed(link);
            changed.setValueId(valueId);
            pushIfValidOrDelete(new UpdateMetadataCommand(changed, m_file));
        }
    } else {
        pushIfValidOrDelete(new AddMetadataCommand(keyId, valueId, sourceId, m_file));
    }
    emitUndoRedoChanged();
}

void UndoManager::deleteMetadata(int metadataId)
{
    pushIfValidOrDelete(new DeleteMetadataCommand(metadataId, m_file));
    emitUndoRedoChanged();
}

void UndoManager::deleteMetadata(int keyId, const Source &source)
{
    pushIfValidOrDelete(new DeleteSourceMetadataForKeyCommand(keyId, source, m_file));
    emitUndoRedoChanged();
}

// Unlike most edits above, this and mergeMotifs() emit nothing of their own; the stack announces
// an accepted command.
void UndoManager::duplicateMotif(int motifId)
{
    pushIfValidOrDelete(new DuplicateMotifCommand(motifId, m_file));
}

void UndoManager::mergeMotifs(int motifId1, int motifId2, const QString &newMotifName)
{
    pushIfValidOrDelete(new MergeMotifsCommand(motifId1, motifId2, newMotifName, m_file));
}

// Renames the group if the id exists, otherwise creates one under a fresh id from IdManager. The
// id passed in is not used for the new group: asking for 7 when there is no group 7 gives the next
// free id.
void UndoManager::addGroup(int groupId, const QString &title)
{
    Group group = m_file->getGroupModel()->findItemWithId(groupId);
    // The test for a positive id sends 0 and negative ids to the adding branch, even if the lookup
    // returns a group carrying the same number.
    if (group.groupId() == groupId && groupId > 0) {
        group.setTitle(title);
        pushIfValidOrDelete(new UpdateGroupCommand(group, m_file));
    } else {
        pushIfValidOrDelete(
            new AddGroupCommand(Group(IdManager::instance()->nextGroupId(), title), m_file));
    }
}

void UndoManager::deleteGroup(int modelId)
{
    pushIfValidOrDelete(new DeleteGroupCommand(modelId, m_file));
    emitUndoRedoChanged();
}

// A motif is linked to a group at most once through here: an existing link ends the call without a
// command.
void UndoManager::addMotifGroup(int motifId, int groupId)
{
    if (m_file->getMotifGroupModel()->find(motifId, groupId).isValid())
        return;
    pushIfValidOrDelete(new AddMotifGroupCommand(MotifGroup(-1, groupId, motifId), m_file));
}

void UndoManager::deleteMotifGroup(int motifId, int groupId)
{
    // The delete command takes the link itself, so it is looked up first; without one there is
    // nothing to push.
    const MotifGroup link = m_file->getMotifGroupModel()->find(motifId, groupId);
    if (link.isValid())
        pushIfValidOrDelete(new DeleteMotifGroupCommand(link, m_file));
}

// A motif id below 1 removes the binding, a key already bound is pointed to the new motif, and a
// free key gets a new binding. An empty key only emits the signals. The key is used as given,
// whereas tryAddHighlightByShortcut() upper-cases its own first.
void UndoManager::setMotifShortcut(const QString &key, int motifId)
{
    if (!key.isEmpty()) {
        FileManipulationCommand *command = nullptr;
        MotifShortcutKey binding = m_file->getMotifShortcutKeyModel()->findItemWithId(key);
        if (motifId < 1) {
            command = new DeleteMotifShortcutKeyCommand(key, m_file);
        } else if (binding.shortcutKey() == key) {
            binding.setMotifId(motifId);
            command = new UpdateMotifShortcutKeyCommand(binding, m_file);
        } else {
            command = new AddMotifShortcutKeyCommand(key, motifId, m_file);
        }
        pushIfValidOrDelete(command);
    }
    emitUndoRedoChanged();
}

// The result tells whether the model had at least one source; a null model counts as having none.
// Inside a macro true comes back before the import has run.
bool UndoManager::importSourcesFromCSV(TransposedCSVImportModel *model)
{
    const bool made = model && model->sourcesCount() > 0;
    if (made)
        pushIfValidOrDelete(new ImportSourcesFromCSVCommand(model, m_file));
    emitUndoRedoChanged();
    return made;
}

// Deletes the steps without undoing them, so the project keeps its changes. The queue goes first,
// which also ends a macro in progress.
void UndoManager::clearStack()
{
    dropMacro();
    m_stack->clear();
}

void UndoManager::redo()
{
    // Without this guard the extra signals would go out although nothing was redone; undo() has
    // the same one.
    if (!m_stack->canRedo())
        return;
    m_stack->redo();
    emitUndoRedoChanged();
}

void UndoManager::undo()
{
    if (!m_stack->canUndo())
        return;
    m_stack->undo();
    emitUndoRedoChanged();
}
