/*
 * Adds two computed roles to the stored answer fields. data() sends the ordinary roles to the base
 * list and resolves the other two through the row's question id on each read, so question text and
 * order are not copied into the answers. A new source id is only stored and announced here;
 * fetching the matching rows is left to onSourceIdSet().
 */
#include "questionanswermodelbase.h"

#include "modelcontext.h"
#include "questionmodel.h"

QuestionAnswerModelBase::QuestionAnswerModelBase(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
    , m_questionModel(ModelContext::current()->getQuestionModel())
{
}

int QuestionAnswerModelBase::QUESTION_ROLE()
{
    // Numbered directly after isHtml, with the order role one further: if isHtml were 8, they
    // would be 9 and 10. An answer field numbered above isHtml would collide with them.
    static const int role = static_cast<int>(QuestionAnswerField::isHtml) + 1;
    return role;
}

int QuestionAnswerModelBase::QUESTION_ORDER_ROLE()
{
    static const int role = QUESTION_ROLE() + 1;
    return role;
}

void QuestionAnswerModelBase::setSourceId(int sourceId)
{
    if (m_sourceId == sourceId)
        return;
    // Stored before the signal and the hook, since both lead to code that reads the new id.
    m_sourceId = sourceId;
    emit sourceIdChanged();
    onSourceIdSet();
}

QVariant QuestionAnswerModelBase::data(const QModelIndex &index, int role) const
{
    if (role != QUESTION_ROLE() && role != QUESTION_ORDER_ROLE())
        return IModelList::data(index, role);
    if (!m_questionModel)
        return QVariant();
    const int questionId = get(index.row()).questionId();
    if (role == QUESTION_ROLE())
        return m_questionModel->question(questionId);
    return m_questionModel->questionOrder(questionId);
}

QHash<int, QByteArray> QuestionAnswerModelBase::roleNames() const
{
    static const QHash<int, QByteArray> roles = [] {
        QHash<int, QByteArray> names = QuestionAnswer::roleNamesForModel();
        names.insert(QUESTION_ROLE(), QByteArrayLiteral("question"));
        names.insert(QUESTION_ORDER_ROLE(), QByteArrayLiteral("questionOrder"));
        return names;
    }();
    return roles;
}

const QuestionAnswer &QuestionAnswerModelBase::findBySourceAndQuestion(int sourceId,
                                                                       int questionId) const
{
    // The result refers into m_rows, so it holds only until the rows change; copy the answer to
    // keep it longer.
    for (const QuestionAnswer &answer : m_rows) {
        if (answer.sourceId() == sourceId && answer.questionId() == questionId)
            return answer;
    }
    return INVALID_INSTANCE;
}
