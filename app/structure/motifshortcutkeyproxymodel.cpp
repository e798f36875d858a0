/*
 * Joins a fixed key list with the live bindings by lookup: the row picks the key, and the motif id
 * is searched in the binding model whenever a view asks for it, so this model stores no motif ids
 * that it would have to keep in step. Inserts, removals, resets and data changes of the binding
 * model all lead to one slot, which makes views read again. Without a binding model the rows are
 * still there, each unbound.
 */
#include "motifshortcutkeyproxymodel.h"

#include "entityfields.h"
#include "modelcontext.h"
#include "motifshortcutkeymodel.h"

namespace {

constexpr int KeyRole = static_cast<int>(MotifShortcutKeyField::shortcutKey);
constexpr int MotifIdRole = static_cast<int>(MotifShortcutKeyField::motifId);

} // namespace

MotifShortcutKeyProxyModel::MotifShortcutKeyProxyModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_bindings(ModelContext::current()->getMotifShortcutKeyModel())
{
    if (!m_bindings)
        return;
    connect(m_bindings, &QAbstractItemModel::rowsInserted, this,
            &MotifShortcutKeyProxyModel::onSourceModelChanged);
    connect(m_bindings, &QAbstractItemModel::rowsRemoved, this,
            &MotifShortcutKeyProxyModel::onSourceModelChanged);
    connect(m_bindings, &QAbstractItemModel::modelReset, this,
            &MotifShortcutKeyProxyModel::onSourceModelChanged);
    connect(m_bindings, &QAbstractItemModel::dataChanged, this,
            &MotifShortcutKeyProxyModel::onSourceModelChanged);
}

const QStringList &MotifShortcutKeyProxyModel::keys()
{
    // Split once, on first use. A key's position here is its row number, so row 10 is "A" and row
    // 35 is "Z"; reordering the text reorders the rows.
    static const QStringList list
        = QStringLiteral("0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z")
              .split(QLatin1Char(','));
    return list;
}

int MotifShortcutKeyProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : keys().size();
}

QHash<int, QByteArray> MotifShortcutKeyProxyModel::roleNames() const
{
    return {{KeyRole, QByteArrayLiteral("shortcutKey")},
            {MotifIdRole, QByteArrayLiteral("motifId")}};
}

QVariant MotifShortcutKeyProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= keys().size())
        return QVariant();
    const QString &key = keys().at(index.row());
    if (role == KeyRole)
        return key;
    if (role == MotifIdRole)
        return findMotifIdForShortcut(key);
    return QVariant();
}

int MotifShortcutKeyProxyModel::findMotifIdForShortcut(const QString &shortcut) const
{
    if (!m_bindings)
        return -1;
    const MotifShortcutKey binding = m_bindings->findItemWithId(shortcut);
    return binding.isValid() ? binding.motifId() : -1;
}

void MotifShortcutKeyProxyModel::onSourceModelChanged()
{
    // The empty role list tells views that any role may have changed. The list of keys is never
    // empty, so both ends of the range, rows 0 and 35, are valid.
    emit dataChanged(index(0), index(rowCount() - 1), {});
}
