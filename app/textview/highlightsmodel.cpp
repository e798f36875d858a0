#include "highlightsmodel.h"

#include "batchoperationmanager.h"
#include "highlightquery.h"
#include "linetops.h"
#include "motifmodel.h"
#include "tessarotextedit.h"
#include "tpjfile.h"

#include <QFontMetricsF>
#include <QTimer>

#include <algorithm>

namespace {

// Set while any highlights model applies a list: signals emitted meanwhile must not start
// another.
bool applyingList = false;

} // namespace

HighlightsModel::HighlightsModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
    , m_textEdit(textEdit)
    , m_readOnly(textEdit ? textEdit->isReadOnly() : true)
{
    qRegisterMetaType<Highlight>();
    qRegisterMetaType<QList<Highlight>>();
    qRegisterMetaType<QPair<int, int>>();
    // Until the text item sets it, a line is as high as the item's font.
    if (textEdit)
        m_lineHeight = QFontMetricsF(textEdit->font()).height();
    m_positionTimer.setSingleShot(true);
    m_positionTimer.setInterval(50);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { updatePositions(true); });

    connect(this, &HighlightsModel::dataFetched, this, &HighlightsModel::doReloadData);
    TPJFile *session = TPJFile::instance();
    connect(session, &TPJFile::highlightSaved, this, &HighlightsModel::onHighlightSaved);
    connect(session, &TPJFile::highlightDeleted, this, &HighlightsModel::onHighlightDeleted);
    connect(session, &TPJFile::batchHighlightSaved, this, &HighlightsModel::onBatchHighlightChanged);
    connect(session, &TPJFile::batchHighlightDeleted, this,
            &HighlightsModel::onBatchHighlightChanged);
    if (MotifModel *motifs = session->getMotifModel())
        connect(motifs, &MotifModel::motifColorChanged, this, &HighlightsModel::motifColorChanged);
    if (textEdit) {
        connect(textEdit, &QQuickTextEdit::contentSizeChanged, this,
                &HighlightsModel::delayedUpdatePositions);
        connect(textEdit, &QQuickTextEdit::readOnlyChanged, this, &HighlightsModel::updateReadOnly);
    }
    if (BatchOperationManager *manager = session->operationManager()) {
        connect(manager, &BatchOperationManager::editAnswerFinished, this,
                &HighlightsModel::maybeReloadData);
        connect(manager, &BatchOperationManager::highlightsBatchUpdateFinished, this,
                &HighlightsModel::maybeReloadData);
        connect(manager, &BatchOperationManager::batchUpdateMotifsFinished, this,
                &HighlightsModel::delayedReload);
    }
}

HighlightsModel::~HighlightsModel()
{
    m_positionTimer.stop();
    TPJFile *session = TPJFile::instance();
    session->disconnect(this);
    if (MotifModel *motifs = session->getMotifModel())
        motifs->disconnect(this);
    if (BatchOperationManager *manager = session->operationManager())
        manager->disconnect(this);
    if (m_textEdit)
        m_textEdit->disconnect(this);
    disconnect(this);
}

void HighlightsModel::setQuestionId(int questionId)
{
    if (questionId == m_questionId)
        return;
    m_questionId = questionId;
    emit questionIdChanged();
    reload();
}

void HighlightsModel::setSourceId(int sourceId)
{
    if (sourceId == m_sourceId)
        return;
    m_sourceId = sourceId;
    emit sourceIdChanged();
    reload();
}

void HighlightsModel::setLineHeight(double lineHeight)
{
    if (qFuzzyCompare(lineHeight, m_lineHeight))
        return;
    m_lineHeight = lineHeight;
    updatePositions(true);
    emit lineHeightChanged();
}

void HighlightsModel::updateReadOnly(bool ro)
{
    m_readOnly = ro;
}

bool HighlightsModel::canUseHighlights() const
{
    const BatchOperationManager *manager = TPJFile::instance()->operationManager();
    return !manager || manager->canUseHighlights(m_sourceId, m_questionId);
}

void HighlightsModel::load(int sourceId, int questionId, int sourceOffset, int sourceLength)
{
    m_sourceId = sourceId;
    m_questionId = questionId;
    m_sourceOffset = sourceOffset;
    m_sourceLength = sourceLength;
    if (m_readOnly)
        fetchData();
}

void HighlightsModel::reload()
{
    if (!m_readOnly || !canUseHighlights())
        return;
    if (m_sourceId < 1 || m_questionId < 1) {
        clear();
        return;
    }
    fetchData();
}

void HighlightsModel::delayedReload()
{
    reload();
}

