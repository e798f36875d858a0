#include "memosmodel.h"

#include "batchoperationmanager.h"
#include "memoquery.h"
#include "tessarotextedit.h"
#include "tpjfile.h"

#include <QTimer>

#include <algorithm>

MemosModel::MemosModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
    , m_textEdit(textEdit)
    , m_readOnly(textEdit ? textEdit->isReadOnly() : true)
{
    qRegisterMetaType<Memo>();
    qRegisterMetaType<QList<Memo>>();
    connect(this, &MemosModel::dataFetched, this, &MemosModel::doReloadData);
    if (textEdit)
        connect(textEdit, &QQuickTextEdit::readOnlyChanged, this, &MemosModel::updateReadOnly);
}

void MemosModel::updateReadOnly(bool ro)
{
    m_readOnly = ro;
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

void MemosModel::fetchData()
{
    const BatchOperationManager *manager = TPJFile::instance()->operationManager();
    if (manager && !manager->canUseHighlights(m_sourceId, m_questionId))
        return;
    const QSharedPointer<Reply<QList<Memo>>> reply = m_dataHelper.queryListAsync<Memo>(
        MemoQuery::findBySourceAndQuestionWithOffset(m_sourceId, m_questionId, m_sourceOffset,
                                                     m_sourceLength));
    if (!reply)
        return;
    m_pendingReply = reply;
    Reply<QList<Memo>> *pending = reply.data();
    const int sourceId = m_sourceId;
    const int questionId = m_questionId;
    auto connection = QSharedPointer<QMetaObject::Connection>::create();
    *connection = connect(pending, &ReplyBase::finished, this,
                          [this, pending, connection, sourceId, questionId] {
                              disconnect(*connection);
                              QList<Memo> list = pending->getFormattedReply();
                              std::stable_sort(list.begin(), list.end());
                              QTimer::singleShot(0, this, [held = std::move(m_pendingReply)] {
                                  Q_UNUSED(held)
                              });
                              emit dataFetched(list, sourceId, questionId);
                          });
}

void MemosModel::doReloadData(QList<Memo> list, int sourceId, int questionId)
{
    if (sourceId != m_sourceId || questionId != m_questionId)
        return;
    setData(m_textEdit ? list : QList<Memo>());
    emit modelReady(sourceId, questionId, m_sourceOffset, m_sourceLength);
}
