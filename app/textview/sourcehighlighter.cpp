/*
 * Paints the codings of an answer into the text item's document as background and text colours.
 * The codings come in as a list or one by one and are kept in order; each change first works out
 * overlaps and reach anew, then repaints. A repaint is sent as a contentsChange signal of equal
 * counts, which onContentsChange answers by computing the formats of each block and marking the
 * changed stretch dirty once. Overlapping codings share one colour over their whole joint span,
 * and the current coding is painted above everything else.
 */
#include "sourcehighlighter.h"

#include "contrastcolor.h"
#include "highlighterlog.h"
#include "tessarotextedit.h"
#include "tpjfile.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

const QColor &overlapColor()
{
    static const QColor color(QStringLiteral("#375687"));
    return color;
}

} // namespace

// The cast picks the base constructor that takes a plain parent; a bare nullptr would fit the one
// for a document as well. The document is attached later, through setTarget.
SourceHighlighter::SourceHighlighter(TessaroTextEdit *target)
    : QSyntaxHighlighter(static_cast<QObject *>(nullptr))
    , m_file(TPJFile::instance())
{
    // Entry 0 of both lists stands for unpainted text. It has to be there first, because the two
    // lists share their indexes and blockFormats treats 0 as no format.
    m_formats.append(QTextCharFormat());
    m_formatColors.append(QColor());
    setTarget(target);
}

SourceHighlighter::~SourceHighlighter() = default;

void SourceHighlighter::setTarget(TessaroTextEdit *target)
{
    m_target = target;
    if (!target) {
        attach(nullptr);
        return;
    }
    // The item's textDocument property.
    QQuickTextDocument *quickDocument = target->textDocument();
    if (quickDocument && quickDocument->textDocument()) {
        attach(quickDocument->textDocument());
        reloadModel();
    } else {
        attach(nullptr);
    }
    emit targetChanged();
}

// Moves the highlighter to another document, or to none when given null. The old document's signal
// is cut first, so that its later changes no longer reach this object.
void SourceHighlighter::attach(QTextDocument *document)
{
    if (m_document)
        disconnect(m_document, &QTextDocument::contentsChange, this,
                   &SourceHighlighter::onContentsChange);
    m_document = document;
    setDocument(document);
    if (!document)
        return;
    // The blocks of a change are reformatted here, with one relayout for all of them, in place
    // of the base class's relayout per block.
    disconnect(document, SIGNAL(contentsChange(int, int, int)), this,
               SLOT(_q_reformatBlocks(int, int, int)));
    connect(document, &QTextDocument::contentsChange, this, &SourceHighlighter::onContentsChange);
}

QObject *SourceHighlighter::file() const
{
    return m_file.data();
}

void SourceHighlighter::setFile(QObject *file)
{
    // An object of another type gives null, and then componentReady is false and blocks get no
    // formats.
    m_file = qobject_cast<TPJFile *>(file);
    emit fileChanged();
    reloadModel();
}

void SourceHighlighter::setQuestionId(int questionId)
{
    if (questionId == m_questionId)
        return;
    m_questionId = questionId;
    emit questionIdChanged();
    reloadModel();
}

void SourceHighlighter::setSourceId(int sourceId)
{
    if (sourceId == m_sourceId)
        return;
    m_sourceId = sourceId;
    emit sourceIdChanged();
    reloadModel();
}

void SourceHighlighter::setOffset(int offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    emit offsetChanged();
}

void SourceHighlighter::setAutoRefreshHighlights(bool autoRefresh)
{
    if (autoRefresh == m_autoRefreshHighlights)
        return;
    m_autoRefreshHighlights = autoRefresh;
    emit autoRefreshHighlightsChanged();
    // Reloads are skipped while the switch is off, so turning it on makes up for them. Lists
    // handed to setModel are taken in either state.
    if (autoRefresh)
        reloadModel();
}

void SourceHighlighter::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    // When switched off, blockFormats returns nothing, so this same pass removes the paint.
    rehighlight();
}

void SourceHighlighter::setCurrentHighlightOnly(bool currentOnly)
{
    if (currentOnly == m_currentHighlightOnly)
        return;
    m_currentHighlightOnly = currentOnly;
    emit currentHighlightOnlyChanged();
    requestDelayedRehighlight(0);
}

bool SourceHighlighter::componentReady() const
{
    return m_enabled && m_document && m_target && m_file;
}

