#pragma once

#include "highlight.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QVector>

class TessaroTextEdit;
class TPJFile;
class QTextBlock;

// Paints the codings of one text item into its document: each coding in its motif's colour,
// text covered by overlapping codings in one fixed colour, and the current coding on top.
//
// Repaints of a range are asked for by the document's content-change notice with equal removed
// and added counts. The highlighter reformats the blocks of a notice itself: it sets each block's
// formats as highlightBlock computes them and marks the whole range dirty once, so that the
// document is laid out once per repaint rather than once per block.
class SourceHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
    Q_PROPERTY(TessaroTextEdit *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QObject *file READ file WRITE setFile NOTIFY fileChanged)
    Q_PROPERTY(int questionId READ questionId WRITE setQuestionId NOTIFY questionIdChanged)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)
    Q_PROPERTY(int currentHighlight READ currentHighlight WRITE setCurrentHighlight NOTIFY
                   currentHighlightChanged)
    Q_PROPERTY(int offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(bool autoRefreshHighlights READ autoRefreshHighlights WRITE setAutoRefreshHighlights
                   NOTIFY autoRefreshHighlightsChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool currentHighlightOnly READ currentHighlightOnly WRITE setCurrentHighlightOnly
                   NOTIFY currentHighlightOnlyChanged)

public:
    explicit SourceHighlighter(TessaroTextEdit *target = nullptr);
    ~SourceHighlighter() override;

    TessaroTextEdit *target() const { return m_target; }
    void setTarget(TessaroTextEdit *target);
    QObject *file() const;
    void setFile(QObject *file);
    int questionId() const { return m_questionId; }
    void setQuestionId(int questionId);
    int sourceId() const { return m_sourceId; }
    void setSourceId(int sourceId);
    int currentHighlight() const { return m_current.getId(); }
    void setCurrentHighlight(int id);
    int offset() const { return m_offset; }
    void setOffset(int offset);
    bool autoRefreshHighlights() const { return m_autoRefreshHighlights; }
    void setAutoRefreshHighlights(bool autoRefresh);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool currentHighlightOnly() const { return m_currentHighlightOnly; }
    void setCurrentHighlightOnly(bool currentOnly);

    // Refreshes the overlap runs and asks for a repaint (see the algorithm in the .cpp).
    Q_INVOKABLE void reloadModel();
    // Replaces the codings, which must be in ascending order.
    Q_INVOKABLE void setModel(QList<Highlight> highlightsModel);

    // One repaint after ms milliseconds, however often it is asked for until then.
    void requestDelayedRehighlight(int milliseconds);
    void updateOverlappingRanges();
    bool componentReady() const;

    const QList<Highlight> &codings() const { return m_codings; }
    const QVector<QPair<int, int>> &overlapRuns() const { return m_overlapRuns; }
    // How many whole repaints have run; for tests and measurements.
    int repaintCount() const { return m_repaintCount; }

signals:
    void targetChanged();
    void questionIdChanged();
    void sourceIdChanged();
    void currentHighlightChanged();
    void fileChanged();
    void offsetChanged();
    void autoRefreshHighlightsChanged();
    void enabledChanged();
    void currentHighlightOnlyChanged();

public slots:
    // Repaints the whole document, keeping the target's selection.
    void rehighlight();
    void highlightAdded(Highlight highlight, QPair<int, int> affectedRange);
    void highlightRemoved(Highlight highlight, QPair<int, int> affectedRange);

protected:
    void highlightBlock(const QString &text) override;

private slots:
    void delayedRehighlight();
    void onContentsChange(int from, int charsRemoved, int charsAdded);

private:
    void attach(QTextDocument *document);
    // Asks for a repaint of length characters from position through the content-change notice.
    void repaintRange(int position, int length);
    // The ranges of one block in block positions, formats merged where they are equal.
    QVector<QTextLayout::FormatRange> blockFormats(const QTextBlock &block) const;
    int formatIndexFor(const QColor &color) const;

    QPointer<TessaroTextEdit> m_target;
    QPointer<TPJFile> m_file;
    QPointer<QTextDocument> m_document;
    QList<Highlight> m_codings;
    // The largest end among the codings up to each index: the walk over a block starts at the
    // first coding whose prefix reaches into it.
    QVector<int> m_reach;
    int m_questionId = -1;
    int m_sourceId = -1;
    int m_offset = 0;
    bool m_autoRefreshHighlights = true;
    bool m_enabled = false;
    bool m_rehighlightPending = false;
    bool m_currentHighlightOnly = false;
    QVector<QPair<int, int>> m_overlapRuns;
    Highlight m_current;
    // The formats in use, one per colour; index 0 is no format.
    mutable QVector<QTextCharFormat> m_formats;
    mutable QVector<QColor> m_formatColors;
    int m_repaintCount = 0;
};
