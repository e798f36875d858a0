#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "question.h"

#include <QString>

// The structured questions of the open project, kept in ascending question order: loaded
// sorted, new questions inserted at their place, and resorted row by row when an update changes
// a question's order.
class QuestionModel : public IModelList<Question, int, QuestionField>
{
    Q_OBJECT

public:
    explicit QuestionModel(DataHelper &dataHelper, QObject *parent = nullptr);

    void onFileOpened() override;
    // The question at that row, or the invalid question outside the rows.
    Q_INVOKABLE Question get(int index) const override;
    // After every question of smaller order, before those of equal or greater order.
    int bestIndexToAddModel(const Question &item) const override;
    void onModelUpdated(int row, const Question &item, QVector<int> changedRoles) override;

    // The text of the question with that id; empty for an unknown id.
    QString question(int questionId) const;
    // The order of the question with that id; 0 for an unknown id.
    int questionOrder(int questionId) const;
    // Some question's text equals the text exactly (case and blanks count).
    bool hasQuestion(const QString &text) const;
    // The order to give a new question: one more than the largest order, counting from 0, so
    // that a model without questions of a positive order gives 1.
    int nextQuestionOrder() const;

signals:
    void requestSortInternal();
    void questionsOrderChanged();

private slots:
    void sortInternal();
};
