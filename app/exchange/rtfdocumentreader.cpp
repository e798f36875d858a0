/*
 * Turns the bytes of an RTF file into paragraphs and bold, italic or underlined text in a
 * QTextDocument. A single pass walks the input: braces save and restore the formatting state,
 * backslashes lead to control words and symbols, and other bytes count as text. Text bytes wait
 * undecoded, then join the pending text through the current codec, and reach the document as one
 * run when the formatting changes, a paragraph ends or the input ends. The notes about losses are
 * complete only after the pass, so they are collected last.
 */
#include "rtfdocumentreader.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// What a brace group saves at its start and gets back at its end. The codec is not part of it, so
// a code page change outlives the group that holds it.
struct GroupState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Fallback characters that follow each \uN.
    int unicodeSkip = 1;
    // Inside a destination whose text is left out.
    bool skipped = false;
};

// ASCII letters only, whatever the locale: a byte of 0x80 or more ends a control word and is read
// as text.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hex digit, which lets the caller tell a broken \'xx from the
// value 0.
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is no text of the document.
bool isSkippedDestination(const QByteArray &word)
{
    static const char *const names[]
        = {"fonttbl",   "colortbl",           "stylesheet", "info",         "pict",
           "listtable", "listoverridetable",  "filetbl",    "revtbl",       "rsidtbl",
           "themedata", "colorschememapping", "datastore",  "latentstyles", "objdata",
           "xmlnstbl",  "generator"};
    // The match is exact and case-sensitive. A destination not in the list, such as footnote, is
    // read as text unless \* precedes it.
    for (const char *name : names) {
        if (word == name)
            return true;
    }
    return false;
}

// The codec of a Windows code page number, null when none is known.
QTextCodec *codePage(int number)
{
    if (number == 65001)
        return QTextCodec::codecForName("UTF-8");
    // Two spellings are tried because codecs are registered under either: 1252 is found as
    // windows-1252, 437 as CP437.
    const QByteArray digits = QByteArray::number(number);
    if (QTextCodec *codec = QTextCodec::codecForName("windows-" + digits))
        return codec;
    return QTextCodec::codecForName("CP" + digits);
}

// Parser for one document, meant for a single run(). It keeps a reference to the bytes, which must
// outlive it.
class RtfParser
{
public:
    RtfParser(const QByteArray &rtf, QTextDocument *document)
        : m_rtf(rtf)
        , m_cursor(document)
    {
    }

    void run()
    {
        while (m_position < m_rtf.size()) {
            const char c = m_rtf.at(m_position++);
            switch (c) {
            case '{':
                m_fallbackLeft = 0;
                // Deeper groups keep the state of the deepest one kept; their text is read.
                if (int(m_groups.size()) >= RtfDocumentReader::MaxGroupDepth) {
                    ++m_overflow;
                    m_wentTooDeep = true;
                    break;
                }
                m_groups.push_back(m_state);
                break;
            case '}':
                m_fallbackLeft = 0;
                if (m_overflow > 0) {
                    // The group that began the skipping is closing, so text counts again. With
                    // skipping begun at overflow level 2, closing level 3 changes nothing; closing
                    // level 2 resets the mark, and level 1 is read.
                    if (m_overflowSkipFrom == m_overflow)
                        m_overflowSkipFrom = 0;
                    --m_overflow;
                    break;
                }
                if (m_groups.empty()) {
                    flush();
                    return;
                }
                m_state = m_groups.back();
                m_groups.pop_back();
                // The outermost group has closed: the document ends here.
                if (m_groups.empty()) {
                    // The state is already the restored one here, but flush() formats with the
                    // pending format, so the last text keeps its own.
                    flush();
                    return;
                }
                break;
            case '\\':
                readControl();
                break;
            // Raw line breaks only wrap the file: they are neither text nor a fallback character.
            case '\r':
            case '\n':
                break;
            default:
                if (!consumeFallback())
                    appendByte(c);
                break;
            }
        }
        flush();
    }

