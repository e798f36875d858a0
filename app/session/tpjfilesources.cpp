// The session's sources, codings, memos and motifs: the reads that ask the service, the reads
// of the source and motif models, and the changes. The push handlers stay in tpjfile.cpp.

#include "tpjfile.h"

#include "dataaccess.h"
#include "highlightquery.h"
#include "idmanager.h"
#include "memoquery.h"
#include "motif.h"
#include "motifquery.h"
#include "sourcequery.h"
#include "tessaroqml.h"

#include <QJsonValue>

#include <algorithm>

namespace {

// The property map of every entity, wrapped for QML.
template<typename T>
QVariantList propertyMaps(const QList<T> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const T &item : items)
        list.append(item.propertyMap());
    return list;
}

// The codings as property maps, sorted by motif id (codings of one motif in no set order).
QVariantList sortedByMotif(QList<Highlight> highlights)
{
    // The comparison looks at nothing but the motif id, and std::sort is not stable, so callers
    // can rely on codings of one motif standing together but not on their order among themselves.
    // The list came in by value, so sorting it leaves the caller's list as it was.
    std::sort(highlights.begin(), highlights.end(),
              [](const Highlight &a, const Highlight &b) { return a.motifId() < b.motifId(); });
    return propertyMaps(highlights);
}

// The motifs of the list not named in excludeIds (ids compared as QVariants), as Motif values.
QVariantList motifValues(const QList<Motif> &motifs, const QVariantList &excludeIds,
                         bool topLevelOnly)
{
    QVariantList list;
    for (const Motif &motif : motifs) {
        // Both 0 and -1 mean "no parent", so the test is for ids from 1 up: a motif with parent 0
        // or -1 stays in the list, one with parent 5 is left out.
        if (topLevelOnly && motif.parentMotifId() >= 1)
            continue;
        // Numeric QVariants compare by value, so an id that QML hands over as the double 7.0 still
        // excludes motif 7.
        if (excludeIds.contains(QVariant(motif.motifId())))
            continue;
        list.append(QVariant::fromValue(motif));
    }
    return list;
}

} // namespace

// Sources and codings

QVariantList TPJFile::sourceIds() const
{
    return m_dataHelper.getIds(SourceQuery::findIds(), Source::getTypeIdentifier(),
                               QStringLiteral("id"));
}

QVariantList TPJFile::sources() const
{
    return propertyMaps(m_dataHelper.findAll<Source>());
}

// The result is a reference, so the fallback has to outlive the call: with no model or with id -1
// it is the shared INVALID_INSTANCE rather than a temporary. Callers check the validity of what
// they get instead of a null.
const Source &TPJFile::sourceRef(int id) const
{
    if (!m_sourceModel || id == -1)
        return SourceModel::INVALID_INSTANCE;
    return m_sourceModel->itemRefWithId(id);
}

// Gives a null QUuid when there is no source model or the id is -1, so the caller has to test for
// it before using the result as a key.
QUuid TPJFile::ensureSourceExportGuid(int sourceId)
{
    if (!m_sourceModel || sourceId == -1)
        return QUuid();
    return m_sourceModel->ensureExportGuid(sourceId);
}

QVariantList TPJFile::highlightIds() const
{
    return m_dataHelper.getIds(HighlightQuery::findIds(), Highlight::getTypeIdentifier(),
                               QStringLiteral("id"));
}

QVariantList TPJFile::highlights() const
{
    if (!isOpened())
        return {};
    return sortedByMotif(m_dataHelper.findAll<Highlight>());
}

// Same order as the overload for the whole project: grouped by motif id, not by position in the
// text.
QVariantList TPJFile::highlights(int sourceId) const
{
    if (!isOpened())
        return {};
    return sortedByMotif(m_dataHelper.queryList<Highlight>(HighlightQuery::findBySource(sourceId)));
}

// Gives Highlight values for use in C++, in the order queryList delivers them; the sorting by
// motif applies only to the overloads that go through sortedByMotif.
QList<Highlight> TPJFile::highlights(int sourceId, int questionId) const
{
    if (!isOpened())
        return {};
    return m_dataHelper.queryList<Highlight>(
        HighlightQuery::findBySourceAndQuestion(sourceId, questionId));
}

