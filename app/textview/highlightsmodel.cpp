/*
 * Keeps the codings of one answer in order and works out where each one's strip stands beside the
 * text. Saved and deleted codings arrive as signals of the session's TPJFile; in read-only mode
 * one coding is put in or taken out, the rows are laid out again, and a signal then tells which
 * span of text to repaint. Layout sets y1, y2 and column together, and the column count and the
 * row notices follow from it. A pass over a fresh list comes before the list becomes the rows.
 */
#include "highlightsmodel.h"

#include "motifmodel.h"

#include <QFontMetricsF>

HighlightsModel::HighlightsModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent)
    : AnswerRangesModel(textEdit, dataHelper, parent)
{
    // Until the text item sets it, a line is as high as the item's font.
    if (textEdit)
        m_lineHeight = QFontMetricsF(textEdit->font()).height();
    connect(this, &HighlightsModel::dataFetched, this, &HighlightsModel::applyRows);
    TPJFile *session = TPJFile::instance();
    connect(session, &TPJFile::highlightSaved, this, &HighlightsModel::onHighlightSaved);
    connect(session, &TPJFile::highlightDeleted, this, &HighlightsModel::onHighlightDeleted);
    connect(session, &TPJFile::batchHighlightSaved, this, &HighlightsModel::onBatchChanged);
    connect(session, &TPJFile::batchHighlightDeleted, this, &HighlightsModel::onBatchChanged);
    if (MotifModel *motifs = session->getMotifModel())
        connect(motifs, &MotifModel::motifColorChanged, this, &HighlightsModel::motifColorChanged);
    if (BatchOperationManager *manager = session->operationManager()) {
        connect(manager, &BatchOperationManager::highlightsBatchUpdateFinished, this,
                &HighlightsModel::maybeReloadData);
        connect(manager, &BatchOperationManager::batchUpdateMotifsFinished, this,
                &HighlightsModel::reload);
    }
}

HighlightsModel::~HighlightsModel()
{
    // Cut here, while this object is still whole: QObject's own destructor would drop the
    // connection only after this class's part is gone, and a colour signal in between would reach
    // a dead slot.
    if (MotifModel *motifs = TPJFile::instance()->getMotifModel())
        motifs->disconnect(this);
}

void HighlightsModel::setLineHeight(double lineHeight)
{
    // A difference within rounding is no change, so setting the same height again does not lay out
    // every row.
    if (qFuzzyCompare(lineHeight, m_lineHeight))
        return;
    // Stored before the layout, which hands m_lineHeight to placeBeside for every coding.
    m_lineHeight = lineHeight;
    updatePositions(true);
    emit lineHeightChanged();
}

void HighlightsModel::installRows(QList<Highlight> &list)
{
    // Laid out first, so that the rows come in with their strips already set.
    const int columns = layOut(list);
    setData(list);
    setColumns(columns);
}

// Gives each strip the leftmost column that is free at its top, in one pass over the rows. It
// depends on the row order: a column remembers only the bottom of its last strip.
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
        // The rows from here on keep the strip values they had, and they do not count towards the
        // columns.
        if (highlight.end() > textLength)
            break;
        // Read before placeBeside overwrites them, for the comparison below.
        const int oldY1 = highlight.y1();
        const int oldY2 = highlight.y2();
        placeBeside(highlight, lines, m_lineHeight);
        const int y1 = highlight.y1();
        const int y2 = highlight.y2();
        int column = 0;
        // A strip may start exactly where another ends. Strips 0 to 40, 20 to 60 and 40 to 80 take
        // columns 0, 1 and 0: the second finds 40 > 20 and moves on, the third finds 40 > 40
        // false.
        while (column < columnEnds.size() && columnEnds.at(column) > y1)
            ++column;
        if (column == columnEnds.size())
            columnEnds.append(y2);
        else
            columnEnds[column] = y2;
        // The coding still holds its old column here, so this test must come before setColumn.
        if (changedRows && (oldY1 != y1 || oldY2 != y2 || highlight.column() != column))
            changedRows->append(row);
        highlight.setColumn(column);
        ++laidOut;
    }
    // With nothing laid out the bar still gets one column, never zero.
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
        // The rows must ascend, as layOut appends them. Rows 3, 4, 5 and 9 give two notices, 3 to
        // 5 and 9 to 9.
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        emit dataChanged(index(rows.at(first)), index(rows.at(last)), roles);
        first = last + 1;
    }
}

void HighlightsModel::updatePositions(bool notifyChanges)
{
    layOutRows(notifyChanges ? Notify::AllRows : Notify::None);
}

