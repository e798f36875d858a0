#pragma once

#include "imodellist.h"
#include "memo.h"
#include "reply.h"

#include <QList>
#include <QPointer>
#include <QSharedPointer>

class TessaroTextEdit;

// The memos shown beside one text item: those of one answer, in the positions of the window
// that the item shows. The text item loads it for every answer it shows.
class MemosModel : public IModelList<Memo, int, MemoField>
{
    Q_OBJECT
    Q_PROPERTY(int questionId READ questionId NOTIFY questionIdChanged)
    Q_PROPERTY(int sourceId READ sourceId NOTIFY sourceIdChanged)

public:
    MemosModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent = nullptr);

    int questionId() const { return m_questionId; }
    int sourceId() const { return m_sourceId; }

    // Takes the answer and window to show and fetches its memos in read-only mode.
    void load(int sourceId, int questionId, int sourceOffset, int sourceLength);
    void fetchData();

signals:
    void questionIdChanged();
    void sourceIdChanged();
    void dataFetched(QList<Memo> data, int sourceId, int questionId);
    void modelReady(int sourceId, int questionId, int sourceOffset, int sourceLength);

private slots:
    void doReloadData(QList<Memo> list, int sourceId, int questionId);
    void updateReadOnly(bool ro);

private:
    QPointer<TessaroTextEdit> m_textEdit;
    int m_questionId = -1;
    int m_sourceId = -1;
    int m_sourceOffset = 0;
    int m_sourceLength = -1;
    bool m_readOnly = true;
    QSharedPointer<Reply<QList<Memo>>> m_pendingReply;
};
