#pragma once

#include "answerrangesmodel.h"
#include "memo.h"
#include "memoquery.h"

#include <QList>
#include <QPair>

// The memos shown beside one text item, as AnswerRangesModel describes, each with the heights of
// its first and last line. The text item loads it for every answer it shows. A pushed memo brings
// the whole list again.
class MemosModel : public AnswerRangesModel<MemosModel, Memo, MemoField, MemoQuery>
{
    Q_OBJECT
    Q_PROPERTY(int questionId READ questionId WRITE setQuestionId NOTIFY questionIdChanged)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)

public:
    MemosModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent = nullptr);
    ~MemosModel() override;

    void onModelRemoved(int row, const Memo &item) override;

    // The memos of an edited text; edit mode only.
    void setExternalMemos(const QList<Memo> &list, int sourceId, int questionId)
    {
        setExternalRows(list, sourceId, questionId);
    }

signals:
    void questionIdChanged();
    void sourceIdChanged();
    void dataFetched(QList<Memo> data, int sourceId, int questionId);
    void modelReady(int sourceId, int questionId, int sourceOffset, int sourceLength);
    void memoAdded(Memo memo, QPair<int, int> affectedRange);
    void memoRemoved(Memo memo, QPair<int, int> affectedRange);

private slots:
    void updatePositions(bool notifyChanges = true) override;
    void onMemoSaved(Memo memo);
    void onMemoDeleted(Memo memo);

private:
    void installRows(QList<Memo> &list) override;
};
