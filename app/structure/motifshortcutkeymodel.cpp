#include "motifshortcutkeymodel.h"

#include "rowfilter.h"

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
    return RowFilter::all(rowsCopy(), [motifId](const MotifShortcutKey &binding) {
        return binding.motifId() == motifId;
    });
}