// The service picks the codings from offset and length, and nothing is filtered or sorted
// afterwards, so the rows keep the order of the answer.
QVariantList TPJFile::highlights(int sourceId, int questionId, int offset, int length) const
{
    if (!isOpened())
        return {};
    return propertyMaps(m_dataHelper.queryList<Highlight>(
        HighlightQuery::findBySourceAndQuestionWithOffset(sourceId, questionId, offset, length)));
}

Highlight TPJFile::highlight(int highlightId) const
{
    // The id -1 stands for "no coding" and is answered with a default Highlight without asking the
    // service.
    if (highlightId == -1)
        return Highlight();
    return m_dataHelper.findById<Highlight>(highlightId);
}

QVariantList TPJFile::highlightIdsByMotifId(const QVariant &motifId) const
{
    // toInt() gives 0 for a variant that holds no number, so such an argument asks for the codings
    // of motif 0 instead of failing. The other lookups here that take a QVariant id behave the
    // same way.
    return m_dataHelper.getIds(HighlightQuery::findIdsByMotifId(motifId.toInt()),
                               Highlight::getTypeIdentifier(), QStringLiteral("id"));
}

QVariantList TPJFile::highlightIdsByQuestionId(const QVariant &questionId) const
{
    return m_dataHelper.getIds(HighlightQuery::findIdsByQuestionId(questionId.toInt()),
                               Highlight::getTypeIdentifier(), QStringLiteral("id"));
}

QVariantList TPJFile::highlightIdsByQuestionAndSourceId(const QVariant &questionId,
                                                        const QVariant &sourceId) const
{
    return m_dataHelper.getIds(HighlightQuery::findIdsByQuestionAndSourceId(questionId.toInt(),
                                                                            sourceId.toInt()),
                               Highlight::getTypeIdentifier(), QStringLiteral("id"));
}

QVariantList TPJFile::highlightIdsByMotifIdAndSourceId(const QVariant &motifId,
                                                       const QVariant &sourceId) const
{
    return m_dataHelper.getIds(HighlightQuery::findIdsByMotifAndSourceId(motifId.toInt(),
                                                                         sourceId.toInt()),
                               Highlight::getTypeIdentifier(), QStringLiteral("id"));
}

int TPJFile::highlightsCount(int sourceId) const
{
    if (!isOpened())
        return 0;
    // Counts by fetching the ids of the source's codings and taking the length of the list, so the
    // cost grows with the number of codings.
    return m_dataHelper
        .getIds(HighlightQuery::findIdsBySourceId(sourceId), Highlight::getTypeIdentifier(),
                QStringLiteral("id"))
        .size();
}

int TPJFile::highlightsCountForMotif(int motifId) const
{
    // Read from the motif model without a request, and 0 when there is no model.
    // totalHighlightsCountByMotifId gets its number from the service instead.
    return m_motifModel ? m_motifModel->highlightsCount(motifId) : 0;
}

int TPJFile::highlightsCountForMotifWithChildren(int motifId) const
{
    return m_motifModel ? m_motifModel->highlightsCountWithChildren(motifId) : 0;
}

QStringList TPJFile::highlightsAuthors() const
{
    return m_dataHelper.getAuthors(Highlight::getTypeIdentifier());
}

int TPJFile::totalHighlightsCount() const
{
    return highlightIds().size();
}

int TPJFile::totalHighlightsCountByMotifId(const QVariant &motifId) const
{
    return highlightIdsByMotifId(motifId).size();
}

int TPJFile::totalHighlightsCountByMotifIdAndSourceId(const QVariant &motifId,
                                                      const QVariant &sourceId) const
{
    return highlightIdsByMotifIdAndSourceId(motifId, sourceId).size();
}

int TPJFile::saveHighlight(const Highlight &data)
{
    m_dataHelper.saveAsync(data);
    // The save is sent without waiting, so no id is known yet: -1 is returned whatever becomes of
    // the save and must not be taken for the id of the coding. saveSource and saveMemo follow the
    // same rule.
    return -1;
}