    // What reading left out or could not keep, in words for the user.
    QStringList notes() const
    {
        QStringList notes;
        if (m_zeros > 0)
            notes.append(QCoreApplication::translate("FileTextExtractor",
                                                     "%n zero character(s) left out", nullptr,
                                                     m_zeros));
        if (m_wentTooDeep)
            notes.append(QCoreApplication::translate(
                             "FileTextExtractor",
                             "groups nested deeper than %1 levels read without their formatting")
                             .arg(RtfDocumentReader::MaxGroupDepth));
        return notes;
    }

private:
    void readControl()
    {
        if (m_position >= m_rtf.size())
            return;
        const char c = m_rtf.at(m_position);
        if (!isLetter(c)) {
            ++m_position;
            readControlSymbol(c);
            return;
        }
        const int start = m_position;
        // A word is cut at 32 letters; further letters are then read as ordinary text.
        while (m_position < m_rtf.size() && isLetter(m_rtf.at(m_position))
               && m_position - start < 32)
            ++m_position;
        const QByteArray word = m_rtf.mid(start, m_position - start);
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        // A hyphen belongs to the parameter only when a digit follows; otherwise it stays in the
        // input as text.
        if (m_position < m_rtf.size() && m_rtf.at(m_position) == '-'
            && m_position + 1 < m_rtf.size() && isDigit(m_rtf.at(m_position + 1))) {
            negative = true;
            ++m_position;
        }
        for (int digits = 0; m_position < m_rtf.size() && isDigit(m_rtf.at(m_position));
             ++digits, ++m_position) {
            hasParameter = true;
            // Further digits are consumed but not added: twelve digits fit a long long without
            // overflow, and the clamp below brings the value into the range of int.
            if (digits < 12)
                parameter = parameter * 10 + (m_rtf.at(m_position) - '0');
        }
        if (negative)
            parameter = -parameter;
        parameter = std::clamp<long long>(parameter, std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max());
        // One space after a control word is its delimiter. A second one is text.
        if (m_position < m_rtf.size() && m_rtf.at(m_position) == ' ')
            ++m_position;
        controlWord(word, hasParameter, int(parameter));
    }

