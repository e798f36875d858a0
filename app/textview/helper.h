#pragma once

#include <QPair>
#include <QString>

class QTextDocument;
class QTextFragment;

// The rich-text form in which answer texts are written: the plain text with <b>, <i> and <u>
// around formatted runs, wrapped in a body element that keeps white space. The answer editor
// saves in this form and the RTF and DOCX readers produce their answers through it.
class Helper
{
public:
    Helper() = delete;

    // The document in the rich-text answer form. "&", "<" and ">" of the text are written as
    // character references, so that the text reads back unchanged.
    static QString convertDocToRichtText(const QTextDocument *document);
    // The opening and the closing tags of one run: <b> when it is heavier than the document's
    // default font, <i> when italic, <u> when underlined, closed in the reverse order.
    static QPair<QString, QString> getTags(const QTextDocument *document,
                                           const QTextFragment &fragment);
    // The text inside the pre-wrap body, with a line feed after the opening and before the
    // closing tag.
    static QString addBodyTags(const QString &text);
    // The text without the wrapper that addBodyTags puts around it; each half is removed only
    // where it stands exactly at the start or at the end.
    static QString removeBodyTags(QString text);
    // A plain text (a text file, a PDF's text, pasted text, a CSV cell) as an answer in this
    // form: "&", "<" and ">" escaped, so that they stay text, inside the pre-wrap body. Its
    // characters are exactly the text's; an empty text stays empty.
    static QString richTextOfPlainText(const QString &text);
};