int TPJFile::saveSource(const Source &source)
{
    m_dataHelper.saveAsync(source);
    return -1;
}

bool TPJFile::deleteHighlight(const Highlight &highlight)
{
    // An invalid coding is refused before anything is sent; for a valid one the result is the one
    // removeAsync gives.
    if (!highlight.isValid())
        return false;
    return m_dataHelper.removeAsync(highlight);
}

bool TPJFile::deleteSource(int id)
{
    // An unknown id would only send the removal of the invalid source: nothing is sent.
    const Source found = source(id);
    if (found.isValid())
        m_dataHelper.removeAsync(found);
    // True for an unknown id as well, so the result does not tell whether a removal was sent.
    return true;
}

bool TPJFile::batchSaveHighlights(const QList<Highlight> &highlights)
{
    return m_dataHelper.batchSaveAsync(highlights);
}

bool TPJFile::batchDeleteHighlights(const QList<Highlight> &highlights)
{
    return m_dataHelper.batchRemoveAsync(highlights);
}

// Memos

Memo TPJFile::memo(int memoId) const
{
    if (!isOpened())
        return Memo();
    return m_dataHelper.findById<Memo>(memoId);
}

QVariantList TPJFile::memos(int sourceId) const
{
    if (!isOpened())
        return {};
    return propertyMaps(m_dataHelper.queryList<Memo>(MemoQuery::findBySource(sourceId)));
}

QList<Memo> TPJFile::memos(int sourceId, int questionId) const
{
    if (!isOpened())
        return {};
    return m_dataHelper.queryList<Memo>(MemoQuery::findBySourceAndQuestion(sourceId, questionId));
}

int TPJFile::saveMemo(const Memo &data)
{
    m_dataHelper.saveAsync(data);
    return -1;
}

bool TPJFile::deleteMemo(const Memo &memo)
{
    if (!memo.isValid())
        return false;
    m_dataHelper.removeAsync(memo);
    // True means that the removal was handed over, not that the service has carried it out; the
    // result of removeAsync is not looked at.
    return true;
}

bool TPJFile::batchSaveMemos(const QList<Memo> &memos)
{
    return m_dataHelper.batchSaveAsync(memos);
}

bool TPJFile::batchDeleteMemos(const QList<Memo> &memos)
{
    return m_dataHelper.batchRemoveAsync(memos);
}

// Motifs

QVariantList TPJFile::motifIds() const
{
    return m_dataHelper.getIds(MotifQuery::findIds(), Motif::getTypeIdentifier(),
                               QStringLiteral("id"));
}

QVariantList TPJFile::motifIds(int parentMotifId) const
{
    return m_dataHelper.getIds(MotifQuery::findIdsByParentId(parentMotifId),
                               Motif::getTypeIdentifier(), QStringLiteral("id"));
}

QVariantList TPJFile::motifIdsForMotifsWithChildren() const
{
    QVariantList parents;
    // Reads the parentMotifId field of the rows instead of their id, so a motif with several
    // children can turn up several times and top-level motifs contribute 0 or -1.
    const QVariantList values = m_dataHelper.getIds(MotifQuery::findIdsOfParents(),
                                                    Motif::getTypeIdentifier(),
                                                    QStringLiteral("parentMotifId"));
    for (const QVariant &value : values) {
        // Drops the "no parent" values and repeats, keeping the order of first appearance: 0, 3,
        // 3, -1, 5 becomes 3, 5.
        if (value == QVariant(0) || value == QVariant(-1) || parents.contains(value))
            continue;
        parents.append(value);
    }
    return parents;
}

QVariantList TPJFile::motifIds(const QVariant &parentMotifId) const
{
    // The conversion to int selects the overload that asks the service; passing the QVariant on
    // would call this method again without end.
    return motifIds(parentMotifId.toInt());
}

