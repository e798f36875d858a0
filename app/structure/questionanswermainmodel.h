#pragma once

#include "questionanswermodelbase.h"

#include "reply.h"

#include <QHash>
#include <QSharedPointer>

class Question;
class Source;

// All answers of the open project. It loads asynchronously when a project opens, follows the
// session's pushes and answers the lookups of the session, the source model and the exports.
class QuestionAnswerMainModel : public QuestionAnswerModelBase
{
    Q_OBJECT

public:
    explicit QuestionAnswerMainModel(DataHelper &dataHelper, QObject *parent = nullptr);

    void onFileOpened() override;
    void onModelAdded(int row, const QuestionAnswer &item) override;
    void onModelUpdated(int row, const QuestionAnswer &item, QVector<int> changedRoles) override;

    // Source id to the summed plain-text lengths of its answers; no entry for a source
    // without answers.
    QHash<int, int> getSourceAnswersLength() const;
    int getSourceAnswersLength(int sourceId) const;
    // (source id, question id) to the plain-text length of that answer (summed, should a pair
    // have more than one).
    QHash<QPair<int, int>, int> getAnswerLengths() const;
    // Copies of the source's answers, in row order.
    QList<QuestionAnswer> findForSourceId(int sourceId) const;
    // A copy of the first answer of that pair, or the invalid answer.
    QuestionAnswer findForSourceAndQuestionId(int sourceId, int questionId) const;
    // The excerpt from start to end of that pair's answer; the invalid answer when there is no
    // such answer or the range is refused (start < 0, end == 0 or start past the text). The
    // flag is not read.
    QuestionAnswer partialAnswer(int sourceId, int questionId, int start, int end,
                                 bool flag = false) const;
    QuestionAnswer partialAnswer(const Source &source, const Question &question, int start,
                                 int end) const;

signals:
    void dataFetched(const QList<QuestionAnswer> &data);
    void modelAdded(const QuestionAnswer &model);
    void modelUpdated(const QuestionAnswer &model);

public slots:
    // Sends the list query of all answers; the rows arrive with the reply.
    void refreshAsync();

private slots:
    void onDataFetched(const QList<QuestionAnswer> &data);

protected:
    void onSourceIdSet() override {}

private:
    QSharedPointer<Reply<QList<QuestionAnswer>>> m_pendingReply;
};
