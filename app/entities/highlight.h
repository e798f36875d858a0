#pragma once

#include "answerrange.h"
#include "entityfields.h"

#include <QColor>
#include <QMetaType>

class HighlightPrivate;

template<>
IModel<int, HighlightField>::FieldTable IModel<int, HighlightField>::initAllFields();

// One coding: the half-open character range [start, end) of one source's answer to one question,
// coded with one motif, as AnswerRange describes.
class Highlight : public AnswerRange<HighlightField, HighlightPrivate>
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

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int highlightId() const;
    int motifId() const;
    QColor color() const;
    int column() const;
    bool overlapping() const;

    void setHighlightId(int highlightId);
    void setMotifId(int motifId);
    void setColor(const QColor &color);
    void setColumn(int column);
    void setOverlapping(bool overlapping);
};

Q_DECLARE_METATYPE(Highlight)