void HighlightsModel::layOutRows(Notify notify)
{
    if (!canLayOut())
        return;
    QVector<int> changed;
    {
        // The lock covers the change of the rows; their dataChanged notices go out after it is
        // released.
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

// Returns the row where the coding ends up. The views are told of an append and then of a move,
// and m_rows takes the same two steps, so both agree after each one.
int HighlightsModel::insertInOrder(const Highlight &highlight)
{
    QMutexLocker locker(&m_lock);
    const int last = m_rows.size();
    int target = last;
    // Searches from the end and stops at the first row that is not ordered after the new coding,
    // so a coding equal to a listed one goes behind it.
    while (target > 0 && highlight < m_rows.at(target - 1))
        --target;
    beginInsertRows(QModelIndex(), last, last);
    m_rows.append(highlight);
    endInsertRows();
    // Qt refuses a move of a row onto itself, so a coding that belongs at the end is left where it
    // was appended. With five rows and target 2, row 5 moves to 2 and the old rows 2 to 4 become 3
    // to 5.
    if (target != last) {
        beginMoveRows(QModelIndex(), last, last, QModelIndex(), target);
        m_rows.move(last, target);
        endMoveRows();
    }
    return target;
}

void HighlightsModel::onHighlightSaved(Highlight pushed)
{
    if (!m_readOnly || !canUseRows() || pushed.sourceId() != m_sourceId
        || pushed.questionId() != m_questionId)
        return;
    // The pushed coding is rebuilt with the offset and length of the source part shown here; one
    // that comes out invalid is not listed.
    const Highlight highlight(pushed, m_sourceOffset, m_sourceLength);
    if (!highlight.isValid())
        return;
    QPair<int, int> affected(highlight.start(), highlight.end());
    // A coding that is listed already (a changed coding, or the same push twice) leaves its old
    // place, whose painting changes too.
    const int oldRow = findIndexOfItemWithId(highlight.getId());
    if (oldRow >= 0) {
        const Highlight old = get(oldRow);
        // Asked for while the old coding is still in its row, since the row number means another
        // coding after the removal.
        const QPair<int, int> oldRange = getAffectedRange(oldRow, old);
        {
            QMutexLocker locker(&m_lock);
            beginRemoveRows(QModelIndex(), oldRow, oldRow);
            m_rows.removeAt(oldRow);
            endRemoveRows();
        }
        affected = oldRange;
    }
    // Counted after the removal, which may have shifted the rows. insertInOrder makes the same
    // comparison and so arrives at the same row.
    int target = rowCount();
    while (target > 0 && highlight < get(target - 1))
        --target;
    const QPair<int, int> newRange = getAffectedRange(target, highlight);
    // One span covers both places and the text between them: 10 to 20 and 40 to 55 become 10 to
    // 55.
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
    // Only the id of the pushed coding is used, so its positions need not match those of the
    // listed one.
    if (m_readOnly && highlight.isValid())
        removeModel(highlight.getId());
}

void HighlightsModel::onModelRemoved(int row, const Highlight &item)
{
    if (!m_readOnly || !canUseRows())
        return;
    const QPair<int, int> affected = getAffectedRange(row, item);
    // A removed strip can free a column, and later strips then move to the left.
    layOutRows(Notify::ChangedRows);
    emit highlightRemoved(item, affected);
}

void HighlightsModel::motifColorChanged(Motif motif)
{
    static const QVector<int> roles{static_cast<int>(HighlightField::color)};
    bool changed = false;
    QMutexLocker locker(&m_lock);
    // The notices name only the colour role, so the strips' places are not read again. However
    // many rows carry the motif, colorsChanged is emitted once, after the last of them.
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
    // The title is not a field of the coding: it is looked up in the session at each read, through
    // the row's motif id, so the rows hold no copy that could go stale.
    if (role == TitleRole) {
        if (!index.isValid() || index.row() >= rowCount())
            return QVariant();
        const int motifId
            = AnswerRangesModel::data(index, static_cast<int>(HighlightField::motifId)).toInt();
        return TPJFile::instance()->motif(motifId).title();
    }
    return AnswerRangesModel::data(index, role);
}

QHash<int, QByteArray> HighlightsModel::roleNames() const
{
    static const QHash<int, QByteArray> names = [] {
        QHash<int, QByteArray> result = IModel<int, HighlightField>::roleNamesForModel();
        // The number must differ from those of the fields, because inserting under a field's
        // number would replace that field's name.
        result.insert(TitleRole, QByteArrayLiteral("title"));
        return result;
    }();
    return names;
}