void HighlightsModel::fetchData()
{
    if (!canUseHighlights())
        return;
    const QSharedPointer<Reply<QList<Highlight>>> reply = m_dataHelper.queryListAsync<Highlight>(
        HighlightQuery::findBySourceAndQuestionWithOffset(m_sourceId, m_questionId, m_sourceOffset,
                                                          m_sourceLength));
    if (!reply)
        return;
    // The model keeps the reply until its answer has been handled; a newer load replaces it.
    m_pendingReply = reply;
    Reply<QList<Highlight>> *pending = reply.data();
    const int sourceId = m_sourceId;
    const int questionId = m_questionId;
    auto connection = QSharedPointer<QMetaObject::Connection>::create();
    *connection = connect(pending, &ReplyBase::finished, this,
                          [this, pending, connection, sourceId, questionId] {
                              disconnect(*connection);
                              QList<Highlight> list = pending->getFormattedReply();
                              if (!list.isEmpty())
                                  std::stable_sort(list.begin(), list.end());
                              // Released after the reply's own signal has returned.
                              QTimer::singleShot(0, this, [held = std::move(m_pendingReply)] {
                                  Q_UNUSED(held)
                              });
                              emit dataFetched(list, sourceId, questionId);
                          });
}

void HighlightsModel::setExternalHighlights(const QList<Highlight> &list, int sourceId,
                                            int questionId)
{
    if (m_readOnly)
        return;
    if (sourceId != m_sourceId) {
        m_sourceId = sourceId;
        emit sourceIdChanged();
        reload();
    }
    if (questionId != m_questionId) {
        m_questionId = questionId;
        emit questionIdChanged();
        reload();
    }
    doReloadData(list, sourceId, questionId);
}

void HighlightsModel::maybeReloadData(int sourceId, int questionId)
{
    if (sourceId == m_sourceId && questionId == m_questionId && canUseHighlights())
        reload();
}

void HighlightsModel::doReloadData(QList<Highlight> list, int sourceId, int questionId)
{
    if (applyingList || sourceId != m_sourceId || questionId != m_questionId)
        return;
    applyingList = true;
    if (!m_textEdit) {
        clear();
    } else {
        const int columns = layOut(list);
        setData(list);
        setColumns(columns);
    }
    applyingList = false;
    emit modelReady(sourceId, questionId, m_sourceOffset, m_sourceLength);
}

int HighlightsModel::layOut(QList<Highlight> &list, QVector<int> *changedRows) const
{
    if (!m_textEdit)
        return 1;
    const LineTops lines(m_textEdit.data());
    const int textLength = lines.textLength();
    // The last coding of each column.
    QVector<int> columnEnds;
    int laidOut = 0;
    for (int row = 0; row < list.size(); ++row) {
        Highlight &highlight = list[row];
        if (highlight.end() > textLength)
            break;
        const int y1 = int(lines.top(highlight.start()));
        const int y2 = int(lines.top(highlight.end()) + m_lineHeight);
        int column = 0;
        while (column < columnEnds.size() && columnEnds.at(column) > y1)
            ++column;
        if (column == columnEnds.size())
            columnEnds.append(y2);
        else
            columnEnds[column] = y2;
        if (changedRows
            && (highlight.y1() != y1 || highlight.y2() != y2 || highlight.column() != column))
            changedRows->append(row);
        highlight.setY1(y1);
        highlight.setY2(y2);
        highlight.setColumn(column);
        ++laidOut;
    }
    return laidOut == 0 ? 1 : columnEnds.size();
}

void HighlightsModel::setColumns(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    emit columnsChanged();
}

void HighlightsModel::notifyStripChanges(const QVector<int> &rows)
{
    static const QVector<int> roles{static_cast<int>(HighlightField::y1),
                                    static_cast<int>(HighlightField::y2),
                                    static_cast<int>(HighlightField::column)};
    for (int first = 0; first < rows.size();) {
        int last = first;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        emit dataChanged(index(rows.at(first)), index(rows.at(last)), roles);
        first = last + 1;
    }
}

void HighlightsModel::delayedUpdatePositions()
{
    m_positionTimer.start();
}

void HighlightsModel::updatePositions(bool notifyChanges)
{
    layOutRows(notifyChanges ? Notify::AllRows : Notify::None);
}

void HighlightsModel::layOutRows(Notify notify)
{
    if (!m_textEdit || !m_textEdit->isUsable() || !canUseHighlights())
        return;
    QVector<int> changed;
    {
        QMutexLocker locker(&m_lock);
        setColumns(layOut(m_rows, notify == Notify::ChangedRows ? &changed : nullptr));
    }
    if (notify == Notify::ChangedRows) {
        notifyStripChanges(changed);
    } else if (notify == Notify::AllRows && rowCount() > 0) {
        emit dataChanged(index(0), index(rowCount() - 1),
                         {static_cast<int>(HighlightField::y1), static_cast<int>(HighlightField::y2),
                          static_cast<int>(HighlightField::column)});
    }
}

