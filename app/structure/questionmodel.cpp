#include "questionmodel.h"

#include <QDebug>
#include <QHash>

#include <algorithm>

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
    QList<Question> sorted = rowsCopy();
    if (sorted.isEmpty())
        return;
    qDebug() << "sortint";
    sortByOrder(sorted);
    // The live row of each question id (its first row), kept in step with the moves, so that a
    // resort reads each row a bounded number of times instead of scanning per target.
    QHash<int, int> liveRows;
    liveRows.reserve(m_rows.size());
    for (int row = m_rows.size() - 1; row >= 0; --row)
        liveRows.insert(m_rows.at(row).questionId(), row);
    bool moved = false;
    for (int target = sorted.size() - 1; target >= 0; --target) {
        const int id = sorted.at(target).questionId();
        const int from = liveRows.value(id, -1);
        if (from == target)
            continue;
        const int destination = from < target ? target + 1 : target;
        if (from < 0 || !beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination))
            continue;
        qDebug() << "1) move oI" << from << "nI" << destination << "i" << target;
        m_rows.move(from, target);
        for (int row = std::min(from, target); row <= std::max(from, target); ++row)
            liveRows.insert(m_rows.at(row).questionId(), row);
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
