#pragma once

#include "imodellist.h"
#include "motifshortcutkey.h"

// The shortcut-key bindings of the open project, keyed by the key text. Shortcut keys have no
// pushes: the session updates the model after a save.
class MotifShortcutKeyModel : public IModelList<MotifShortcutKey, QString, MotifShortcutKeyField>
{
    Q_OBJECT

public:
    explicit MotifShortcutKeyModel(DataHelper &dataHelper, QObject *parent = nullptr);

    void onFileOpened() override;
    // Copies of the motif's bindings, in row order.
    QList<MotifShortcutKey> shortcutsForMotif(int motifId) const;
};
