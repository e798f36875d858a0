/*
 * Keeps track of open batches in two pair lists and three flags, all behind one mutex. A begin
 * call records its batch; the matching end call clears the record and emits the finished signal
 * only if something was open. The methods that change state assert the GUI thread, while the
 * queries only take the lock. Batches are not counted, so nested begins of the same batch collapse
 * into one and the first end closes it.
 */
#include "batchoperationmanager.h"

#include "guithread.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

// The mutex must be recursive because signals are emitted while it is held: a directly connected
// slot that calls back into a query such as canUseHighlights() locks it again on the same thread
// and would otherwise deadlock.
BatchOperationManager::BatchOperationManager(QObject *parent)
    : QObject(parent)
    , m_mutex(new QRecursiveMutex)
{
}

BatchOperationManager::~BatchOperationManager()
{
    // The mutex is not a QObject, so parent ownership does not cover it.
    delete m_mutex;
}

void BatchOperationManager::beginEditAnswer(const Pair &pair)
{
    assertOnGuiThread("BatchOperationManager::beginEditAnswer");
    QMutexLocker locker(m_mutex);
    // Keeps each pair at most once, so the single removeOne() in endEditAnswer() fully closes it.
    if (!m_editAnswerPairs.contains(pair))
        m_editAnswerPairs.append(pair);
}

void BatchOperationManager::endEditAnswer(const Pair &pair)
{
    assertOnGuiThread("BatchOperationManager::endEditAnswer");
    QMutexLocker locker(m_mutex);
    // Listeners run inside the emission, with the pair already gone.
    if (m_editAnswerPairs.removeOne(pair))
        emit editAnswerFinished(pair.first, pair.second);
}

void BatchOperationManager::beginHighlightsBatchUpdate(const Pair &pair)
{
    assertOnGuiThread("BatchOperationManager::beginHighlightsBatchUpdate");
    QMutexLocker locker(m_mutex);
    if (!m_highlightsBatchPairs.contains(pair))
        m_highlightsBatchPairs.append(pair);
}

void BatchOperationManager::endHighlightsBatchUpdate(const Pair &pair)
{
    assertOnGuiThread("BatchOperationManager::endHighlightsBatchUpdate");
    QMutexLocker locker(m_mutex);
    // The pair leaves the list before the signal, so a listener asking canUseHighlights() is no
    // longer refused on its account.
    if (m_highlightsBatchPairs.removeOne(pair))
        emit highlightsBatchUpdateFinished(pair.first, pair.second);
}

void BatchOperationManager::beginMotifsBatchUpdate()
{
    assertOnGuiThread("BatchOperationManager::beginMotifsBatchUpdate");
    QMutexLocker locker(m_mutex);
    // A nested begin stops here, which keeps aboutToBatchUpdateMotifs to one emission per batch.
    if (m_motifsBatch)
        return;
    // Set before emitting, so that listeners already see the batch as running.
    m_motifsBatch = true;
    emit aboutToBatchUpdateMotifs();
}

void BatchOperationManager::endMotifsBatchUpdate()
{
    assertOnGuiThread("BatchOperationManager::endMotifsBatchUpdate");
    QMutexLocker locker(m_mutex);
    if (!m_motifsBatch)
        return;
    m_motifsBatch = false;
    emit batchUpdateMotifsFinished();
}

void BatchOperationManager::beginMetadataBatchUpdate()
{
    assertOnGuiThread("BatchOperationManager::beginMetadataBatchUpdate");
    QMutexLocker locker(m_mutex);
    m_metadataBatch = true;
}

void BatchOperationManager::endMetadataBatchUpdate()
{
    assertOnGuiThread("BatchOperationManager::endMetadataBatchUpdate");
    QMutexLocker locker(m_mutex);
    // An end without an open batch, for instance after forgetAll(), stays silent.
    if (!m_metadataBatch)
        return;
    m_metadataBatch = false;
    emit metadataBatchUpdateFinished();
}

void BatchOperationManager::beginSourcesBatchUpdate()
{
    assertOnGuiThread("BatchOperationManager::beginSourcesBatchUpdate");
    QMutexLocker locker(m_mutex);
    m_sourcesBatch = true;
}

void BatchOperationManager::endSourcesBatchUpdate()
{
    assertOnGuiThread("BatchOperationManager::endSourcesBatchUpdate");
    QMutexLocker locker(m_mutex);
    if (!m_sourcesBatch)
        return;
    m_sourcesBatch = false;
    emit sourcesBatchUpdateFinished();
}

bool BatchOperationManager::canUseHighlights(int sourceId, int questionId) const
{
    // One lock spans all three checks, so the result never mixes states from before and after a
    // change.
    QMutexLocker locker(m_mutex);
    const Pair pair(sourceId, questionId);
    return !m_motifsBatch && !m_editAnswerPairs.contains(pair)
           && !m_highlightsBatchPairs.contains(pair);
}

bool BatchOperationManager::canUseAllHighlights() const
{
    QMutexLocker locker(m_mutex);
    // Metadata and sources batches do not block highlights.
    return !m_motifsBatch && m_editAnswerPairs.isEmpty() && m_highlightsBatchPairs.isEmpty();
}

bool BatchOperationManager::isMotifsBatchUpdate() const
{
    QMutexLocker locker(m_mutex);
    return m_motifsBatch;
}

bool BatchOperationManager::isMetadataBatchUpdate() const
{
    QMutexLocker locker(m_mutex);
    return m_metadataBatch;
}

bool BatchOperationManager::isSourcesBatchUpdate() const
{
    QMutexLocker locker(m_mutex);
    return m_sourcesBatch;
}

void BatchOperationManager::forgetAll()
{
    assertOnGuiThread("BatchOperationManager::forgetAll");
    QMutexLocker locker(m_mutex);
    m_editAnswerPairs.clear();
    m_highlightsBatchPairs.clear();
    m_motifsBatch = false;
    m_metadataBatch = false;
    m_sourcesBatch = false;
}
