#pragma once

#include <QList>
#include <QObject>
#include <QPair>

class QRecursiveMutex;

// The registry of the compound edits in flight. A command that changes many entities opens a
// batch before it runs its children and closes it afterwards; the session's push handlers and
// the list models skip the per-item changes of an open batch and reload once when its finished
// signal arrives. Pairs are (sourceId, questionId) of an answer.
class BatchOperationManager : public QObject
{
    Q_OBJECT

public:
    using Pair = QPair<int, int>;

    explicit BatchOperationManager(QObject *parent = nullptr);
    ~BatchOperationManager() override;

    void beginEditAnswer(const Pair &pair);
    void endEditAnswer(const Pair &pair);
    void beginHighlightsBatchUpdate(const Pair &pair);
    void endHighlightsBatchUpdate(const Pair &pair);
    void beginMotifsBatchUpdate();
    void endMotifsBatchUpdate();
    void beginMetadataBatchUpdate();
    void endMetadataBatchUpdate();
    void beginSourcesBatchUpdate();
    void endSourcesBatchUpdate();

    // False while a motif batch runs or the pair is in either pair list.
    bool canUseHighlights(int sourceId, int questionId) const;
    // True when no motif batch runs and both pair lists are empty.
    bool canUseAllHighlights() const;
    bool isMotifsBatchUpdate() const;
    bool isMetadataBatchUpdate() const;
    bool isSourcesBatchUpdate() const;

    // Forgets every open pair and flag without emitting anything. The session calls it when the
    // project closes, so that a command that ended without closing its batch does not keep
    // counts and pushes stopped in the next project.
    void forgetAll();

signals:
    void highlightsBatchUpdateFinished(int sourceId, int questionId);
    void editAnswerFinished(int sourceId, int questionId);
    void aboutToBatchUpdateMotifs();
    void batchUpdateMotifsFinished();
    void metadataBatchUpdateFinished();
    void sourcesBatchUpdateFinished();

private:
    QRecursiveMutex *m_mutex;
    QList<Pair> m_editAnswerPairs;
    QList<Pair> m_highlightsBatchPairs;
    bool m_motifsBatch = false;
    bool m_metadataBatch = false;
    bool m_sourcesBatch = false;
};
