#include "linetops.h"

#include <QAbstractTextDocumentLayout>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtQuick/private/qquicktextedit_p.h>

LineTops::LineTops(QQuickTextEdit *item)
{
    if (!item || !item->textDocument())
        return;
    m_document = item->textDocument()->textDocument();
    m_textLength = qMax(0, m_document->characterCount() - 1);
    // The item shifts the document by its padding and alignment, the same for every position.
    m_offset = item->positionToRectangle(0).y() - documentTop(0);
}

qreal LineTops::top(int position) const
{
    return m_document ? documentTop(position) + m_offset : 0;
}

qreal LineTops::documentTop(int position) const
{
    // The same reading as the item's cursor rectangle: the block's place, plus the top of the
    // line that holds the position, or the block's own top before the block has lines.
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return 0;
    // The block's rectangle measures every line of the block for its size; only its top is
    // needed, the same for every position of the block.
    if (block.blockNumber() != m_cachedBlock) {
        m_cachedBlock = block.blockNumber();
        m_cachedTop = m_document->documentLayout()->blockBoundingRect(block).top();
    }
    const qreal blockTop = m_cachedTop;
    const QTextLayout *layout = block.layout();
    const int lines = layout ? layout->lineCount() : 0;
    if (lines == 0)
        return blockTop;
    // The line that Qt's lineForTextPosition finds: the first whose text, trailing blanks
    // included, ends after the position, and the last line for the block's end. Qt scans the
    // lines one by one; a paragraph of 1 MB has thousands of them, so search by halves.
    const int relative = position - block.position();
    int line = lines - 1;
    if (relative != block.length() - 1) {
        int low = 0;
        int high = lines;
        while (low < high) {
            const int middle = (low + high) / 2;
            const QTextLine candidate = layout->lineAt(middle);
            if (candidate.textStart() + candidate.textLength() > relative)
                high = middle;
            else
                low = middle + 1;
        }
        if (low == lines)
            return blockTop;
        line = low;
    }
    return blockTop + layout->lineAt(line).y();
}
