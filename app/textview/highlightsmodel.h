#pragma once

#include "highlight.h"
#include "imodellist.h"
#include "reply.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>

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
    void doReloadData(QList<Highlight> list, int sourceId, int questionId);
    void updateReadOnly(bool ro);

private:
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
