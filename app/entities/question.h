#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QMetaType>
#include <QSharedDataPointer>

class QuestionPrivate;

template<>
IModel<int, QuestionField>::FieldTable IModel<int, QuestionField>::initAllFields();

// One structured question: its text and its place in the project's ordered list of questions.
// Implicitly shared. Its validity is the value's flag alone: a question read completely from JSON,
// or any copy, is valid.
class Question : public IModel<int, QuestionField>
{
    Q_GADGET
    Q_PROPERTY(int questionId READ questionId WRITE setQuestionId)
    Q_PROPERTY(QString question READ question WRITE setQuestion)
    Q_PROPERTY(int questionOrder READ questionOrder WRITE setQuestionOrder)

public:
    Question();
    Question(int questionId, const QString &question, int questionOrder);
    Question(const QJsonObject &json, const char *queryId);
    Question(const Question &other);
    Question &operator=(const Question &other);
    ~Question() override;

    bool operator==(const Question &other) const { return getId() == other.getId(); }
    bool operator!=(const Question &other) const { return !(*this == other); }
    // By id, not by order: questions that key ordered maps are ordered by id.
    bool operator<(const Question &other) const { return getId() < other.getId(); }

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int questionId() const;
    QString question() const;
    int questionOrder() const;

    void setQuestionId(int questionId);
    void setQuestion(const QString &question);
    void setQuestionOrder(int questionOrder);

private:
    QSharedDataPointer<QuestionPrivate> d;
};

Q_DECLARE_METATYPE(Question)
