/*
 * Builds the text item on QQuickTextEdit, with a highlighter and two models that it owns and to
 * which it forwards the highlight and line height calls. setAnswer starts a load: it keeps the ids
 * and the offset, rebuilds the document, clears both models and asks them to load for the new
 * text. The models report back through modelReady to highlightsReady and memosReady. The
 * highlighter stays off from setAnswer until a highlights report is accepted, and those two slots
 * emit answerLoaded only once both ready flags are set.
 */
#include "tessarotextedit.h"

#include "helper.h"
#include "highlighterlog.h"
#include "highlightsmodel.h"
#include "memosmodel.h"
#include "questionanswer.h"
#include "sourcehighlighter.h"
#include "tpjfile.h"

#include <QFont>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

TessaroTextEdit::TessaroTextEdit(QQuickItem *parent)
    : QQuickTextEdit(parent)
    , m_pending(std::make_unique<PendingAnswer>())
{
    setTextFormat(RichText);
    m_highlighter = new SourceHighlighter(this);
    m_highlightsModel = new HighlightsModel(this, TPJFile::instance()->dataHelper());
    m_memosModel = new MemosModel(this, TPJFile::instance()->dataHelper());

    // Connected before setAnswer can ask for a load, so a model that reported from within load()
    // would still be heard.
    connect(m_highlightsModel, &HighlightsModel::modelReady, this,
            &TessaroTextEdit::highlightsReady);
    connect(m_highlightsModel, &HighlightsModel::highlightAdded, m_highlighter,
            &SourceHighlighter::highlightAdded);
    connect(m_highlightsModel, &HighlightsModel::highlightRemoved, m_highlighter,
            &SourceHighlighter::highlightRemoved);
    connect(m_highlightsModel, &HighlightsModel::colorsChanged, m_highlighter,
            &SourceHighlighter::rehighlight);
    connect(m_memosModel, &MemosModel::modelReady, this, &TessaroTextEdit::memosReady);
    connect(m_highlighter, &SourceHighlighter::offsetChanged, this,
            &TessaroTextEdit::sourceOffsetChanged);
}

TessaroTextEdit::~TessaroTextEdit()
{
    // Everything here goes before the base class destructor runs, while the text item and its
    // document still exist. Left to QObject's deletion of children, it would go after them.
    m_highlighter->setEnabled(false);
    delete m_highlighter;
    delete m_highlightsModel;
    delete m_memosModel;
    m_pending.reset();
}

QAbstractItemModel *TessaroTextEdit::highlightsModel() const
{
    return m_highlightsModel;
}

QAbstractItemModel *TessaroTextEdit::memosModel() const
{
    return m_memosModel;
}

int TessaroTextEdit::currentHighlight() const
{
    return m_highlighter->currentHighlight();
}

void TessaroTextEdit::setCurrentHighlight(int id)
{
    if (id != m_highlighter->currentHighlight())
        m_highlighter->setCurrentHighlight(id);
}

int TessaroTextEdit::sourceOffset() const
{
    return m_highlighter->offset();
}

bool TessaroTextEdit::autoRefreshHighlights() const
{
    return m_highlighter->autoRefreshHighlights();
}

void TessaroTextEdit::setAutoRefreshHighlights(bool autoRefresh)
{
    if (autoRefresh == m_highlighter->autoRefreshHighlights())
        return;
    m_highlighter->setAutoRefreshHighlights(autoRefresh);
    emit autoRefreshHighlightsChanged();
}

// Plain text, although the item is in RichText mode, where QQuickTextEdit's own text property
// would give markup.
QString TessaroTextEdit::text() const
{
    return plainText();
}

QString TessaroTextEdit::plainText() const
{
    return document()->toPlainText();
}

double TessaroTextEdit::lineHeight() const
{
    return m_highlightsModel->lineHeight();
}

void TessaroTextEdit::setLineHeight(double lineHeight)
{
    // A height that differs by rounding alone counts as unchanged and emits nothing.
    if (qFuzzyCompare(lineHeight, m_highlightsModel->lineHeight()))
        return;
    m_highlightsModel->setLineHeight(lineHeight);
    emit lineHeightChanged();
}

bool TessaroTextEdit::isUsable() const
{
    return isComponentComplete();
}

void TessaroTextEdit::rehighlight()
{
    if (isComponentComplete())
        m_highlighter->reloadModel();
}

// The base class's textDocument() is not const, hence the cast; the second call unwraps the
// QTextDocument from its QML wrapper.
QTextDocument *TessaroTextEdit::document() const
{
    return const_cast<TessaroTextEdit *>(this)->textDocument()->textDocument();
}

void TessaroTextEdit::relayout()
{
    // Setting the width an item already has does nothing, so the width must really change: 300
    // becomes 310, then 300 again.
    setWidth(width() + 10);
    setWidth(width() - 10);
}

void TessaroTextEdit::buildDocument(const QString &answer)
{
    // Qt's rich-text reader and the entity model read some markup differently (line feeds at
    // the body's edges, blanks between blocks); the entity model's runs are what codings count.
    const QuestionAnswer parsed(-1, -1, -1, QString(), answer, QDateTime());
    QTextDocument *doc = document();
    const bool undoEnabled = doc->isUndoRedoEnabled();
    // Switching undo off also clears the document's undo stack, so undo in the editor cannot bring
    // back the answer shown before.
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Removing the text leaves one block with its old format, which the new text would otherwise
    // inherit.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    for (const QuestionAnswer::TextRun &run : parsed.textRuns()) {
        // A fresh format for each run, so that bold from one run does not carry into the next.
        QTextCharFormat format;
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        if (run.italic)
            format.setFontItalic(true);
        if (run.underline)
            format.setFontUnderline(true);
        // A line feed in the run starts a new block and still counts as one character in
        // toPlainText(), so positions stay aligned.
        cursor.insertText(run.text, format);
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undoEnabled);
}

