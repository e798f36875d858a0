#pragma once

#include "highlight.h"
#include "imodellist.h"
#include "motif.h"
#include "reply.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QTimer>
#include <QVector>

class TessaroTextEdit;

// The codings shown on one text item: those of one answer (source and question), in the
// positions of the window of the answer that the item shows, in ascending order. The text item
// loads it for every answer it shows and waits for modelReady before its highlighter paints.
class HighlightsModel : public IModelList<Highlight, int, HighlightField>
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
    void onModelDeleted(int row, const Highlight &item) override;
    void onModelRemoved(int row, const Highlight &item) override;

    int questionId() const { return m_questionId; }
    void setQuestionId(int questionId);
    int sourceId() const { return m_sourceId; }
    void setSourceId(int sourceId);
    int columns() const { return m_columns; }
    double lineHeight() const { return m_lineHeight; }
    void setLineHeight(double lineHeight);
    int sourceOffset() const { return m_sourceOffset; }
    int sourceLength() const { return m_sourceLength; }

    // Takes the answer and window to show, without change signals, and fetches the codings
    // when the model follows the service (read-only mode).
    void load(int sourceId, int questionId, int sourceOffset, int sourceLength);
    // The codings of an edited text, as the change tracker keeps them; edit mode only.
    void setExternalHighlights(const QList<Highlight> &list, int sourceId, int questionId);
    // False while a batch touches this text.
    bool canUseHighlights() const;
    void fetchData();
    // The part of the shown text whose painting a coding at row index changes: its own range,
    // widened by the neighbouring rows that overlap it.
    QPair<int, int> getAffectedRange(int index, const Highlight &highlight) const;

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

public slots:
    void reload();
    void delayedReload();

private slots:
    void delayedUpdatePositions();
    void updatePositions(bool notifyChanges = true);
    void doReloadData(QList<Highlight> list, int sourceId, int questionId);
    void onHighlightSaved(Highlight highlight);
    void onHighlightDeleted(Highlight highlight);
    void onBatchHighlightChanged(QSet<int> sources, QSet<int> questions);
    void updateReadOnly(bool ro);
    void maybeReloadData(int sourceId, int questionId);
    void motifColorChanged(Motif motif);

private:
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

    QTimer m_positionTimer;
    QPointer<TessaroTextEdit> m_textEdit;
    int m_questionId = -1;
    int m_sourceId = -1;
    int m_sourceOffset = 0;
    int m_sourceLength = -1;
    int m_columns = 1;
    double m_lineHeight = 0;
    bool m_readOnly = true;
    QSharedPointer<Reply<QList<Highlight>>> m_pendingReply;
};
