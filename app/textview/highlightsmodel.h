#pragma once

#include "answerrangesmodel.h"
#include "highlight.h"
#include "highlightquery.h"
#include "motif.h"

#include <QList>
#include <QPair>
#include <QVector>

// The codings shown on one text item, as AnswerRangesModel describes, each in a column of the
// codings bar beside the text. The text item loads it for every answer it shows and waits for
// modelReady before its highlighter paints.
class HighlightsModel :
    public AnswerRangesModel<HighlightsModel, Highlight, HighlightField, HighlightQuery>
{
    Q_OBJECT
    Q_PROPERTY(int questionId READ questionId WRITE setQuestionId NOTIFY questionIdChanged)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)

public:
    HighlightsModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent = nullptr);
    ~HighlightsModel() override;

    // The motif's title of a row, the role after the coding's fields.
    static constexpr int TitleRole = 272;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void onModelRemoved(int row, const Highlight &item) override;

    int columns() const { return m_columns; }
    double lineHeight() const { return m_lineHeight; }
    void setLineHeight(double lineHeight);

    // The codings of an edited text, as the change tracker keeps them; edit mode only.
    void setExternalHighlights(const QList<Highlight> &list, int sourceId, int questionId)
    {
        setExternalRows(list, sourceId, questionId);
    }

signals:
    void questionIdChanged();
    void sourceIdChanged();
    void columnsChanged();
    void lineHeightChanged();
    void dataFetched(QList<Highlight> data, int sourceId, int questionId);
    void modelReady(int sourceId, int questionId, int sourceOffset, int sourceLength);
    void highlightAdded(Highlight highlight, QPair<int, int> affectedRange);
    void highlightRemoved(Highlight highlight, QPair<int, int> affectedRange);
    void colorsChanged();

private slots:
    void updatePositions(bool notifyChanges = true) override;
    void onHighlightSaved(Highlight highlight);
    void onHighlightDeleted(Highlight highlight);
    void motifColorChanged(Motif motif);

private:
    void installRows(QList<Highlight> &list) override;
    // Writes y1, y2 and column into the codings, in row order, up to the first one that ends
    // beyond the text; the number of columns. changedRows, when given, receives the rows whose
    // y1, y2 or column took a new value.
    int layOut(QList<Highlight> &list, QVector<int> *changedRows = nullptr) const;
    enum class Notify { None, AllRows, ChangedRows };
    // Lays the rows out; notices for every row, or only for the runs of rows whose strip
    // changed.
    void layOutRows(Notify notify);
    // One dataChanged with the strip roles per run of consecutive rows.
    void notifyStripChanges(const QVector<int> &rows);
    void setColumns(int columns);
    // Inserts a coding at its place in the row order.
    int insertInOrder(const Highlight &highlight);

    int m_columns = 1;
    double m_lineHeight = 0;
};
