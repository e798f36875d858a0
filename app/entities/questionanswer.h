#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QVector>

#include <memory>

class QuestionAnswerPrivate;
class SimpleCrypt;

template<>
IModel<int, QuestionAnswerField>::FieldTable IModel<int, QuestionAnswerField>::initAllFields();

// The text of one source for one question. The text is kept as markup: HTML as received, or
// plain text wrapped into a pre-wrap body. It is parsed into a document from which the plain
// text is derived; every text position of the application (codings, memos, search hits,
// excerpts) counts UTF-16 code units of that plain text.
//
// The characters of an answer are the plain text of its document, in which the line feed right
// after the opening tag of the pre-wrap body and the one right before its closing "</body>" are
// no characters; they are left out of the document itself, so that its serialisation (htmlAnswer)
// parsed again gives the same characters. The stored markup keeps them. Everything that shows or
// counts an answer's characters (the text item included) reads them from a QuestionAnswer.
//
// The fields are implicitly shared; the parsed document and the texts derived from it belong to
// each value (copies may share them while neither changes its markup). In a project with a
// password the text travels to the service encrypted and is decrypted when it is read back.
class QuestionAnswer : public IModel<int, QuestionAnswerField>
{
    Q_GADGET
    Q_PROPERTY(int answerId READ answerId WRITE setAnswerId)
    Q_PROPERTY(int questionId READ questionId WRITE setQuestionId)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId)
    Q_PROPERTY(QString author READ author WRITE setAuthor)
    Q_PROPERTY(QString answer READ htmlAnswer)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp)
    Q_PROPERTY(int offset READ offset)
    Q_PROPERTY(QString question READ question)
    Q_PROPERTY(QString sourceTitle READ sourceTitle)
    Q_PROPERTY(bool isHtml READ isHtml)

public:
    // A stretch of the plain text whose characters share one emphasis.
    struct TextRun
    {
        QString text;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    QuestionAnswer();
    QuestionAnswer(int answerId, int questionId, int sourceId, const QString &author,
                   const QString &answer, const QDateTime &timestamp);
    // Reads an answer delivered by the service. Its text is decrypted with the given cipher, or
    // with the project session's when none is given.
    QuestionAnswer(const QJsonObject &json, const char *queryId, SimpleCrypt *cipher = nullptr);
    QuestionAnswer(const QuestionAnswer &other);
    // An excerpt: other pruned to the plain-text range from..to of its text.
    QuestionAnswer(const QuestionAnswer &other, int from, int to);
    QuestionAnswer &operator=(const QuestionAnswer &other);
    ~QuestionAnswer() override;

    static QString getTypeIdentifier();
    // The text with line and paragraph separators, CR LF pairs and form feeds turned into line
    // feeds, and bell, backspace, DC1 and DC3 characters dropped.
    static QString removeIllegalCharacters(const QString &text);

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int answerId() const;
    int questionId() const;
    int sourceId() const;
    QString author() const;
    QDateTime timestamp() const;
    // The stored markup.
    QString answer() const;
    // The serialisation of the whole document: html, head and body.
    QString htmlAnswer() const;
    // The plain text of the document's body.
    QString textAnswer() const;
    // The plain text with bold, italic and underline kept as <b>, <i> and <u>.
    QString taggedAnswer() const;
    // The plain text as runs of one emphasis each (bold, italic, underline); their texts put
    // together are textAnswer(). Markup characters of the text are text here.
    QVector<TextRun> textRuns() const;
    // The length of the plain text in UTF-16 code units.
    int length() const;
    // The plain-text position of an excerpt within the whole answer; 0 for a whole answer.
    int offset() const;
    bool isHtml() const;
    // The text of the question answered; empty while the session has no question list.
    QString question() const;
    QString sourceTitle() const;

    void setAnswerId(int answerId);
    void setQuestionId(int questionId);
    void setSourceId(int sourceId);
    void setAuthor(const QString &author);
    void setTimestamp(const QDateTime &timestamp);
    // Cleans the text of illegal characters; when it then differs from the stored markup, stores
    // it and derives the document and texts again.
    void setAnswer(const QString &answer);

private:
    struct Derived;

    void derive();
    void shareOrDerive(const QuestionAnswer &other);

    QSharedDataPointer<QuestionAnswerPrivate> d;
    std::shared_ptr<const Derived> m_derived;
    bool m_isHtml = false;
};

Q_DECLARE_METATYPE(QuestionAnswer)
