#include "highlightsmodel.h"

#include "batchoperationmanager.h"
#include "highlightquery.h"
#include "tessarotextedit.h"
#include "tpjfile.h"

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
    connect(this, &HighlightsModel::dataFetched, this, &HighlightsModel::doReloadData);
    if (textEdit)
        connect(textEdit, &QQuickTextEdit::readOnlyChanged, this, &HighlightsModel::updateReadOnly);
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

void HighlightsModel::doReloadData(QList<Highlight> list, int sourceId, int questionId)
{
    if (applyingList || sourceId != m_sourceId || questionId != m_questionId)
        return;
    applyingList = true;
    setData(m_textEdit ? list : QList<Highlight>());
    applyingList = false;
    emit modelReady(sourceId, questionId, m_sourceOffset, m_sourceLength);
}
