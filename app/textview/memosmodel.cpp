#include "memosmodel.h"

#include "batchoperationmanager.h"
#include "linetops.h"
#include "memoquery.h"
#include "tessarotextedit.h"
#include "tpjfile.h"

#include <QTimer>

#include <algorithm>

namespace {

// Set while any memos model applies a list: signals emitted meanwhile must not start another.
bool applyingList = false;

} // namespace

MemosModel::MemosModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
    , m_textEdit(textEdit)
    , m_readOnly(textEdit ? textEdit->isReadOnly() : true)
{
    qRegisterMetaType<Memo>();
    qRegisterMetaType<QList<Memo>>();
    qRegisterMetaType<QPair<int, int>>();
    m_positionTimer.setSingleShot(true);
    m_positionTimer.setInterval(50);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { updatePositions(true); });

    connect(this, &MemosModel::dataFetched, this, &MemosModel::doReloadData);
    TPJFile *session = TPJFile::instance();
    connect(session, &TPJFile::memoSaved, this, &MemosModel::onMemoSaved);
    connect(session, &TPJFile::memoDeleted, this, &MemosModel::onMemoDeleted);
    connect(session, &TPJFile::batchMemoSaved, this, &MemosModel::onBatchMemoChanged);
    connect(session, &TPJFile::batchMemoDeleted, this, &MemosModel::onBatchMemoChanged);
    if (textEdit) {
        connect(textEdit, &QQuickTextEdit::contentSizeChanged, this,
                &MemosModel::delayedUpdatePositions);
        connect(textEdit, &QQuickTextEdit::readOnlyChanged, this, &MemosModel::updateReadOnly);
    }
    if (BatchOperationManager *manager = session->operationManager())
        connect(manager, &BatchOperationManager::editAnswerFinished, this,
                &MemosModel::maybeReloadData);
}

MemosModel::~MemosModel()
{
    m_positionTimer.stop();
    TPJFile *session = TPJFile::instance();
    session->disconnect(this);
    if (BatchOperationManager *manager = session->operationManager())
        manager->disconnect(this);
    if (m_textEdit)
        m_textEdit->disconnect(this);
    disconnect(this);
}

void MemosModel::setQuestionId(int questionId)
{
    if (questionId == m_questionId)
        return;
    m_questionId = questionId;
    emit questionIdChanged();
    reload();
}

void MemosModel::setSourceId(int sourceId)
{
    if (sourceId == m_sourceId)
        return;
    m_sourceId = sourceId;
    emit sourceIdChanged();
    reload();
}

void MemosModel::updateReadOnly(bool ro)
{
    m_readOnly = ro;
}

bool MemosModel::canUseMemos() const
{
    const BatchOperationManager *manager = TPJFile::instance()->operationManager();
    return !manager || manager->canUseHighlights(m_sourceId, m_questionId);
}

void MemosModel::load(int sourceId, int questionId, int sourceOffset, int sourceLength)
{
    m_sourceId = sourceId;
    m_questionId = questionId;
    m_sourceOffset = sourceOffset;
    m_sourceLength = sourceLength;
    if (m_readOnly)
        fetchData();
}

void MemosModel::reload()
{
    if (!m_readOnly || !canUseMemos())
        return;
    if (m_sourceId < 1 || m_questionId < 1) {
        clear();
        return;
    }
    fetchData();
}

void MemosModel::delayedReload()
{
    reload();
}

void MemosModel::maybeReloadData(int sourceId, int questionId)
{
    if (sourceId == m_sourceId && questionId == m_questionId && canUseMemos())
        reload();
}

void MemosModel::fetchData()
{
    if (!canUseMemos())
        return;
    const QSharedPointer<Reply<QList<Memo>>> reply = m_dataHelper.queryListAsync<Memo>(
        MemoQuery::findBySourceAndQuestionWithOffset(m_sourceId, m_questionId, m_sourceOffset,
                                                     m_sourceLength));
    if (!reply)
        return;
    // The model keeps the reply until its answer has been handled; a newer load replaces it.
    m_pendingReply = reply;
    Reply<QList<Memo>> *pending = reply.data();
    const int sourceId = m_sourceId;
    const int questionId = m_questionId;
    auto connection = QSharedPointer<QMetaObject::Connection>::create();
    *connection = connect(pending, &ReplyBase::finished, this,
                          [this, pending, connection, sourceId, questionId] {
                              disconnect(*connection);
                              QList<Memo> list = pending->getFormattedReply();
                              if (!list.isEmpty())
                                  std::stable_sort(list.begin(), list.end());
                              QTimer::singleShot(0, this, [held = std::move(m_pendingReply)] {
                                  Q_UNUSED(held)
                              });
                              emit dataFetched(list, sourceId, questionId);
                          });
}

