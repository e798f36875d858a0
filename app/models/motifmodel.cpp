/*
 * Adds to the motif rows what depends on other rows or on the service: coding counts, a display
 * scale, parent and child questions, loop detection and visibility filters. Changes to codings,
 * answers and motifs queue at most one counts query, whose answer returns through
 * onModelListUpdated and is announced to the views. Row changes raise a revision that tells the
 * cached loop ids when to rebuild. Methods take m_lock again while a caller on the same thread
 * holds it, so the mutex has to be recursive.
 */
#include "motifmodel.h"

#include "batchoperationmanager.h"
#include "modelcontext.h"

#include <QDebug>
#include <QMetaObject>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// The derived roles start one past the field visible, outside the range that data() hands to the
// base class.
int roleAfterFields(int offset)
{
    return static_cast<int>(MotifField::visible) + offset;
}

} // namespace

MotifModel::MotifModel(DataHelper &dataHelper)
    : IModelList(dataHelper)
{
    m_counts.setListener(this);
    m_counts.setQuery(QStringLiteral("{quoteCountsInMotifs%1{key value subvalue}}")
                          .arg(QStringLiteral("QueryList")));

    ModelContext *session = ModelContext::current();
    BatchOperationManager *batches = session->operationManager();
    connect(batches, &BatchOperationManager::editAnswerFinished, this, &MotifModel::onEditAnswerEnd);
    connect(batches, &BatchOperationManager::highlightsBatchUpdateFinished, this,
            &MotifModel::onHighlightsChanged);
    connect(batches, &BatchOperationManager::batchUpdateMotifsFinished, this,
            &MotifModel::onBatchUpdateFinished);
    connect(session, &ModelContext::highlightSaved, this, &MotifModel::reloadHighlightsNumbers);
    connect(session, &ModelContext::highlightDeleted, this, &MotifModel::reloadHighlightsNumbers);
    connect(session, &ModelContext::batchHighlightSaved, this, &MotifModel::reloadHighlightsNumbers);
    connect(session, &ModelContext::batchHighlightDeleted, this,
            &MotifModel::reloadHighlightsNumbers);
    connect(session, &ModelContext::motifUpdated, this, &MotifModel::reloadHighlightsNumbers);

    // The loop cache trusts this revision. A change of parents that emitted none of the signals
    // below would leave old loop ids in use.
    const auto changed = [this] {
        ++m_motifsRevision;
        emit motifsRevisionChanged();
    };
    connect(this, &QAbstractItemModel::dataChanged, this, changed);
    connect(this, &QAbstractItemModel::rowsInserted, this, changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(this, &QAbstractItemModel::rowsMoved, this, changed);
    connect(this, &QAbstractItemModel::modelReset, this, changed);
    connect(this, &QAbstractItemModel::layoutChanged, this, changed);
}

int MotifModel::HIGHLIGHTS_COUNT_ROLE()
{
    static const int role = roleAfterFields(1);
    return role;
}

int MotifModel::SCALE_ROLE()
{
    static const int role = roleAfterFields(2);
    return role;
}

int MotifModel::HAS_CHILDREN_ROLE()
{
    static const int role = roleAfterFields(3);
    return role;
}

QVariant MotifModel::data(const QModelIndex &index, int role) const
{
    // Held for the whole read, so the row checked against the size is still there when it is
    // copied.
    QMutexLocker locker(&m_lock);
    if (role >= static_cast<int>(MotifField::motifId)
        && role <= static_cast<int>(MotifField::visible))
        return IModelList::data(index, role);
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const Motif motif = m_rows.at(index.row());
    // Not cached: each read goes through the rows until it meets a child.
    if (role == HAS_CHILDREN_ROLE())
        return hasChildren(motif);
    // ownCount and not highlightsCount, which could run a pending query and emit changes in the
    // middle of a view's read.
    if (role == HIGHLIGHTS_COUNT_ROLE())
        return ownCount(motif.getId());
    if (role == SCALE_ROLE()) {
        // Spreads the counts from 0.7 for none to 1.5 for the largest. With a maximum of 8, a
        // count of 4 gives 4 / 8 * 0.8 + 0.7 = 1.1. The cast avoids whole-number division, and a
        // maximum of 0 or 1 leaves all motifs at 0.7.
        if (m_maximumCount > 1)
            return static_cast<double>(ownCount(motif.getId())) / m_maximumCount * 0.8 + 0.7;
        return 0.7;
    }
    return QVariant();
}

QHash<int, QByteArray> MotifModel::roleNames() const
{
    static const QHash<int, QByteArray> names = [] {
        QHash<int, QByteArray> all = Motif::roleNamesForModel();
        all.insert(HIGHLIGHTS_COUNT_ROLE(), QByteArrayLiteral("highlightsCount"));
        all.insert(SCALE_ROLE(), QByteArrayLiteral("scale"));
        all.insert(HAS_CHILDREN_ROLE(), QByteArrayLiteral("hasChildren"));
        return all;
    }();
    return names;
}

void MotifModel::setData(const QList<Motif> &items)
{
    // The rows go in first, since a counts reload that meets an empty model is dropped.
    IModelList::setData(items);
    reloadHighlightsNumbers();
}

// Despite being const, this can query the service and emit change signals when a reload is
// pending; otherwise it is a lookup. A motif without a counts row gives 0.
int MotifModel::highlightsCount(int motifId) const
{
    // A reload that a trigger asked for is due before anyone reads a count.
    const_cast<MotifModel *>(this)->runPendingCountsReload();
    const auto *row = m_counts.find(motifId);
    return row ? row->value().toInt() : 0;
}

int MotifModel::highlightsCountWithChildren(int motifId) const
{
    const_cast<MotifModel *>(this)->runPendingCountsReload();
    const auto *row = m_counts.find(motifId);
    return row ? row->subvalue().toInt() : 0;
}

bool MotifModel::hasChildren(const Motif &motif) const
{
    const int id = motif.getId();
    const QList<Motif> rows = rowsCopy();
    return std::any_of(rows.cbegin(), rows.cend(), [id](const Motif &row) {
        return row.getId() != id && row.parentMotifId() == id;
    });
}

bool MotifModel::hasGrandchildren(const Motif &motif) const
{
    const int id = motif.getId();
    const QList<Motif> rows = rowsCopy();
    for (const Motif &child : rows) {
        if (child.getId() == id || child.parentMotifId() != id)
            continue;
        const int childId = child.getId();
        // The child cannot match itself here, because its parent is known to be the motif asked
        // about. In a loop of two motifs, each counts as its own grandchild.
        if (std::any_of(rows.cbegin(), rows.cend(),
                        [childId](const Motif &row) { return row.parentMotifId() == childId; }))
            return true;
    }
    return false;
}

bool MotifModel::hasParent(const Motif &motif) const
{
    // A parent id that no row has counts as no parent; only a motif that was found has a positive
    // id.
    return findItemWithId(motif.parentMotifId()).getId() > 0;
}

bool MotifModel::hasGrandparent(const Motif &motif) const
{
    const Motif parent = findItemWithId(motif.parentMotifId());
    return findItemWithId(parent.parentMotifId()).getId() > 0;
}

int MotifModel::parentMotifIdAt(int row) const
{
    QMutexLocker locker(&m_lock);
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).parentMotifId() : 0;
}