QVariantList TPJFile::motifIds(const QVariant &parentMotifId, const QVariantList &manualSortOrder,
                               int orderBy, int order) const
{
    if (!isOpened())
        return {};
    if (orderBy == TessaroQML::MotifOrderByNumberOfHighlights) {
        const int parentId = parentMotifId.toInt();
        QList<QPair<int, int>> counted;
        // Without a motif model this list is empty, so the loop body, which uses m_motifModel
        // unchecked, is not entered.
        for (const Motif &child : allMotifsOfModel()) {
            if (child.parentMotifId() == parentId)
                counted.append({m_motifModel->highlightsCount(child.motifId()), child.motifId()});
        }
        // The pairs hold the count first and the id second. With 2 codings for motif 7, 5 for
        // motif 4 and none for motif 9, order 0 gives 9, 7, 4 and any other value gives 4, 7, 9.
        // Motifs with equal counts come in no set order.
        std::sort(counted.begin(), counted.end(),
                  [order](const QPair<int, int> &a, const QPair<int, int> &b) {
                      return order == 0 ? a.first < b.first : a.first > b.first;
                  });
        QVariantList ids;
        for (const auto &entry : qAsConst(counted))
            ids.append(entry.second);
        return ids;
    }
    // Any other ordering, and a manual one without a stored order, gives an empty list. Callers
    // must not read that as "no children".
    if (orderBy != TessaroQML::MotifOrderManual || manualSortOrder.isEmpty())
        return {};
    QVariantList children = motifIds(parentMotifId.toInt());
    QVariantList ordered;
    for (const QVariant &wanted : manualSortOrder) {
        const int index = children.indexOf(wanted);
        // Taking the id out of children puts each child into the result once, even if the manual
        // order names it twice; ids that are no longer children of this parent are skipped.
        if (index >= 0)
            ordered.append(children.takeAt(index));
    }
    // Children the manual order does not mention follow at the end in the service's order, so none
    // is lost: children 1, 2, 3, 4 with the order 3, 9, 1 give 3, 1, 2, 4.
    return ordered + children;
}

QList<Motif> TPJFile::motifsForParent(const Motif &parentMotif) const
{
    return m_motifModel ? m_motifModel->motifsForParent(parentMotif) : QList<Motif>();
}

bool TPJFile::motifHasChildren(const QVariant &parentMotifId) const
{
    if (!isOpened())
        return false;
    return m_dataHelper.getCount(QStringLiteral("{motifHasChildren(parentMotifId: %1)}")
                                     .arg(parentMotifId.toInt()),
                                 QStringLiteral("motifHasChildren"))
           > 0;
}

QVariantList TPJFile::motifIdsForMotifsWithOverlaps() const
{
    QVariantList ids;
    const QJsonValue value = m_dataHelper.rawQuery(QStringLiteral("{motifIdsForMotifsWithOverlap}"),
                                                   QStringLiteral("motifIdsForMotifsWithOverlap"));
    // toArray() of anything but an array is empty, so an answer without a list gives no ids rather
    // than an error.
    for (const QJsonValue &element : value.toArray())
        ids.append(element.toVariant());
    return ids;
}

QVariantList TPJFile::motifs() const
{
    return propertyMaps(m_dataHelper.findAll<Motif>());
}

QList<Motif> TPJFile::allMotifs() const
{
    return m_dataHelper.findAll<Motif>();
}

QVariantList TPJFile::motifs(const QVariantList &excludeIds) const
{
    // Works on the motifs the model holds, without a request; the overload without arguments and
    // allMotifs fetch the list from the service.
    return motifValues(allMotifsOfModel(), excludeIds, false);
}

QVariantList TPJFile::motifsWithoutParent(const QVariantList &excludeIds) const
{
    return motifValues(allMotifsOfModel(), excludeIds, true);
}

bool TPJFile::anyVisibleChildren(const QVariant &parentMotifId) const
{
    return m_motifModel && m_motifModel->anyVisibleChildren(motif(parentMotifId.toInt()).getId());
}

Motif TPJFile::motif(int motifId) const
{
    return m_motifModel ? m_motifModel->findItemWithId(motifId) : MotifModel::INVALID_INSTANCE;
}

