#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QColor>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QPair>

class HighlightPrivate;

template<>
IModel<int, HighlightField>::FieldTable IModel<int, HighlightField>::initAllFields();

// One coding: the half-open character range [start, end) of one source's answer to one question,
// coded with one motif.
//
// Shared explicitly: copies share one record and every setter changes it in place, so that all
// copies see the change, until detach() gives a value a record of its own.
class Highlight : public IModel<int, HighlightField>
{
    Q_GADGET
    Q_PROPERTY(int highlightId READ highlightId WRITE setHighlightId)
    Q_PROPERTY(int motifId READ motifId WRITE setMotifId)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId)
    Q_PROPERTY(int questionId READ questionId WRITE setQuestionId)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(int start READ start WRITE setStart)
    Q_PROPERTY(int length READ length WRITE setLength)
    Q_PROPERTY(int end READ end)
    Q_PROPERTY(QString author READ author WRITE setAuthor)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp)
    Q_PROPERTY(int column READ column WRITE setColumn)
    Q_PROPERTY(int y1 READ y1 WRITE setY1)
    Q_PROPERTY(int y2 READ y2 WRITE setY2)
    Q_PROPERTY(bool overlapping READ overlapping WRITE setOverlapping)
    Q_PROPERTY(bool isValid READ isValid)

public:
    // A start and an end position.
    using Range = QPair<int, int>;

    Highlight();
    Highlight(int highlightId, int motifId, int sourceId, int questionId, const QColor &color,
              int start, int length, int end, const QString &author, const QDateTime &timestamp,
              int column, int y1, int y2, bool overlapping);
    Highlight(const QJsonObject &json, const char *queryId);
    Highlight(const Highlight &other);
    // The coding in the positions of the part of its text that begins at offset and has
    // windowLength characters (a negative length: to the end of the text), clipped to that part;
    // a record of its own.
    Highlight(const Highlight &other, int offset, int windowLength);
    Highlight &operator=(const Highlight &other);
    ~Highlight() override;

    bool operator==(const Highlight &other) const { return getId() == other.getId(); }
    bool operator!=(const Highlight &other) const { return !(*this == other); }
    // By start; at equal starts the longer coding first.
    bool operator<(const Highlight &other) const;

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    // Gives this value a record of its own when the record is shared.
    void detach();

    int highlightId() const;
    int motifId() const;
    int sourceId() const;
    int questionId() const;
    QColor color() const;
    int start() const;
    int length() const;
    int end() const;
    QString author() const;
    QDateTime timestamp() const;
    int column() const;
    int y1() const;
    int y2() const;
    bool overlapping() const;

    void setHighlightId(int highlightId);
    void setMotifId(int motifId);
    void setSourceId(int sourceId);
    void setQuestionId(int questionId);
    void setColor(const QColor &color);
    void setStart(int start);
    // A length of 0 or less makes the coding invalid.
    void setLength(int length);
    void setAuthor(const QString &author);
    void setTimestamp(const QDateTime &timestamp);
    void setColumn(int column);
    void setY1(int y1);
    void setY2(int y2);
    void setOverlapping(bool overlapping);

    // Set while an edit of the text has moved the coding and it is not saved yet.
    bool isDirty() const;
    void markDirty(bool dirty);

    // True for two values that share one record, and for ranges that overlap.
    bool isOverlapping(const Highlight &other) const;
    bool isOverlapping(int from, int to) const;
    bool isAfterRange(int from, int to) const;
    bool isBeforeRange(int from, int to) const;
    // Widens range to cover this coding when the two overlap.
    bool extendRangeIfOverlapping(Range &range) const;
    // Widens range to cover both codings when they overlap.
    bool extendRangeIfOverlapping(Range &range, const Highlight &other) const;

private:
    QExplicitlySharedDataPointer<HighlightPrivate> d;
};

Q_DECLARE_METATYPE(Highlight)
