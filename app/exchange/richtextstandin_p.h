#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

// TEMPORARY: stands in for the text view's rich-text helpers until they land in tessaro_textview.
// When they do, rtftextextractor.cpp and docxtextextractor.cpp call Helper::convertDocToRichtText
// and Helper::addBodyTags in place of these two functions (one line each, marked there), and this
// file goes. The body wrapper is the answers' exact form; the tags are the minimum the extraction
// tests need (one tag per formatted fragment, opened in the order b, i, u).
namespace RichTextStandIn {

inline QString addBodyTags(const QString &text)
{
    return QStringLiteral("<body style=\"white-space: pre-wrap;\">\n%1\n</body>").arg(text);
}

inline QString convertDocToRichtText(QTextDocument *document)
{
    QString text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString open;
            QString close;
            if (format.fontWeight() > QFont::Normal) {
                open += QLatin1String("<b>");
                close.prepend(QLatin1String("</b>"));
            }
            if (format.fontItalic()) {
                open += QLatin1String("<i>");
                close.prepend(QLatin1String("</i>"));
            }
            if (format.fontUnderline()) {
                open += QLatin1String("<u>");
                close.prepend(QLatin1String("</u>"));
            }
            QString fragmentText = fragment.text();
            fragmentText.replace(QChar::LineSeparator, QLatin1Char('\n'));
            text += open + fragmentText + close;
        }
    }
    return addBodyTags(text);
}

} // namespace RichTextStandIn