QStringList TPJFile::motifsAuthors() const
{
    return m_dataHelper.getAuthors(Motif::getTypeIdentifier());
}

void TPJFile::filterMotifsByName(const QString &name)
{
    if (m_motifModel)
        m_motifModel->filterMotifsByName(name);
}

QVariantList TPJFile::hierarchyModelForMotif(const QVariant &motifId) const
{
    if (!isOpened())
        return {};
    // One list of every motif's id and parent stands for one children query per node; the
    // service orders both by id, so the children come in the same order.
    const QJsonArray rows = m_dataHelper
                                .rawQuery(MotifQuery::findIdsAndParents(),
                                          Motif::getTypeIdentifier() + QStringLiteral("QueryList"))
                                .toArray();
    const QString idKey = Motif::getFieldName(MotifField::motifId);
    const QString parentKey = Motif::getFieldName(MotifField::parentMotifId);
    const auto childrenOf = [&rows, &idKey, &parentKey](int parentId) {
        QVariantList children;
        for (const QJsonValue &row : rows) {
            const QJsonObject object = row.toObject();
            // A missing or null parent reads as 0, so such rows count as children of 0. Each call
            // walks all rows, once for the root and once per child.
            if (object.value(parentKey).toInt() == parentId)
                children.append(object.value(idKey).toVariant());
        }
        return children;
    };
    const auto entry = [](const QVariant &id, int level) {
        return QVariantMap{{QStringLiteral("motifId"), id}, {QStringLiteral("level"), level}};
    };
    // The root comes first with the id as passed in, even when no row matches it or the answer was
    // empty. Children follow depth first, and the list ends at level 2: if 1 has the children 2
    // and 5, and 2 has the child 3, the motifs come as 1, 2, 3, 5 with the levels 0, 1, 2, 1.
    QVariantList hierarchy{entry(motifId, 0)};
    for (const QVariant &child : childrenOf(motifId.toInt())) {
        hierarchy.append(entry(child, 1));
        for (const QVariant &grandchild : childrenOf(child.toInt()))
            hierarchy.append(entry(grandchild, 2));
    }
    return hierarchy;
}

QList<QPoint> TPJFile::motifPositionsOfMotifsWithoutParent() const
{
    QList<QPoint> positions;
    for (const Motif &motif : allMotifsOfModel()) {
        const QPoint position(motif.x(), motif.y());
        // Motifs lying on the same point add it once, so the number of positions can be smaller
        // than the number of top-level motifs.
        if (motif.parentMotifId() <= 0 && !positions.contains(position))
            positions.append(position);
    }
    return positions;
}

void TPJFile::saveMotif(const Motif &motif)
{
    // The model changes and the signals go out only after save() reports success. On failure
    // nothing is emitted here, and the void result tells the caller nothing.
    if (m_dataHelper.save(motif))
        applySavedMotif(motif);
}

bool TPJFile::deleteMotif(const Motif &motif)
{
    // Sends the removal and leaves m_motifModel as it is, so the motif can still be read from the
    // model after this returns.
    m_dataHelper.removeAsync(motif);
    return true;
}

void TPJFile::applySavedMotif(const Motif &motif)
{
    if (!m_motifModel)
        return;
    // Has to be determined before addOrUpdateModel, since afterwards the motif would be found in
    // either case and no motif would count as new.
    const bool known = m_motifModel->findIndexOfItemWithId(motif.motifId()) >= 0;
    m_motifModel->addOrUpdateModel(motif);
    // A motif is announced as new when the model did not hold it and its id is the highest one
    // IdManager knows. With a highest id of 12, an unknown motif 12 emits newMotifAdded and then
    // motifUpdated, while an unknown motif 8 emits just motifUpdated.
    if (!known && motif.motifId() == IdManager::instance()->maxMotifId())
        emit newMotifAdded(motif.motifId());
    emit motifUpdated(motif.motifId());
}

QList<Motif> TPJFile::allMotifsOfModel() const
{
    return m_motifModel ? m_motifModel->items() : QList<Motif>();
}
