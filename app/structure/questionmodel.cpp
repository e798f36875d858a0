#include "questionmodel.h"

#include <algorithm>

QuestionModel::QuestionModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
}

QString QuestionModel::question(int questionId) const
{
    return findItemWithId(questionId).question();
}

int QuestionModel::nextQuestionOrder() const
{
    int largest = 0;
    for (const Question &question : rowsCopy())
        largest = std::max(largest, question.questionOrder());
    return largest + 1;
}
