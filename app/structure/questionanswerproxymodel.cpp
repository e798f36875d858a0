#include "questionanswerproxymodel.h"

#include "datahelper.h"
#include "modelcontext.h"
#include "questionanswermodel.h"

namespace {

DataHelper &sessionDataHelper()
{
    if (DataHelper *helper = ModelContext::current()->dataHelper())
        return *helper;
    // No session (a QML document loaded on its own): a client that never connects, kept for the
    // rest of the process.
    static DataHelper *const unconnected = new DataHelper;
    return *unconnected;
}

} // namespace

QuestionAnswerProxyModel::QuestionAnswerProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_answers(new QuestionAnswerModel(sessionDataHelper(), this))
{
    connect(m_answers, &QuestionAnswerModel::sourceIdChanged, this,
            &QuestionAnswerProxyModel::sourceIdChanged);
    setSortRole(QuestionAnswerModel::QUESTION_ORDER_ROLE());
    setSourceModel(m_answers);
    sort(0, Qt::AscendingOrder);
}

int QuestionAnswerProxyModel::sourceId() const
{
    return m_answers->sourceId();
}

void QuestionAnswerProxyModel::setSourceId(int sourceId)
{
    m_answers->setSourceId(sourceId);
}
