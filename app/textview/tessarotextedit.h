#pragma once

#include "highlight.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QtQuick/private/qquicktextedit_p.h>

#include <memory>

class HighlightsModel;
class MemosModel;
class QTextDocument;
class SourceHighlighter;

// The text item that shows one answer text, or a window of it, with its codings painted by its
// own highlighter and its codings and memos in its own two models. Read-only it shows answers to
// select and code; editable it is the answer editor's text area, with bold, italic and underline
// toggles.
//
// The item's document is built from the runs of the answer's plain text (QuestionAnswer), so
// that its positions count exactly the characters that the codings and memos of the answer count.
class TessaroTextEdit : public QQuickTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel *highlightsModel READ highlightsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *memosModel READ memosModel CONSTANT)
    Q_PROPERTY(SourceHighlighter *highlighter READ highlighter CONSTANT)
    Q_PROPERTY(int sourceId READ sourceId NOTIFY sourceIdChanged)
    Q_PROPERTY(int questionId READ questionId NOTIFY questionIdChanged)
    Q_PROPERTY(int currentHighlight READ currentHighlight WRITE setCurrentHighlight)
    Q_PROPERTY(int sourceOffset READ sourceOffset NOTIFY sourceOffsetChanged)
    Q_PROPERTY(bool autoRefreshHighlights READ autoRefreshHighlights WRITE setAutoRefreshHighlights
                   NOTIFY autoRefreshHighlightsChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)

public:
    explicit TessaroTextEdit(QQuickItem *parent = nullptr);
    ~TessaroTextEdit() override;

    QAbstractItemModel *highlightsModel() const;
    QAbstractItemModel *memosModel() const;
    SourceHighlighter *highlighter() const { return m_highlighter; }
    HighlightsModel *highlights() const { return m_highlightsModel; }
    MemosModel *memos() const { return m_memosModel; }
    int sourceId() const { return m_sourceId; }
    int questionId() const { return m_questionId; }
    int offset() const { return m_offset; }
    int currentHighlight() const;
    void setCurrentHighlight(int id);
    int sourceOffset() const;
    bool autoRefreshHighlights() const;
    void setAutoRefreshHighlights(bool autoRefresh);
    QString text() const;
    double lineHeight() const;
    void setLineHeight(double lineHeight);

    // The document's plain text, whose positions the codings count.
    QString plainText() const;

    Q_INVOKABLE void setAnswer(int questionId, int sourceId, QString answer, int offset);
    Q_INVOKABLE QString convertDocToRichtText();
    Q_INVOKABLE void setBold(int start, int end);
    Q_INVOKABLE void setItalic(int start, int end);
    Q_INVOKABLE void setUnderline(int start, int end);

    // The codings of the text while it is edited, as the change tracker keeps them.
    void setHighlights(const QList<Highlight> &list);
    // True once the item's construction as a QML object is complete.
    bool isUsable() const;

signals:
    void sourceOffsetChanged();
    void autoRefreshHighlightsChanged();
    void textChanged();
    void sourceIdChanged();
    void questionIdChanged();
    void lineHeightChanged();
    void offsetChanged();
    void answerLoaded();
    void answerPreloaded();

public slots:
    void rehighlight();

private slots:
    void highlightsReady(int sourceId, int questionId, int sourceOffset, int sourceLength);
    void memosReady(int sourceId, int questionId, int sourceOffset, int sourceLength);

private:
    struct PendingAnswer
    {
        int questionId = -1;
        int sourceId = -1;
        QString text;
        int offset = 0;
    };

    enum class Toggle { Bold, Italic, Underline };

    QTextDocument *document() const;
    // Lays the text out again: two width changes that cancel out.
    void relayout();
    // Replaces the document with the plain text of the answer markup, its runs formatted.
    void buildDocument(const QString &answer);
    bool acceptsReport(int sourceId, int questionId, int sourceOffset, int sourceLength) const;
    void toggle(Toggle which, int start, int end);

    std::unique_ptr<PendingAnswer> m_pending;
    SourceHighlighter *m_highlighter = nullptr;
    HighlightsModel *m_highlightsModel = nullptr;
    MemosModel *m_memosModel = nullptr;
    int m_sourceId = -1;
    int m_questionId = -1;
    int m_offset = 0;
    bool m_memosReady = false;
    bool m_highlightsReady = false;
};
