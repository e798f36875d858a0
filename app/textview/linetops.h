#pragma once

#include <QPointer>

class QQuickTextEdit;
class QTextDocument;

// The top of the line that holds a position of a text item, in the item's coordinates: the y of
// the item's positionToRectangle for that position, read from the block's line layout. Asking the
// item for the rectangle makes Qt shape the line again for its x, which the strips beside the
// text never need; over thousands of positions that shaping dominates a layout.
class LineTops
{
public:
    // Measures the item's offset of the document once; the item's layout must not change while
    // the value is in use (it keeps the top of the last block it read).
    explicit LineTops(QQuickTextEdit *item);

    qreal top(int position) const;
    // The number of characters of the item's plain text.
    int textLength() const { return m_textLength; }

private:
    qreal documentTop(int position) const;

    QTextDocument *m_document = nullptr;
    qreal m_offset = 0;
    mutable int m_cachedBlock = -1;
    mutable qreal m_cachedTop = 0;
    int m_textLength = 0;
};
