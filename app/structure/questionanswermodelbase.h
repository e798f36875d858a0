#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "questionanswer.h"

class QuestionModel;

// A list model of answers: the answer fields as roles, then the text and the order of each
// answer's question, read from the session's question model. sourceId names the source whose
// answers a model holds (0: none chosen).
class QuestionAnswerModelBase : public IModelList<QuestionAnswer, int, QuestionAnswerField>
{
    Q_OBJECT
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)

public:
    explicit QuestionAnswerModelBase(DataHelper &dataHelper, QObject *parent = nullptr);

    static int QUESTION_ROLE();
    static int QUESTION_ORDER_ROLE();

    int sourceId() const { return m_sourceId; }
    void setSourceId(int sourceId);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows themselves, read without the lock.
    const QList<QuestionAnswer> &getRawData() const { return m_rows; }
    // The first answer of that pair in row order, or the shared invalid answer; read without the
    // lock.
    const QuestionAnswer &findBySourceAndQuestion(int sourceId, int questionId) const;

signals:
    void sourceIdChanged();

protected:
    // Called after sourceId changed.
    virtual void onSourceIdSet() = 0;

    int m_sourceId = 0;
    QuestionModel *m_questionModel;
};