void MemosModel::setExternalMemos(const QList<Memo> &list, int sourceId, int questionId)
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

void MemosModel::doReloadData(QList<Memo> list, int sourceId, int questionId)
{
    if (applyingList || sourceId != m_sourceId || questionId != m_questionId)
        return;
    applyingList = true;
    if (!m_textEdit) {
        clear();
    } else {
        const int oldCount = rowCount();
        const int newCount = list.size();
        QMutexLocker locker(&m_lock);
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
            beginInsertRows(QModelIndex(), oldCount, newCount - 1);
            m_rows = list;
            endInsertRows();
            updatePositions(true);
            emit dataChanged(index(0), index(oldCount - 1));
        } else if (oldCount > newCount) {
            beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
            m_rows = list;
            endRemoveRows();
            updatePositions(true);
            if (newCount > 0)
                emit dataChanged(index(0), index(newCount - 1));
        }
    }
    applyingList = false;
    emit modelReady(sourceId, questionId, m_sourceOffset, m_sourceLength);
}

void MemosModel::delayedUpdatePositions()
{
    m_positionTimer.start();
}

void MemosModel::updatePositions(bool notifyChanges)
{
    if (!m_textEdit || !m_textEdit->isUsable() || !canUseMemos())
        return;
    const LineTops lines(m_textEdit.data());
    const double lineHeight = m_textEdit->lineHeight();
    QMutexLocker locker(&m_lock);
    for (Memo &memo : m_rows) {
        memo.setY1(int(lines.top(memo.start())));
        memo.setY2(int(lines.top(memo.end()) + lineHeight));
    }
    if (notifyChanges && !m_rows.isEmpty())
        emit dataChanged(index(0), index(m_rows.size() - 1),
                         {static_cast<int>(MemoField::y1), static_cast<int>(MemoField::y2)});
}

QPair<int, int> MemosModel::getAffectedRange(int index, const Memo &memo) const
{
    QPair<int, int> range(memo.start(), memo.end());
    QMutexLocker locker(&m_lock);
    for (int row = index; row >= 0 && row < m_rows.size(); ++row) {
        if (!m_rows.at(row).extendRangeIfOverlapping(range, memo))
            break;
    }
    for (int row = qMin(index, m_rows.size()) - 1; row >= 0; --row) {
        if (!m_rows.at(row).extendRangeIfOverlapping(range, memo))
            break;
    }
    return range;
}

void MemosModel::onMemoSaved(Memo memo)
{
    if (!m_readOnly || !canUseMemos() || memo.sourceId() != m_sourceId
        || memo.questionId() != m_questionId)
        return;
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
    fetchData();
    updatePositions(true);
}

void MemosModel::onModelDeleted(int row, const Memo &item)
{
    onModelRemoved(row, item);
}

void MemosModel::onModelRemoved(int row, const Memo &item)
{
    if (!m_readOnly || !canUseMemos())
        return;
    const QPair<int, int> affected = getAffectedRange(row, item);
    updatePositions(true);
    emit memoRemoved(item, affected);
}

void MemosModel::onBatchMemoChanged(QSet<int> sources, QSet<int> questions)
{
    if (sources.contains(m_sourceId) && questions.contains(m_questionId))
        reload();
}

QVariant MemosModel::data(const QModelIndex &index, int role) const
{
    if (role < static_cast<int>(IModel<int, MemoField>::firstField())
        || role > static_cast<int>(IModel<int, MemoField>::lastField()))
        return QVariant();
    return IModelList::data(index, role);
}

QHash<int, QByteArray> MemosModel::roleNames() const
{
    static const QHash<int, QByteArray> names = IModel<int, MemoField>::roleNamesForModel();
    return names;
}
