#include "question.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class QuestionPrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int questionId = -1;
    QString question;
    int questionOrder = 0;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<Question>("Question")
                                             + qRegisterMetaType<QList<Question>>("QList<Question>");

QString key(QuestionField field)
{
    return Question::getFieldName(field);
}

} // namespace

template<>
IModel<int, QuestionField>::FieldTable IModel<int, QuestionField>::initAllFields()
{
    using F = QuestionField;
    FieldTable fields;
    fields.insert(F::questionId, row("questionId", "id", false, false, -1));
    fields.insert(F::question, row("question", "question", false, false, QVariant()));
    fields.insert(F::questionOrder, row("questionOrder", "questionOrder", false, false, 0));
    return fields;
}

bool QuestionPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = QuestionField;
    JsonFieldReader<Question> reader(json, queryId);
    questionId = reader.read(F::questionId, -1);
    question = reader.read(F::question, QString());
    questionOrder = reader.read(F::questionOrder, 0);
    return reader.allRead();
}

Question::Question()
    : d(new QuestionPrivate)
{
}

Question::Question(int questionId, const QString &question, int questionOrder)
    : d(new QuestionPrivate)
{
    d->questionId = questionId;
    d->question = question;
    d->questionOrder = questionOrder;
}

Question::Question(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new QuestionPrivate)
{
    m_valid = d->fromJson(json, queryId);
}

Question::Question(const Question &other)
    : IModel(other)
    , d(other.d)
{
}

Question &Question::operator=(const Question &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

Question::~Question() = default;

QString Question::getTypeIdentifier()
{
    static const QString word = QStringLiteral("question");
    return word;
}

bool Question::isValid() const
{
    return m_valid;
}

int Question::getId() const
{
    return d->questionId;
}

QStringList Question::toJsonStringList() const
{
    using F = QuestionField;
    return {
        FieldExtractor::toString(key(F::questionId), d->questionId),
        FieldExtractor::toString(key(F::question), d->question),
        FieldExtractor::toString(key(F::questionOrder), d->questionOrder),
    };
}

QVariant Question::getFieldValue(int field, ValueMode) const
{
    switch (static_cast<QuestionField>(field)) {
    case QuestionField::questionId:
        return d->questionId;
    case QuestionField::question:
        return d->question;
    case QuestionField::questionOrder:
        return d->questionOrder;
    }
    return QVariant();
}

int Question::questionId() const
{
    return d->questionId;
}
QString Question::question() const
{
    return d->question;
}
int Question::questionOrder() const
{
    return d->questionOrder;
}

void Question::setQuestionId(int questionId)
{
    setField(d, &QuestionPrivate::questionId, questionId);
}

void Question::setQuestion(const QString &question)
{
    setField(d, &QuestionPrivate::question, question);
}

void Question::setQuestionOrder(int questionOrder)
{
    setField(d, &QuestionPrivate::questionOrder, questionOrder);
}
