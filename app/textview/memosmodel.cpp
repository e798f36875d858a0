/*
 * Keeps the memos of one answer in step with the session and gives each its heights beside the
 * text. A new list is installed by comparing row counts only, so views see rows come or go at the
 * end and the rest as changed. In read-only mode a saved or deleted memo fetches the list again,
 * while a row removed from the model only needs a new layout.
 */
#include "memosmodel.h"

MemosModel::MemosModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent)
    : AnswerRangesModel(textEdit, dataHelper, parent)
{
    connect(this, &MemosModel::dataFetched, this, &MemosModel::applyRows);
    TPJFile *session = TPJFile::instance();
    connect(session, &TPJFile::memoSaved, this, &MemosModel::onMemoSaved);
    connect(session, &TPJFile::memoDeleted, this, &MemosModel::onMemoDeleted);
    connect(session, &TPJFile::batchMemoSaved, this, &MemosModel::onBatchChanged);
    connect(session, &TPJFile::batchMemoDeleted, this, &MemosModel::onBatchChanged);
}

MemosModel::~MemosModel() = default;

void MemosModel::installRows(QList<Memo> &list)
{
    const int oldCount = rowCount();
    const int newCount = list.size();
    QMutexLocker locker(&m_lock);
    // The first rows come in as a reset. When the old and the new list are both empty, no branch
    // applies and nothing is announced.
    if (oldCount == 0 && newCount > 0) {
        beginResetModel();
        m_rows = list;
        endResetModel();
        updatePositions(true);
    } else if (oldCount > 0 && oldCount == newCount) {
        m_rows = list;
        updatePositions(true);
        emit dataChanged(index(0), index(newCount - 1));
    } else if (oldCount < newCount) {
        // Growing from 3 to 5 announces rows 3 and 4 as new. The new memos may stand anywhere in
        // the list, so rows 0 to 2 are announced as changed below.
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        m_rows = list;
        endInsertRows();
        updatePositions(true);
        emit dataChanged(index(0), index(oldCount - 1));
    } else if (oldCount > newCount) {
        // Shrinking from 5 to 3 announces rows 3 and 4 as removed, whichever memos really went;
        // rows 0 to 2 are then read again.
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        m_rows = list;
        endRemoveRows();
        updatePositions(true);
        if (newCount > 0)
            emit dataChanged(index(0), index(newCount - 1));
    }
}

void MemosModel::updatePositions(bool notifyChanges)
{
    if (!canLayOut())
        return;
    const LineTops lines(m_textEdit.data());
    // Taken from the text item at each layout; this model keeps no line height of its own.
    const double lineHeight = m_textEdit->lineHeight();
    QMutexLocker locker(&m_lock);
    for (Memo &memo : m_rows)
        placeBeside(memo, lines, lineHeight);
    if (notifyChanges && !m_rows.isEmpty())
        emit dataChanged(index(0), index(m_rows.size() - 1),
                         {static_cast<int>(MemoField::y1), static_cast<int>(MemoField::y2)});
}

void MemosModel::onMemoSaved(Memo memo)
{
    if (!m_readOnly || !canUseRows() || memo.sourceId() != m_sourceId
        || memo.questionId() != m_questionId)
        return;
    // Worked out before the fetch replaces the rows, with the memo treated as if it were appended
    // after the last one.
    const QPair<int, int> affected = getAffectedRange(rowCount(), memo);
    fetchData();
    updatePositions(true);
    emit memoAdded(memo, affected);
}

void MemosModel::onMemoDeleted(Memo memo)
{
    Q_UNUSED(memo)
    if (!m_readOnly)
        return;
    // The whole list is fetched again, so it does not matter which memo was deleted.
    fetchData();
    updatePositions(true);
}

void MemosModel::onModelRemoved(int row, const Memo &item)
{
    if (!m_readOnly || !canUseRows())
        return;
    const QPair<int, int> affected = getAffectedRange(row, item);
    updatePositions(true);
    emit memoRemoved(item, affected);
}