// Fetches nothing: the codings come through setModel. It works out the overlaps of the codings
// already held and asks for a repaint.
void SourceHighlighter::reloadModel()
{
    if (!m_autoRefreshHighlights || !m_enabled || !m_document || !m_target || !m_file)
        return;
    // Without a valid question and source there is no answer whose codings could be kept.
    if (m_questionId <= 0 || m_sourceId <= 0) {
        m_codings.clear();
        updateOverlappingRanges();
        return;
    }
    updateOverlappingRanges();
    requestDelayedRehighlight(0);
}

// Takes a whole new list, which must already be in coding order: the overlap pass and the early
// stop in blockFormats both depend on ascending starts.
void SourceHighlighter::setModel(QList<Highlight> highlightsModel)
{
    // A list that still shares its data with m_codings is the same list. The overlap pass writes
    // into m_codings, which detaches it first, so the caller's copy keeps its own flags.
    if (!highlightsModel.isSharedWith(m_codings))
        m_codings = highlightsModel;
    updateOverlappingRanges();
    if (componentReady())
        requestDelayedRehighlight(0);
}

void SourceHighlighter::requestDelayedRehighlight(int milliseconds)
{
    // Requests made before the timer fires fold into one repaint, at the time the first one asked
    // for. Setting the question and then the source thus paints once.
    if (m_rehighlightPending)
        return;
    m_rehighlightPending = true;
    QTimer::singleShot(milliseconds, this, &SourceHighlighter::delayedRehighlight);
}

void SourceHighlighter::delayedRehighlight()
{
    if (!m_rehighlightPending)
        return;
    m_rehighlightPending = false;
    rehighlight();
}

// Repaints the whole document through repaintRange in place of the base class's pass over the
// blocks. A selection is taken off for the repaint and put back afterwards.
void SourceHighlighter::rehighlight()
{
    if (!m_document || !m_target)
        return;
    const int selectionStart = m_target->selectionStart();
    const int selectionEnd = m_target->selectionEnd();
    const bool selected = selectionStart != selectionEnd;
    if (selected)
        m_target->deselect();
    ++m_repaintCount;
    repaintRange(0, m_document->characterCount());
    if (selected)
        m_target->select(selectionStart, selectionEnd);
}

// Finds the groups of codings that overlap, in one pass over the ordered list, and records the
// joint span of each group. It also fills m_reach, the furthest end among the codings up to each
// index. It must run after every change of m_codings, since blockFormats uses the indexes of
// m_reach for m_codings.
void SourceHighlighter::updateOverlappingRanges()
{
    m_overlapRuns.clear();
    m_reach.resize(m_codings.size());
    if (m_codings.isEmpty())
        return;
    Highlight &first = m_codings.first();
    first.setOverlapping(false);
    int runStart = first.start();
    int runEnd = first.end();
    // Whether the open run has been recorded, as the last of the runs.
    bool recorded = false;
    m_reach[0] = first.end();
    for (int i = 1; i < m_codings.size(); ++i) {
        Highlight &coding = m_codings[i];
        // A long coding can outlast later ones: codings 0 to 50, 10 to 20 and 60 to 70 have the
        // reaches 50, 50 and 70. Unlike the ends themselves, these never descend and so can be
        // searched by halves.
        m_reach[i] = std::max(m_reach[i - 1], coding.end());
        // Codings that only touch do not overlap: after 0 to 10 and 5 to 20 the run is 0 to 20,
        // and a coding from 20 to 30 starts a new one.
        if (coding.start() < runEnd && runStart < coding.end()) {
            coding.setOverlapping(true);
            // The coding before is enough: later members of a run were marked when they joined, so
            // only the run's first coding can still be unmarked, and it is the one before when the
            // second joins.
            m_codings[i - 1].setOverlapping(true);
            runEnd = std::max(runEnd, coding.end());
            // A run is recorded when its second coding joins, so a coding that stands alone never
            // appears among the runs.
            if (recorded)
                m_overlapRuns.last().second = runEnd;
            else
                m_overlapRuns.append({runStart, runEnd});
            recorded = true;
        } else {
            coding.setOverlapping(false);
            runStart = coding.start();
            runEnd = coding.end();
            recorded = false;
        }
    }
}