// The caller must hold m_lock, as this reads the rows directly and returns a reference to the
// cache, which the next rebuild overwrites.
const QSet<int> &MotifModel::cycleIdsLocked() const
{
    if (m_cycleRevision == m_motifsRevision)
        return m_cycleIds;
    m_cycleRevision = m_motifsRevision;
    m_cycleIds.clear();
    QHash<int, int> parentOf;
    parentOf.reserve(m_rows.size());
    for (const Motif &row : m_rows)
        parentOf.insert(row.getId(), row.parentMotifId());
    // Only members of a loop are listed, not motifs that lead into one. If 1 and 2 are each
    // other's parent and 3 is under 1, then 1 and 2 come back to themselves, while 3 circles
    // between them and stops after three steps.
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        // Up the chain at most once round every motif: back at the start means a loop.
        int current = it.value();
        for (int steps = 0; steps < parentOf.size() && current > 0; ++steps) {
            if (current == it.key()) {
                m_cycleIds.insert(it.key());
                break;
            }
            const auto parent = parentOf.constFind(current);
            if (parent == parentOf.cend())
                break;
            current = parent.value();
        }
    }
    return m_cycleIds;
}

bool MotifModel::inParentCycleAt(int row) const
{
    QMutexLocker locker(&m_lock);
    return row >= 0 && row < m_rows.size() && cycleIdsLocked().contains(m_rows.at(row).getId());
}

bool MotifModel::inParentCycle(int motifId) const
{
    QMutexLocker locker(&m_lock);
    return cycleIdsLocked().contains(motifId);
}

QList<Motif> MotifModel::motifsForParent(int parentId) const
{
    QList<Motif> children;
    const QList<Motif> rows = rowsCopy();
    for (const Motif &row : rows) {
        if (row.parentMotifId() == parentId)
            children.append(row);
    }
    return children;
}

