#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "question.h"

#include <QString>

// The structured questions of the open project.
class QuestionModel : public IModelList<Question, int, QuestionField>
{
    Q_OBJECT

public:
    explicit QuestionModel(DataHelper &dataHelper, QObject *parent = nullptr);

    // The text of the question with that id; empty for an unknown id.
    QString question(int questionId) const;
    // The order to give a new question: one more than the largest order, counting from 0, so
    // that a model without questions of a positive order gives 1.
    int nextQuestionOrder() const;
};