// Makes the coding with this id the current one and repaints where the old and the new one lie. An
// id of 0 or less, or one that is not listed, leaves no current coding.
void SourceHighlighter::setCurrentHighlight(int id)
{
    if (id == m_current.getId())
        return;
    const Highlight old = m_current;
    // Replaced before any repaint, because blockFormats reads m_current; painting first would show
    // the old coding again.
    m_current = Highlight();
    if (id > 0) {
        for (const Highlight &coding : qAsConst(m_codings)) {
            if (coding.getId() == id) {
                m_current = coding;
                break;
            }
        }
    }
    // Overlapping places are painted in one go: 10 to 20 and 15 to 30 become a single repaint from
    // 10 with length 20.
    if (old.isValid() && m_current.isValid() && old.isOverlapping(m_current)) {
        const int start = std::min(old.start(), m_current.start());
        const int end = std::max(old.end(), m_current.end());
        repaintRange(start, std::max(0, end - start));
    } else {
        if (old.isValid())
            repaintRange(old.start(), old.length());
        if (m_current.isValid())
            repaintRange(m_current.start(), m_current.length());
    }
    emit currentHighlightChanged();
}

// The affected range holds a start and an end, not a length. If 10 to 30 comes in and the listed
// coding lay at 5 to 12, the repaint covers 5 to 30.
void SourceHighlighter::highlightAdded(Highlight highlight, QPair<int, int> affectedRange)
{
    // A coding pushed again under an id that is listed replaces the listed one: one coding is
    // never painted twice, nor as its own overlap. Where it was is painted again too.
    const int id = highlight.getId();
    const auto listed = std::find_if(m_codings.begin(), m_codings.end(),
                                     [id](const Highlight &coding) { return coding.getId() == id; });
    if (listed != m_codings.end()) {
        affectedRange.first = std::min(affectedRange.first, listed->start());
        affectedRange.second = std::max(affectedRange.second, listed->end());
        m_codings.erase(listed);
    }
    // After every coding that is not ordered after it, as a stable sort would place it.
    const auto at = std::upper_bound(m_codings.begin(), m_codings.end(), highlight);
    m_codings.insert(at, highlight);
    // Must come before the repaint, which relies on flags, runs and reaches that match the new
    // list.
    updateOverlappingRanges();
    qCDebug(highlighterC) << "coding added" << id << affectedRange;
    repaintRange(affectedRange.first, affectedRange.second - affectedRange.first);
}

void SourceHighlighter::highlightRemoved(Highlight highlight, QPair<int, int> affectedRange)
{
    const int id = highlight.getId();
    const auto found = std::find_if(m_codings.begin(), m_codings.end(),
                                    [id](const Highlight &coding) { return coding.getId() == id; });
    // An id that is not listed changes nothing, so there is nothing to repaint.
    if (found == m_codings.end())
        return;
    m_codings.erase(found);
    updateOverlappingRanges();
    qCDebug(highlighterC) << "coding removed" << id << affectedRange;
    repaintRange(affectedRange.first, affectedRange.second - affectedRange.first);
}

void SourceHighlighter::repaintRange(int position, int length)
{
    if (!m_document)
        return;
    const int total = m_document->characterCount();
    // The position is clamped first because the limit of the length depends on it. In a document
    // of 100 characters, position 90 with length 30 becomes 90 with length 10.
    position = std::clamp(position, 0, total);
    length = std::clamp(length, 0, total - position);
    // Equal removed and added counts: a repaint, never an edit.
    emit m_document->contentsChange(position, length, length);
}

// Answers real edits and the repaints of repaintRange alike. Whole blocks are formatted, from the
// one that holds the start to the one that holds the end of the change.
void SourceHighlighter::onContentsChange(int from, int charsRemoved, int charsAdded)
{
    if (!m_document)
        return;
    QTextBlock block = m_document->findBlock(from);
    if (!block.isValid())
        return;
    // After a removal the search goes one character further, so that a block just behind the
    // removed text is formatted too.
    const QTextBlock last = m_document->findBlock(from + charsAdded + (charsRemoved > 0 ? 1 : 0));
    const int endPosition = last.isValid() ? last.position() + last.length()
                                           : m_document->characterCount();
    int dirtyFrom = -1;
    int dirtyTo = -1;
    for (; block.isValid() && block.position() < endPosition; block = block.next()) {
        const QVector<QTextLayout::FormatRange> ranges = blockFormats(block);
        QTextLayout *layout = block.layout();
        // A block whose formats stay the same is not marked, so a repaint that changes nothing
        // costs no relayout.
        if (layout->formats() == ranges)
            continue;
        layout->setFormats(ranges);
        if (dirtyFrom < 0)
            dirtyFrom = block.position();
        dirtyTo = block.position() + block.length();
    }
    // One stretch from the first changed block to the last, unchanged blocks between them
    // included: changes in blocks 0 to 10 and 30 to 40 mark 0 to 40.
    if (dirtyFrom >= 0)
        m_document->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
}