QList<Motif> MotifModel::motifsForParent(const Motif &parent) const
{
    return motifsForParent(parent.getId());
}

// Keeps the hierarchy within three levels. With 1 above 2 above 3, a childless motif may go under
// 1 or 2 but not under 3, and a motif with children only under 1.
bool MotifModel::canReparent(int motifId, int newParentId) const
{
    if (motifId == newParentId)
        return false;
    const Motif motif = findItemWithId(motifId);
    const Motif newParent = findItemWithId(newParentId);
    if (motif.getId() < 1 || newParent.getId() < 1)
        return false;
    // Such a motif already fills three levels, so no parent fits above it.
    if (hasGrandchildren(motif))
        return false;
    // The children come along and need the third level, so the new parent must be at the top. This
    // also refuses a motif's own child as its parent, since that child has one.
    if (hasChildren(motif))
        return !hasParent(newParent);
    // A motif under a third-level one would sit on a fourth level, which no view shows.
    return !hasGrandparent(newParent);
}

namespace {

// Whether a motif under the parent is visible, at any depth; a chain that loops ends once it is
// longer than the rows.
bool anyVisibleDescendant(const QList<Motif> &rows, int parentId, int depth = 0)
{
    if (depth > rows.size())
        return false;
    for (const Motif &row : rows) {
        // The motif's own flag is tested before its descendants, so a visible child ends the
        // search without going deeper.
        if (row.parentMotifId() == parentId && row.getId() != parentId
            && (row.visible() || anyVisibleDescendant(rows, row.getId(), depth + 1)))
            return true;
    }
    return false;
}

} // namespace

bool MotifModel::anyVisibleChildren(int parentId) const
{
    return anyVisibleDescendant(rowsCopy(), parentId);
}

// Counts the motif itself, its shown children and the visible grandchildren under those. With a
// visible childless child, a hidden child that has one visible child, and a hidden childless one,
// the result is 1 + 2 + 1 = 4.
int MotifModel::treeRows(int motifId) const
{
    const QList<Motif> rows = rowsCopy();
    QVarLengthArray<int, 16> shownChildren;
    for (const Motif &child : rows) {
        const int childId = child.getId();
        // A hidden child still takes a row when something below it is visible. Members of a parent
        // loop are left out.
        if (child.parentMotifId() == motifId && childId != motifId && !inParentCycle(childId)
            && (child.visible() || anyVisibleDescendant(rows, childId)))
            shownChildren.append(childId);
    }
    int shown = 1 + shownChildren.size();
    if (shownChildren.isEmpty())
        return shown;
    for (const Motif &grandchild : rows) {
        const int parentId = grandchild.parentMotifId();
        // Only the grandchild's own flag matters: the count ends at this level, so nothing deeper
        // can bring a hidden one in.
        if (grandchild.visible() && parentId != grandchild.getId()
            && std::find(shownChildren.cbegin(), shownChildren.cend(), parentId)
                   != shownChildren.cend())
            ++shown;
    }
    return shown;
}

void MotifModel::filterMotifsByName(const QString &text)
{
    QMutexLocker locker(&m_lock);
    // Only the search flag changes, so the group filter's choice survives a search; an empty text
    // matches every motif.
    for (Motif &motif : m_rows)
        motif.setVisibleInSearch(text.isEmpty()
                                 || motif.title().contains(text, Qt::CaseInsensitive));
    // An empty role list tells views that any role may have changed.
    emitAllRowsChanged({});
}

void MotifModel::setMotifVisibleInGroup(int motifId, bool visible)
{
    QMutexLocker locker(&m_lock);
    const int row = findIndexOfItemWithId(motifId);
    if (row < 0)
        return;
    m_rows[row].setVisibleInGroup(visible);
    // All rows are announced, because a motif's visibility also decides whether the motifs above
    // it are shown.
    emitAllRowsChanged({});
}

void MotifModel::applyGroupFilter(bool apply)
{
    qDebug() << "qpplyingfilter";
    qDebug() << m_groupFilterOn << apply;
    // Applying the same state again must do nothing, or it would wipe the flags that
    // setMotifVisibleInGroup has set since.
    if (apply == m_groupFilterOn)
        return;
    QMutexLocker locker(&m_lock);
    // Switching the filter on hides every motif, so a group's members have to be made visible
    // after this call, not before; switching it off shows all.
    for (Motif &motif : m_rows)
        motif.setVisibleInGroup(!apply);
    m_groupFilterOn = apply;
    emitAllRowsChanged({});
}