    void readControlSymbol(char symbol)
    {
        switch (symbol) {
        case '\'': {
            const int high = m_position < m_rtf.size() ? hexValue(m_rtf.at(m_position)) : -1;
            const int low = m_position + 1 < m_rtf.size() ? hexValue(m_rtf.at(m_position + 1)) : -1;
            // With a broken \'xx only the quote is consumed, and what follows is read as text.
            if (high < 0 || low < 0)
                return;
            m_position += 2;
            // \'e9 gives 14 * 16 + 9 = 233, which is é in windows-1252.
            if (!consumeFallback())
                appendByte(char(high * 16 + low));
            return;
        }
        case '*':
            m_destinationFollows = true;
            return;
        case '\r':
        case '\n':
            // A backslash before a line break means the same as \par. For \r\n, the \n left over
            // is ignored by run().
            if (!consumeFallback())
                paragraph();
            return;
        default:
            break;
        }
        if (consumeFallback())
            return;
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            appendByte(symbol);
            break;
        case '~':
            appendText(QChar(0x00a0));
            break;
        case '_':
            appendText(QChar(0x2011));
            break;
        default:
            break;
        }
    }

    void controlWord(const QByteArray &word, bool hasParameter, int parameter)
    {
        // Comes before the skip test because skipped pictures may hold raw data too: its bytes
        // could contain braces that would upset the group count. The length is limited to what is
        // left of the input, and a negative one counts as 0.
        if (word == "bin") {
            const int length = std::max(0, std::min(parameter, int(m_rtf.size()) - m_position));
            m_position += length;
            consumeFallback();
            return;
        }
        if (m_destinationFollows || (!skipping() && isSkippedDestination(word))) {
            m_destinationFollows = false;
            // A destination past the kept depth is skipped until its group closes.
            if (m_overflow == 0)
                m_state.skipped = true;
            else if (m_overflowSkipFrom == 0)
                m_overflowSkipFrom = m_overflow;
        }
        if (skipping())
            return;
        if (word == "u") {
            m_fallbackLeft = 0;
            if (parameter < -32768 || parameter > 65535)
                return;
            appendText(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter)));
            m_fallbackLeft = m_state.unicodeSkip;
            return;
        }
        if (consumeFallback())
            return;
        // Past the kept depth formatting would outlast its group.
        if (m_overflow > 0
            && (word == "b" || word == "i" || word == "ul" || word == "ulnone" || word == "plain"
                || word == "uc"))
            return;
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParameter || parameter != 0;
        if (word == "b") {
            m_state.bold = on;
        } else if (word == "i") {
            m_state.italic = on;
        } else if (word == "ul") {
            m_state.underline = on;
        } else if (word == "ulnone") {
            m_state.underline = false;
        } else if (word == "plain") {
            m_state.bold = m_state.italic = m_state.underline = false;
        } else if (word == "par") {
            paragraph();
        } else if (word == "line") {
            // A line separator keeps the text in the same paragraph, unlike \par.
            appendText(QChar(QChar::LineSeparator));
        } else if (word == "tab") {
            appendText(QChar(u'\t'));
        } else if (word == "uc") {
            m_state.unicodeSkip = std::max(0, parameter);
        } else if (word == "ansicpg") {
            // Bytes read so far belong to the old code page and must be decoded before the switch.
            // An unknown page keeps the current codec.
            flushBytes();
            if (QTextCodec *codec = codePage(parameter))
                m_codec = codec;
        } else if (word == "emdash") {
            appendText(QChar(0x2014));
        } else if (word == "endash") {
            appendText(QChar(0x2013));
        } else if (word == "bullet") {
            appendText(QChar(0x2022));
        } else if (word == "lquote") {
            appendText(QChar(0x2018));
        } else if (word == "rquote") {
            appendText(QChar(0x2019));
        } else if (word == "ldblquote") {
            appendText(QChar(0x201c));
        } else if (word == "rdblquote") {
            appendText(QChar(0x201d));
        }
    }

    // Drops one fallback character of the last \uN; false when none is left to drop.
    bool consumeFallback()
    {
        if (m_fallbackLeft <= 0)
            return false;
        --m_fallbackLeft;
        return true;
    }

    bool formatMatchesPending() const
    {
        return m_pendingFormat.bold == m_state.bold && m_pendingFormat.italic == m_state.italic
               && m_pendingFormat.underline == m_state.underline;
    }

    void beginText()
    {
        // Pending text has one format, so a change writes it out first. Comparing here, not at the
        // control word, means that switching bold on and off with no text between does not split a
        // run.
        if ((!m_bytes.isEmpty() || !m_text.isEmpty()) && !formatMatchesPending())
            flush();
        m_pendingFormat = m_state;
    }

    bool skipping() const { return m_state.skipped || m_overflowSkipFrom > 0; }

    void appendByte(char byte)
    {
        if (skipping())
            return;
        beginText();
        m_bytes.append(byte);
    }

    void appendText(QChar c)
    {
        if (skipping())
            return;
        beginText();
        // Waiting bytes come before this character, so they are decoded first to keep the order.
        flushBytes();
        m_text.append(c);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // Decoding whole runs keeps multi-byte characters together: in UTF-8, \'c3\'a9 is one é,
        // not two characters.
        m_text += m_codec->toUnicode(m_bytes);
        m_bytes.clear();
    }

    void flush()
    {
        flushBytes();
        // A zero character (\u0, \'00) would end the answer's text where it stands.
        const int length = m_text.size();
        m_text.remove(QChar(0));
        m_zeros += length - m_text.size();
        if (m_text.isEmpty())
            return;
        QTextCharFormat format;
        if (m_pendingFormat.bold)
            format.setFontWeight(QFont::Bold);
        if (m_pendingFormat.italic)
            format.setFontItalic(true);
        if (m_pendingFormat.underline)
            format.setFontUnderline(true);
        m_cursor.insertText(m_text, format);
        m_text.clear();
    }

    void paragraph()
    {
        if (skipping())
            return;
        // The text must be written before the new block, or it would land in the following
        // paragraph.
        flush();
        m_cursor.insertBlock();
    }

    const QByteArray &m_rtf;
    int m_position = 0;
    QTextCursor m_cursor;
    QTextCodec *m_codec = QTextCodec::codecForName("windows-1252");
    std::vector<GroupState> m_groups;
    GroupState m_state;
    // The formatting of the text not yet in the document.
    GroupState m_pendingFormat;
    // These bytes always follow what is in m_text; neither is in the document yet.
    QByteArray m_bytes;
    QString m_text;
    int m_fallbackLeft = 0;
    bool m_destinationFollows = false;
    // Groups open beyond the kept depth, and the one of them (counted from 1) in which a skipped
    // destination began (0: none).
    int m_overflow = 0;
    int m_overflowSkipFrom = 0;
    bool m_wentTooDeep = false;
    int m_zeros = 0;
};

} // namespace

bool RtfDocumentReader::read(const QByteArray &rtf, QTextDocument *document, QStringList *notes)
{
    // The document is emptied even when the input is then refused; the notes are left untouched in
    // that case.
    document->clear();
    // The signature must stand at the very first byte, so the parser starts on an opening brace.
    if (!rtf.startsWith("{\\rtf"))
        return false;
    RtfParser parser(rtf, document);
    parser.run();
    if (notes)
        *notes = parser.notes();
    return true;
}
