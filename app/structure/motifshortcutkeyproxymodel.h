#pragma once

#include <QAbstractListModel>
#include <QStringList>

class MotifShortcutKeyModel;

// The 36 shortcut keys, "0" to "9" and "A" to "Z", each with the motif that the session's
// shortcut-key model binds to it (-1 when none). The rows never change; any change of the
// bindings makes every row report a change.
class MotifShortcutKeyProxyModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MotifShortcutKeyProxyModel(QObject *parent = nullptr);

    static const QStringList &keys();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The motif bound to exactly that key (letter case counts); -1 when the key has no valid
    // binding.
    Q_INVOKABLE int findMotifIdForShortcut(const QString &shortcut) const;

private slots:
    void onSourceModelChanged();

private:
    MotifShortcutKeyModel *m_bindings;
};
