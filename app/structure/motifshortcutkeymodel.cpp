/*
 * Loads the bindings on opening and finds a motif's bindings by scanning a copy of the rows, as
 * they are keyed by key text.
 */
#include "motifshortcutkeymodel.h"

MotifShortcutKeyModel::MotifShortcutKeyModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
}

void MotifShortcutKeyModel::onFileOpened()
{
    asyncReload();
}

QList<MotifShortcutKey> MotifShortcutKeyModel::shortcutsForMotif(int motifId) const
{
    QList<MotifShortcutKey> found;
    for (const MotifShortcutKey &binding : rowsCopy()) {
        if (binding.motifId() == motifId)
            found.append(binding);
    }
    return found;
}
