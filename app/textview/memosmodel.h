#pragma once

#include "imodellist.h"
#include "memo.h"
#include "reply.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QTimer>

class TessaroTextEdit;

// The memos shown beside one text item: those of one answer, in the positions of the window
// that the item shows, in ascending order, each with the heights of its first and last line. The
// text item loads it for every answer it shows. A pushed memo brings the whole list again.
class MemosModel : public IModelList<Memo, int, MemoField>
{
    Q_OBJECT
    Q_PROPERTY(int questionId READ questionId WRITE setQuestionId NOTIFY questionIdChanged)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)

public:
    MemosModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent = nullptr);
    ~MemosModel() override;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void onModelDeleted(int row, const Memo &item) override;
    void onModelRemoved(int row, const Memo &item) override;

    int questionId() const { return m_questionId; }
    void setQuestionId(int questionId);
    int sourceId() const { return m_sourceId; }
    void setSourceId(int sourceId);
    int sourceOffset() const { return m_sourceOffset; }
    int sourceLength() const { return m_sourceLength; }

    // Takes the answer and window to show and fetches its memos in read-only mode.
    void load(int sourceId, int questionId, int sourceOffset, int sourceLength);
    // The memos of an edited text; edit mode only.
    void setExternalMemos(const QList<Memo> &list, int sourceId, int questionId);
    // False while a batch touches this text.
    bool canUseMemos() const;
    void fetchData();
    // A memo's range, widened by the neighbouring rows of index that overlap it.
    QPair<int, int> getAffectedRange(int index, const Memo &memo) const;

signals:
    void questionIdChanged();
    void sourceIdChanged();
    void dataFetched(QList<Memo> data, int sourceId, int questionId);
    void modelReady(int sourceId, int questionId, int sourceOffset, int sourceLength);
    void memoAdded(Memo memo, QPair<int, int> affectedRange);
    void memoRemoved(Memo memo, QPair<int, int> affectedRange);

public slots:
    void reload();
    void delayedReload();

private slots:
    void delayedUpdatePositions();
    void updatePositions(bool notifyChanges = true);
    void doReloadData(QList<Memo> list, int sourceId, int questionId);
    void onMemoSaved(Memo memo);
    void onMemoDeleted(Memo memo);
    void onBatchMemoChanged(QSet<int> sources, QSet<int> questions);
    void updateReadOnly(bool ro);
    void maybeReloadData(int sourceId, int questionId);

private:
    QPointer<TessaroTextEdit> m_textEdit;
    int m_questionId = -1;
    int m_sourceId = -1;
    int m_sourceOffset = 0;
    int m_sourceLength = -1;
    bool m_readOnly = true;
    QTimer m_positionTimer;
    QSharedPointer<Reply<QList<Memo>>> m_pendingReply;
};