QPair<int, int> HighlightsModel::getAffectedRange(int index, const Highlight &highlight) const
{
    QPair<int, int> range(highlight.start(), highlight.end());
    QMutexLocker locker(&m_lock);
    for (int row = index; row >= 0 && row < m_rows.size(); ++row) {
        if (!m_rows.at(row).extendRangeIfOverlapping(range, highlight))
            break;
    }
    for (int row = qMin(index, m_rows.size()) - 1; row >= 0; --row) {
        if (!m_rows.at(row).extendRangeIfOverlapping(range, highlight))
            break;
    }
    return range;
}

int HighlightsModel::insertInOrder(const Highlight &highlight)
{
    QMutexLocker locker(&m_lock);
    const int last = m_rows.size();
    int target = last;
    while (target > 0 && highlight < m_rows.at(target - 1))
        --target;
    beginInsertRows(QModelIndex(), last, last);
    m_rows.append(highlight);
    endInsertRows();
    if (target != last) {
        beginMoveRows(QModelIndex(), last, last, QModelIndex(), target);
        m_rows.move(last, target);
        endMoveRows();
    }
    return target;
}

void HighlightsModel::onHighlightSaved(Highlight pushed)
{
    if (!m_readOnly || !canUseHighlights() || pushed.sourceId() != m_sourceId
        || pushed.questionId() != m_questionId)
        return;
    const Highlight highlight(pushed, m_sourceOffset, m_sourceLength);
    if (!highlight.isValid())
        return;
    QPair<int, int> affected(highlight.start(), highlight.end());
    // A coding that is listed already (a changed coding, or the same push twice) leaves its old
    // place, whose painting changes too.
    const int oldRow = findIndexOfItemWithId(highlight.getId());
    if (oldRow >= 0) {
        const Highlight old = get(oldRow);
        const QPair<int, int> oldRange = getAffectedRange(oldRow, old);
        {
            QMutexLocker locker(&m_lock);
            beginRemoveRows(QModelIndex(), oldRow, oldRow);
            m_rows.removeAt(oldRow);
            endRemoveRows();
        }
        affected = oldRange;
    }
    int target = rowCount();
    while (target > 0 && highlight < get(target - 1))
        --target;
    const QPair<int, int> newRange = getAffectedRange(target, highlight);
    affected = oldRow >= 0 ? qMakePair(qMin(affected.first, newRange.first),
                                       qMax(affected.second, newRange.second))
                           : newRange;
    insertInOrder(highlight);
    // One coding moves only the strips after it: a notice for every row would make the bar
    // rebuild the bindings of thousands of strips.
    layOutRows(Notify::ChangedRows);
    emit highlightAdded(highlight, affected);
}

void HighlightsModel::onHighlightDeleted(Highlight highlight)
{
    if (m_readOnly && highlight.isValid())
        removeModel(highlight.getId());
}

void HighlightsModel::onModelDeleted(int row, const Highlight &item)
{
    onModelRemoved(row, item);
}

void HighlightsModel::onModelRemoved(int row, const Highlight &item)
{
    if (!m_readOnly || !canUseHighlights())
        return;
    const QPair<int, int> affected = getAffectedRange(row, item);
    layOutRows(Notify::ChangedRows);
    emit highlightRemoved(item, affected);
}

void HighlightsModel::onBatchHighlightChanged(QSet<int> sources, QSet<int> questions)
{
    if (sources.contains(m_sourceId) && questions.contains(m_questionId))
        reload();
}

void HighlightsModel::motifColorChanged(Motif motif)
{
    static const QVector<int> roles{static_cast<int>(HighlightField::color)};
    bool changed = false;
    QMutexLocker locker(&m_lock);
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        if (m_rows.at(row).motifId() != motif.motifId())
            continue;
        m_rows[row].setColor(motif.color());
        emit dataChanged(index(row), index(row), roles);
        changed = true;
    }
    if (changed)
        emit colorsChanged();
}

QVariant HighlightsModel::data(const QModelIndex &index, int role) const
{
    if (role == TitleRole) {
        if (!index.isValid() || index.row() >= rowCount())
            return QVariant();
        const int motifId
            = IModelList::data(index, static_cast<int>(HighlightField::motifId)).toInt();
        return TPJFile::instance()->motif(motifId).title();
    }
    if (role < static_cast<int>(IModel<int, HighlightField>::firstField())
        || role > static_cast<int>(IModel<int, HighlightField>::lastField()))
        return QVariant();
    return IModelList::data(index, role);
}

QHash<int, QByteArray> HighlightsModel::roleNames() const
{
    static const QHash<int, QByteArray> names = [] {
        QHash<int, QByteArray> result = IModel<int, HighlightField>::roleNamesForModel();
        result.insert(TitleRole, QByteArrayLiteral("title"));
        return result;
    }();
    return names;
}