bool MotifModel::canUseHighlights() const
{
    return ModelContext::current()->operationManager()->canUseAllHighlights();
}

void MotifModel::reloadHighlightsNumbers()
{
    // A burst of triggers costs one query: the first sets the flag, the others stop here.
    if (m_countsReloadPending)
        return;
    m_countsReloadPending = true;
    // Queued, so the query waits for the event loop. If someone reads a count earlier, the reload
    // runs then and the queued call finds nothing to do. Qt drops the call if the model is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { runPendingCountsReload(); }, Qt::QueuedConnection);
}

void MotifModel::runPendingCountsReload()
{
    if (!m_countsReloadPending)
        return;
    // Cleared before the query, so a trigger during it books another reload, and a listener that
    // reads a count does not start the query again.
    m_countsReloadPending = false;
    QMutexLocker locker(&m_lock);
    // The request is dropped here, not postponed; the slots for finished batches ask for a new
    // one.
    if (m_rows.isEmpty() || !canUseHighlights())
        return;
    m_counts.queryAll(m_dataHelper);
}

void MotifModel::onBatchUpdateFinished()
{
    reloadHighlightsNumbers();
    QMutexLocker locker(&m_lock);
    // A batch can change many parent links, so has-children is announced for every row.
    emitAllRowsChanged({HAS_CHILDREN_ROLE()});
}

void MotifModel::onModelChanged()
{
    reloadHighlightsNumbers();
}

void MotifModel::onModelUpdated(int row, const Motif &motif, QVector<int> roles)
{
    Q_UNUSED(row)
    if (roles.contains(static_cast<int>(MotifField::color)))
        emit motifColorChanged(motif);
    // Both the old and the new parent may have gained or lost their only child. The old one is not
    // known here, so all rows are announced.
    if (roles.contains(static_cast<int>(MotifField::parentMotifId)))
        emitAllRowsChanged({HAS_CHILDREN_ROLE()});
}

// The new row may be its parent's first child, as a removed one may have been the last, so the
// parent's row is announced in each case.
void MotifModel::onModelAdded(int row, const Motif &motif)
{
    Q_UNUSED(row)
    emitParentHasChildrenChanged(motif);
}

void MotifModel::onModelDeleted(int row, const Motif &motif)
{
    Q_UNUSED(row)
    emitParentHasChildrenChanged(motif);
}

void MotifModel::onModelRemoved(int row, const Motif &motif)
{
    Q_UNUSED(row)
    emitParentHasChildrenChanged(motif);
}

void MotifModel::onModelListUpdated(KeyVariantValueModelList<int> *list)
{
    Q_UNUSED(list)
    QMutexLocker locker(&m_lock);
    if (m_rows.isEmpty())
        return;
    int maximum = 0;
    // Only motifs that have a row count towards the maximum, so a leftover key in the answer does
    // not shrink the others' scale.
    for (const Motif &motif : qAsConst(m_rows))
        maximum = std::max(maximum, ownCount(motif.getId()));
    // Set before the signals, because views that react to them read the scale, which divides by
    // it.
    m_maximumCount = maximum;
    emit highlightsChanged();
    emitAllRowsChanged({HIGHLIGHTS_COUNT_ROLE(), SCALE_ROLE()});
}

void MotifModel::onHighlightsChanged()
{
    reloadHighlightsNumbers();
}

void MotifModel::onEditAnswerEnd(int sourceId, int questionId)
{
    Q_UNUSED(sourceId)
    Q_UNUSED(questionId)
    reloadHighlightsNumbers();
}

// Reads the counts as last installed and never starts a reload, so it can be used while one is
// being delivered.
int MotifModel::ownCount(int motifId) const
{
    const auto *row = m_counts.find(motifId);
    return row ? row->value().toInt() : 0;
}

void MotifModel::emitParentHasChildrenChanged(const Motif &child)
{
    if (child.parentMotifId() <= 0)
        return;
    QMutexLocker locker(&m_lock);
    // Looked up under the lock, so the row number still fits when the signal goes out. A parent
    // that has no row is passed over.
    const int parentRow = findIndexOfItemWithId(child.parentMotifId());
    if (parentRow >= 0)
        emit dataChanged(index(parentRow), index(parentRow), {HAS_CHILDREN_ROLE()});
}

void MotifModel::emitAllRowsChanged(const QVector<int> &roles)
{
    // An empty model has no first or last row to form a range from.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(m_rows.size() - 1), roles);
}
