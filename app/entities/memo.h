#pragma once

#include "answerrange.h"
#include "entityfields.h"

#include <QMetaType>

class MemoPrivate;

template<>
IModel<int, MemoField>::FieldTable IModel<int, MemoField>::initAllFields();

// A researcher's note on the half-open character range [start, end) of one source's answer to
// one question, as AnswerRange describes.
class Memo : public AnswerRange<MemoField, MemoPrivate>
{
    Q_GADGET
    Q_PROPERTY(int memoId READ memoId WRITE setMemoId)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId)
    Q_PROPERTY(int questionId READ questionId WRITE setQuestionId)
    Q_PROPERTY(QString content READ content WRITE setContent)
    Q_PROPERTY(int start READ start WRITE setStart)
    Q_PROPERTY(int length READ length WRITE setLength)
    Q_PROPERTY(int end READ end)
    Q_PROPERTY(QString author READ author WRITE setAuthor)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp)
    Q_PROPERTY(int y1 READ y1 WRITE setY1)
    Q_PROPERTY(int y2 READ y2 WRITE setY2)
    Q_PROPERTY(bool isValid READ isValid)

public:
    Memo();
    Memo(int memoId, int sourceId, int questionId, const QString &content, int start, int length,
         int end, const QString &author, const QDateTime &timestamp, int y1, int y2);
    Memo(const QJsonObject &json, const char *queryId);
    Memo(const Memo &other);
    // The memo in the positions of the part of its text that begins at offset and has
    // windowLength characters (a negative length: to the end of the text), clipped to that part;
    // a record of its own.
    Memo(const Memo &other, int offset, int windowLength);
    Memo &operator=(const Memo &other);
    ~Memo() override;

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int memoId() const;
    QString content() const;

    void setMemoId(int memoId);
    void setContent(const QString &content);
};

Q_DECLARE_METATYPE(Memo)