// The base class's own route to a block, used by the pass it schedules after setDocument. It takes
// its ranges from blockFormats, so both routes paint the same.
void SourceHighlighter::highlightBlock(const QString &text)
{
    Q_UNUSED(text)
    for (const QTextLayout::FormatRange &range : blockFormats(currentBlock()))
        setFormat(range.start, range.length, range.format);
}

// Returns the index of the format for a colour and adds the format at first use. Entries are never
// removed, so an index stays valid while a block is being painted.
int SourceHighlighter::formatIndexFor(const QColor &color) const
{
    // The search starts at 1, so the placeholder colour at 0 is never taken for a match.
    const int found = m_formatColors.indexOf(color, 1);
    if (found > 0)
        return found;
    QTextCharFormat format;
    format.setBackground(QBrush(color));
    format.setForeground(QBrush(contrastFontColor(color)));
    m_formats.append(format);
    m_formatColors.append(color);
    return m_formats.size() - 1;
}

// Works out the coloured stretches of one block by painting an index for each character and then
// gathering equal neighbours. Positions in the result count from the start of the block, as the
// line layout expects, while codings and runs count from the start of the document.
QVector<QTextLayout::FormatRange> SourceHighlighter::blockFormats(const QTextBlock &block) const
{
    QVector<QTextLayout::FormatRange> ranges;
    if (!componentReady() || m_codings.isEmpty())
        return ranges;
    // The length of a block includes its separator, so an empty paragraph comes to 0 here and has
    // nothing to paint.
    const int length = block.length() - 1;
    if (length <= 0)
        return ranges;
    const int bs = block.position();
    const int be = bs + length;

    // The format index of each character of the block, painted in order: later paint wins.
    QVector<int> paint(length, 0);
    auto fill = [&](int from, int to, int index) {
        // Clipped to the block: with a block from 100 to 120, a coding from 95 to 105 paints the
        // entries 0 to 4.
        from = std::max(from, bs);
        to = std::min(to, be);
        for (int i = from; i < to; ++i)
            paint[i - bs] = index;
    };

    // Every coding before the first whose reach passes bs ends at or before the block.
    const int first = static_cast<int>(std::upper_bound(m_reach.begin(), m_reach.end(), bs)
                                       - m_reach.begin());
    for (int i = first; i < m_codings.size(); ++i) {
        const Highlight &coding = m_codings.at(i);
        // The starts ascend, so no later coding can reach into this block either.
        if (coding.start() >= be)
            break;
        // Overlapping codings are left to their run, which is painted below over its whole span.
        if (coding.overlapping() || coding.end() <= bs)
            continue;
        fill(coding.start(), coding.end(), formatIndexFor(coding.color()));
    }
    // The runs are disjoint and in order, so their ends ascend too.
    auto run = std::upper_bound(m_overlapRuns.begin(), m_overlapRuns.end(), bs,
                                [](int position, const QPair<int, int> &r) {
                                    return position < r.second;
                                });
    if (run != m_overlapRuns.end() && run->first < be) {
        const int overlapIndex = formatIndexFor(overlapColor());
        for (; run != m_overlapRuns.end() && run->first < be; ++run)
            fill(run->first, run->second, overlapIndex);
    }
    // Painted last, so the current coding shows its own colour even inside an overlap.
    if (m_current.isValid() && m_current.start() < be && bs < m_current.end())
        fill(m_current.start(), m_current.end(), formatIndexFor(m_current.color()));

    for (int i = 0; i < length;) {
        const int index = paint.at(i);
        int j = i + 1;
        // Indexes 0, 0, 3, 3, 0 give one range with start 2 and length 2. Neighbouring codings of
        // the same colour share an index and so become one range.
        while (j < length && paint.at(j) == index)
            ++j;
        if (index != 0) {
            QTextLayout::FormatRange range;
            range.start = i;
            range.length = j - i;
            range.format = m_formats.at(index);
            ranges.append(range);
        }
        i = j;
    }
    return ranges;
}

#include "moc_sourcehighlighter.cpp"