void TessaroTextEdit::setAnswer(int questionId, int sourceId, QString answer, int offset)
{
    *m_pending = {questionId, sourceId, answer, offset};

    // Off before the document changes, so that the old answer's highlights are not painted onto
    // the new text.
    m_highlighter->setEnabled(false);
    relayout();

    buildDocument(m_pending->text);

    // Compared before the members are overwritten, while the signals wait until the end, when
    // receivers can read all the new values. Another source's answer to the same question emits
    // sourceIdChanged but not questionIdChanged.
    const bool questionChanged = m_pending->questionId != m_questionId;
    const bool sourceChanged = m_pending->sourceId != m_sourceId;
    const bool offsetDiffers = m_pending->offset != m_offset;
    m_questionId = m_pending->questionId;
    m_sourceId = m_pending->sourceId;
    m_offset = m_pending->offset;

    m_highlightsModel->setData({});
    m_memosModel->setData({});
    emit answerLoaded();
    // Lowered before the loads start, so that a report from within load() would count for this
    // answer.
    m_highlightsReady = false;
    m_memosReady = false;
    // Counted in the rebuilt document, so without markup: a bold "ab" has length 2.
    const int length = plainText().size();
    m_highlightsModel->load(m_sourceId, m_questionId, m_offset, length);
    m_memosModel->load(m_sourceId, m_questionId, m_offset, length);
    if (!isReadOnly())
        emit answerPreloaded();

    emit textChanged();
    if (questionChanged)
        emit questionIdChanged();
    if (sourceChanged)
        emit sourceIdChanged();
    if (offsetDiffers)
        emit offsetChanged();
}

bool TessaroTextEdit::acceptsReport(int sourceId, int questionId, int sourceOffset,
                                    int sourceLength) const
{
    const bool otherText = sourceId != m_sourceId || questionId != m_questionId;
    const bool otherWindow = sourceOffset != m_offset || sourceLength != plainText().size();
    return !(otherText && isReadOnly() && otherWindow);
}

void TessaroTextEdit::highlightsReady(int sourceId, int questionId, int sourceOffset,
                                      int sourceLength)
{
    if (!acceptsReport(sourceId, questionId, sourceOffset, sourceLength))
        return;
    m_highlightsReady = true;
    // The items are handed over before the highlighter is switched on, so that it starts with this
    // answer's list.
    m_highlighter->setModel(m_highlightsModel->items());
    m_highlighter->setEnabled(true);
    relayout();
    if (m_memosReady)
        emit answerLoaded();
}

void TessaroTextEdit::memosReady(int sourceId, int questionId, int sourceOffset, int sourceLength)
{
    if (!acceptsReport(sourceId, questionId, sourceOffset, sourceLength))
        return;
    m_memosReady = true;
    if (m_highlightsReady)
        emit answerLoaded();
}

void TessaroTextEdit::setHighlights(const QList<Highlight> &list)
{
    // The list is filed under the ids of the text now shown, so setAnswer has to come first.
    m_highlightsModel->setExternalHighlights(list, m_sourceId, m_questionId);
}

QString TessaroTextEdit::convertDocToRichtText()
{
    return Helper::convertDocToRichtText(document());
}

void TessaroTextEdit::setBold(int start, int end)
{
    toggle(Toggle::Bold, start, end);
}

void TessaroTextEdit::setItalic(int start, int end)
{
    toggle(Toggle::Italic, start, end);
}

void TessaroTextEdit::setUnderline(int start, int end)
{
    toggle(Toggle::Underline, start, end);
}

// Removes the attribute if the whole range has it, else gives it to the whole range. With only
// characters 2 to 4 of [2, 6) bold, the first call makes all four bold and a second call clears
// them.
void TessaroTextEdit::toggle(Toggle which, int start, int end)
{
    auto has = [which](const QTextCharFormat &format) {
        switch (which) {
        case Toggle::Bold:
            return format.fontWeight() == QFont::Bold;
        case Toggle::Italic:
            return format.fontItalic();
        case Toggle::Underline:
            return format.fontUnderline();
        }
        return false;
    };

    QTextDocument *doc = document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    // Every character of the range has the attribute until one is found without it.
    bool all = true;
    // charFormat() describes the character before the cursor, so the scan starts at start + 1: for
    // [2, 6) it visits positions 3 to 6.
    for (int position = start + 1; start != end && position <= end; ++position) {
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        if (!has(cursor.charFormat())) {
            all = false;
            break;
        }
    }
    // The scan may have stopped early, so the full range is selected again.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);

    QTextCharFormat format;
    switch (which) {
    case Toggle::Bold:
        format.setFontWeight(all ? doc->defaultFont().weight() : int(QFont::Bold));
        break;
    case Toggle::Italic:
        format.setFontItalic(!all);
        break;
    case Toggle::Underline:
        format.setFontUnderline(!all);
        break;
    }
    // Merging touches just the attribute set above, so bold text made italic stays bold.
    cursor.mergeCharFormat(format);
    cursor.endEditBlock();
}

#include "moc_tessarotextedit.cpp"
