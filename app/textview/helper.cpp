/*
 * Writes answer texts as escaped text in a fixed body wrapper, either from a formatted document or
 * from plain text. Both ways share the escaping and the wrapper strings, so removeBodyTags can
 * strip exactly what was added; it leaves the character references inside as they are.
 */
#include "helper.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

const QString &bodyOpen()
{
    static const QString text = QStringLiteral("<body style=\"white-space: pre-wrap;\">\n");
    return text;
}

const QString &bodyClose()
{
    static const QString text = QStringLiteral("\n</body>");
    return text;
}

// Each character is read once from the source text, so the "&" of a reference just written is not
// escaped again.
void appendEscaped(QString &out, const QString &text, int from, int length)
{
    const int end = from + length;
    for (int i = from; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
}

} // namespace

QString Helper::convertDocToRichtText(const QTextDocument *document)
{
    const QString plain = document->toPlainText();
    QString out;
    out.reserve(plain.size() + plain.size() / 8);
    // Fragment positions are positions in the plain text; the runs are written in order, each
    // formatted one between its tags, the text between them escaped as it is.
    int written = 0;
    // Runs without tags are skipped and written later as part of the gap before the next formatted
    // run, together with the line feeds between blocks. For "a<b c" with a bold "c", the run
    // starts at 4: the gap gives "a&lt;b " and the run "<b>c</b>".
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QPair<QString, QString> tags = getTags(document, fragment);
            if (tags.first.isEmpty())
                continue;
            // Both ends are capped at the text's length, which keeps appendEscaped from reading
            // past it.
            const int start = std::min<int>(fragment.position(), plain.size());
            const int end = std::min<int>(start + fragment.length(), plain.size());
            appendEscaped(out, plain, written, start - written);
            out += tags.first;
            appendEscaped(out, plain, start, end - start);
            out += tags.second;
            written = end;
        }
    }
    // Writes what follows the last formatted run, or the whole text when there was none.
    appendEscaped(out, plain, written, plain.size() - written);
    return addBodyTags(out);
}

QPair<QString, QString> Helper::getTags(const QTextDocument *document, const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    QString open;
    QString close;
    // The weight is compared with the default font, so text in a document that is bold by default
    // gets no <b> for that alone.
    if (format.fontWeight() > document->defaultFont().weight()) {
        open += QLatin1String("<b>");
        // Prepending keeps the tags nested: bold italic text opens with "<b><i>" and closes with
        // "</i></b>".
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
    return {open, close};
}

QString Helper::addBodyTags(const QString &text)
{
    return bodyOpen() + text + bodyClose();
}

QString Helper::removeBodyTags(QString text)
{
    if (text.startsWith(bodyOpen()))
        text.remove(0, bodyOpen().size());
    if (text.endsWith(bodyClose()))
        text.chop(bodyClose().size());
    return text;
}

QString Helper::richTextOfPlainText(const QString &text)
{
    // Returned before wrapping, since the wrapper alone would make an empty answer non-empty.
    if (text.isEmpty())
        return text;
    QString escaped;
    escaped.reserve(text.size() + text.size() / 16);
    appendEscaped(escaped, text, 0, text.size());
    return addBodyTags(escaped);
}
