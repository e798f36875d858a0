#include "questionmodel.h"

#include <QMutexLocker>

#include <algorithm>

QString QuestionModel::question(int questionId) const
{
    QMutexLocker locker(&m_lock);
    return findItemWithId(questionId).question();
}

int QuestionModel::nextQuestionOrder() const
{
    int largest = 0;
    for (const Question &question : m_rows)
        largest = std::max(largest, question.questionOrder());
    return largest + 1;
}
