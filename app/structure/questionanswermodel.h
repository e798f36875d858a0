#pragma once

#include "questionanswermodelbase.h"

class QuestionAnswerMainModel;

// The answers of one source, mirrored from the session's model of all answers: a fetched list
// and single added or updated answers of the source arrive at once; every other change of the
// main model, and a new sourceId, refilters the whole main list once on the next pass of the
// event loop.
class QuestionAnswerModel : public QuestionAnswerModelBase
{
    Q_OBJECT

public:
    explicit QuestionAnswerModel(DataHelper &dataHelper, QObject *parent = nullptr);

protected:
    void onSourceIdSet() override;

private slots:
    void onDataFetched(const QList<QuestionAnswer> &data);
    void updateFromMainModel();
    void delayedUpdateFromMainModel();
    void onModelAddedToMainModel(const QuestionAnswer &model);
    void onModelUpdatedInMainModel(const QuestionAnswer &model);
    void filterAndSetData(const QList<QuestionAnswer> &data);
    void onQuestionsOrderChanged();

private:
    QuestionAnswerMainModel *m_mainModel;
    bool m_updatePending = false;
};
