/*
 * Keeps a filtered copy of the main model's rows by two paths. The direct path takes the data
 * carried by the main model's own signals and applies it at once. The delayed path only notes that
 * something changed and later reads the whole raw list again, so it also covers removals and
 * resets, which carry no answers. Both paths compare with m_sourceId at the moment they run, not
 * when the change was announced.
 */
#include "questionanswermodel.h"

#include "modelcontext.h"
#include "questionanswermainmodel.h"
#include "questionmodel.h"

#include <QTimer>

QuestionAnswerModel::QuestionAnswerModel(DataHelper &dataHelper, QObject *parent)
    : QuestionAnswerModelBase(dataHelper, parent)
    , m_mainModel(
          qobject_cast<QuestionAnswerMainModel *>(ModelContext::current()->answerListModel()))
{
    // Without a main model nothing is connected, and updateFromMainModel() then sets an empty
    // list.
    if (m_mainModel) {
        connect(m_mainModel, &QuestionAnswerMainModel::dataFetched, this,
                &QuestionAnswerModel::onDataFetched);
        connect(m_mainModel, &QuestionAnswerMainModel::modelAdded, this,
                &QuestionAnswerModel::onModelAddedToMainModel);
        connect(m_mainModel, &QuestionAnswerMainModel::modelUpdated, this,
                &QuestionAnswerModel::onModelUpdatedInMainModel);
        // These five signals can come in bursts for a single change; the pending flag turns a
        // burst into one refilter.
        connect(m_mainModel, &IModelListBase::initialDataSet, this,
                &QuestionAnswerModel::delayedUpdateFromMainModel);
        connect(m_mainModel, &QAbstractItemModel::modelReset, this,
                &QuestionAnswerModel::delayedUpdateFromMainModel);
        connect(m_mainModel, &QAbstractItemModel::dataChanged, this,
                &QuestionAnswerModel::delayedUpdateFromMainModel);
        connect(m_mainModel, &QAbstractItemModel::rowsInserted, this,
                &QuestionAnswerModel::delayedUpdateFromMainModel);
        connect(m_mainModel, &QAbstractItemModel::rowsRemoved, this,
                &QuestionAnswerModel::delayedUpdateFromMainModel);
    }
    if (m_questionModel)
        connect(m_questionModel, &QuestionModel::questionsOrderChanged, this,
                &QuestionAnswerModel::onQuestionsOrderChanged);
}

void QuestionAnswerModel::onSourceIdSet()
{
    delayedUpdateFromMainModel();
}

void QuestionAnswerModel::onDataFetched(const QList<QuestionAnswer> &data)
{
    filterAndSetData(data);
}

void QuestionAnswerModel::updateFromMainModel()
{
    // Cleared before the rows are set, so that a change announced while setData() runs can
    // schedule another pass instead of being swallowed.
    m_updatePending = false;
    filterAndSetData(m_mainModel ? m_mainModel->getRawData() : QList<QuestionAnswer>());
}

void QuestionAnswerModel::delayedUpdateFromMainModel()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    // A zero timer fires only after control is back in the event loop, so the main model has
    // finished the change it is signalling. Three inserts in a row find the flag set from the
    // second on and lead to one pass.
    QTimer::singleShot(0, this, &QuestionAnswerModel::updateFromMainModel);
}

void QuestionAnswerModel::onModelAddedToMainModel(const QuestionAnswer &model)
{
    // Answers of other sources are ignored here, or they would appear in this source's list.
    if (model.sourceId() == m_sourceId)
        addOrUpdateModel(model);
}

void QuestionAnswerModel::onModelUpdatedInMainModel(const QuestionAnswer &model)
{
    if (model.sourceId() == m_sourceId)
        addOrUpdateModel(model);
}

void QuestionAnswerModel::filterAndSetData(const QList<QuestionAnswer> &data)
{
    QList<QuestionAnswer> ofSource;
    for (const QuestionAnswer &answer : data) {
        if (answer.sourceId() == m_sourceId)
            ofSource.append(answer);
    }
    // Set even when nothing matched: this is what clears the rows of the previously chosen source.
    setData(ofSource);
}

void QuestionAnswerModel::onQuestionsOrderChanged()
{
    const int rows = rowCount();
    // The answers themselves are unchanged, so only the order role is announced; a view sorted by
    // that role takes this as its cue to sort again. An empty model has no last row to name, hence
    // the check.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1), {QUESTION_ORDER_ROLE()});
}
