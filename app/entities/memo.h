#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QPair>

class MemoPrivate;

template<>
IModel<int, MemoField>::FieldTable IModel<int, MemoField>::initAllFields();

// A researcher's note on the half-open character range [start, end) of one source's answer to
// one question. Shared explicitly, like a coding: setters change the record that every copy sees
// until detach() gives a value a record of its own.
class Memo : public IModel<int, MemoField>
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
    // A start and an end position.
    using Range = QPair<int, int>;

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

    bool operator==(const Memo &other) const { return getId() == other.getId(); }
    bool operator!=(const Memo &other) const { return !(*this == other); }
    // By start; at equal starts the longer memo first.
    bool operator<(const Memo &other) const;

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    // Gives this value a record of its own when the record is shared.
    void detach();

    int memoId() const;
    int sourceId() const;
    int questionId() const;
    QString content() const;
    int start() const;
    int length() const;
    int end() const;
    QString author() const;
    QDateTime timestamp() const;
    int y1() const;
    int y2() const;

    void setMemoId(int memoId);
    void setSourceId(int sourceId);
    void setQuestionId(int questionId);
    void setContent(const QString &content);
    void setStart(int start);
    // A length of 0 or less makes the memo invalid.
    void setLength(int length);
    void setAuthor(const QString &author);
    void setTimestamp(const QDateTime &timestamp);
    void setY1(int y1);
    void setY2(int y2);

    bool isDirty() const;
    void markDirty(bool dirty);

    bool isAfterRange(int from, int to) const;
    bool isBeforeRange(int from, int to) const;
    // Widens range to cover this memo when the two overlap.
    bool extendRangeIfOverlapping(Range &range) const;
    // Widens range to cover both memos when they overlap (sharing one record counts).
    bool extendRangeIfOverlapping(Range &range, const Memo &other) const;

private:
    QExplicitlySharedDataPointer<MemoPrivate> d;
};

Q_DECLARE_METATYPE(Memo)
