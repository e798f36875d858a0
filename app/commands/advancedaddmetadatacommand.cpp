/*
 * Builds one undo step out of child commands: init looks the key up by name, creates what is
 * missing and may end with a link, and redo and undo then only replay those children. They run in
 * the order of their creation, the key before its values and the values before the link, and
 * backwards on undo. The constructor adds no children, so init has to run before the command is
 * executed.
 */
#include "advancedaddmetadatacommand.h"

#include "addmetadatacommand.h"
#include "addmetadatakeycommand.h"
#include "addmetadatavaluecommand.h"
#include "batchoperationmanager.h"
#include "idmanager.h"
#include "tpjfile.h"
#include "updatemetadatacommand.h"

#include <QDebug>

namespace {

// The values without repeats, each at its first place.
QVariantList withoutRepeats(const QVariantList &values)
{
    // Compares each value with those already kept, so [a, b, a] gives [a, b].
    QVariantList result;
    for (const QVariant &value : values) {
        if (!result.contains(value))
            result.append(value);
    }
    return result;
}

} // namespace

AdvancedAddMetadataCommand::AdvancedAddMetadataCommand(TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
}

void AdvancedAddMetadataCommand::init(const QString &key, const QVariantList &values, int sourceId)
{
    qDebug() << "init" << key << values << sourceId;
    int keyId = file()->getSourceMetadataKeyModel()->findKeyId(key);
    const bool newKey = keyId < 1;
    bool multipleChoice = false;
    QVariantList toAdd = withoutRepeats(values);
    if (newKey) {
        SourceMetadataKey created;
        created.setKeyId(IdManager::instance()->nextSourceMetadataKeyId());
        created.setKey(key);
        keyId = created.keyId();
        new AddMetadataKeyCommand(created, file(), this);
    } else {
        const SourceMetadataValueModel *valueModel = file()->getSourceMetadataValueModel();
        // Runs from the back, so that removeAt does not shift the indexes still to be visited.
        for (int i = toAdd.size() - 1; i >= 0; --i) {
            if (valueModel->hasValue(keyId, toAdd.at(i)))
                toAdd.removeAt(i);
        }
        // Leaves before any child exists or any value id is taken.
        if (toAdd.isEmpty()) {
            invalidate();
            return;
        }
        multipleChoice = file()->getSourceMetadataKeyModel()->findItemWithId(keyId).multipleChoice();
    }
    m_valueCount = toAdd.size();

    SourceMetadataValue first;
    for (const QVariant &value : qAsConst(toAdd)) {
        // The id is taken here, not in redo, because the link below needs it.
        const SourceMetadataValue added(IdManager::instance()->nextSourceMetadataValueId(), keyId,
                                        value);
        if (!first.isValid())
            first = added;
        new AddMetadataValueCommand(added, file(), this);
    }
    if (sourceId <= 0 || m_valueCount != 1)
        return;
    // A single-choice key keeps one link per source: an existing link is pointed at the new value
    // under its old id. A key created above can have no link yet, so it skips the lookup.
    if (!newKey && !multipleChoice) {
        SourceMetadata link = file()->getSourceMetadataModel()->findFirstValue(keyId, sourceId);
        if (link.isValid()) {
            link.setValueId(first.valueId());
            new UpdateMetadataCommand(link, file(), this);
            return;
        }
    }
    new AddMetadataCommand(first, sourceId, file(), this);
}

void AdvancedAddMetadataCommand::redo()
{
    doUndoRedo(false);
}

void AdvancedAddMetadataCommand::undo()
{
    doUndoRedo(true);
}

void AdvancedAddMetadataCommand::doUndoRedo(bool undo)
{
    BatchOperationManager *batches = file()->operationManager();
    // The count is fixed by init, so redo and undo decide alike and each begin meets its end:
    // three values open a batch, one value does not.
    const bool batch = m_valueCount > 1;
    if (batch)
        batches->beginMetadataBatchUpdate();
    if (undo)
        FileManipulationCommand::undo();
    else
        FileManipulationCommand::redo();
    if (batch)
        batches->endMetadataBatchUpdate();
}
