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
    const qreal blockTop = m_document->documentLayout()->blockBoundingRect(block).top();
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(position - block.position())
                                  : QTextLine();
    return line.isValid() ? blockTop + line.y() : blockTop;
}
