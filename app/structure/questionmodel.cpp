#include "questionmodel.h"

#include <QDebug>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace {

void sortByOrder(QList<Question> &questions)
{
    std::sort(questions.begin(), questions.end(), [](const Question &a, const Question &b) {
        return a.questionOrder() < b.questionOrder();
    });
}

} // namespace

QuestionModel::QuestionModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
    connect(this, &QuestionModel::requestSortInternal, this, &QuestionModel::sortInternal);
}

void QuestionModel::onFileOpened()
{
    QList<Question> questions = findAllItems();
    sortByOrder(questions);
    setData(questions);
}

Question QuestionModel::get(int index) const
{
    return IModelList::get(index);
}

int QuestionModel::bestIndexToAddModel(const Question &item) const
{
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        if (m_rows.at(row).questionOrder() < item.questionOrder())
            return row + 1;
    }
    return 0;
}

void QuestionModel::onModelUpdated(int row, const Question &item, QVector<int> changedRoles)
{
    if (!changedRoles.contains(static_cast<int>(QuestionField::questionOrder)))
        return;
    emit requestSortInternal();
    // The caller announces the changed roles at the row the question held before the resort;
    // its new row is announced here, or views would keep showing the old values there.
    const int newRow = findIndexOfItemWithId(item.questionId());
    if (newRow >= 0 && newRow != row)
        emit dataChanged(index(newRow), index(newRow), changedRoles);
}

void QuestionModel::sortInternal()
{
    const int count = m_rows.size();
    if (count == 0)
        return;
    qDebug() << "sortint";
    // Each row's order with the row it stands in now, sorted as the questions themselves would
    // be: the sort sees the same comparisons, so it gives the same permutation.
    std::vector<std::pair<int, int>> sorted;
    sorted.reserve(count);
    for (int row = 0; row < count; ++row)
        sorted.emplace_back(m_rows.at(row).questionOrder(), row);
    std::sort(sorted.begin(), sorted.end(),
              [](const std::pair<int, int> &a, const std::pair<int, int> &b) {
                  return a.first < b.first;
              });
    // Where each question (by the row it stood in at the start) stands, and which question
    // stands in each row, kept in step with the moves: no scan of the rows per target.
    std::vector<int> liveRow(count);
    std::vector<int> startRowAt(count);
    std::iota(liveRow.begin(), liveRow.end(), 0);
    std::iota(startRowAt.begin(), startRowAt.end(), 0);
    bool moved = false;
    for (int target = count - 1; target >= 0; --target) {
        const int from = liveRow[sorted[target].second];
        if (from == target)
            continue;
        const int destination = from < target ? target + 1 : target;
        if (!beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination))
            continue;
        qDebug() << "1) move oI" << from << "nI" << destination << "i" << target;
        m_rows.move(from, target);
        if (from < target)
            std::rotate(startRowAt.begin() + from, startRowAt.begin() + from + 1,
                        startRowAt.begin() + target + 1);
        else
            std::rotate(startRowAt.begin() + target, startRowAt.begin() + from,
                        startRowAt.begin() + from + 1);
        for (int row = std::min(from, target); row <= std::max(from, target); ++row)
            liveRow[startRowAt[row]] = row;
        endMoveRows();
        qDebug() << "2) move oI" << from << "nI" << destination << "i" << target;
        moved = true;
    }
    if (moved)
        emit questionsOrderChanged();
}

QString QuestionModel::question(int questionId) const
{
    return findItemWithId(questionId).question();
}

int QuestionModel::questionOrder(int questionId) const
{
    return findItemWithId(questionId).questionOrder();
}

bool QuestionModel::hasQuestion(const QString &text) const
{
    const QList<Question> rows = rowsCopy();
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&text](const Question &question) { return question.question() == text; });
}

int QuestionModel::nextQuestionOrder() const
{
    int largest = 0;
    for (const Question &question : rowsCopy())
        largest = std::max(largest, question.questionOrder());
    return largest + 1;
}
