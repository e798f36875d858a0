#include "lexer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessaro::graphql {

namespace {

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameContinue(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

const char *tokenDescription(Tok kind)
{
    switch (kind) {
    case Tok::End:
        return "<EOF>";
    case Tok::Bang:
        return "\"!\"";
    case Tok::Dollar:
        return "\"$\"";
    case Tok::Amp:
        return "\"&\"";
    case Tok::ParenL:
        return "\"(\"";
    case Tok::ParenR:
        return "\")\"";
    case Tok::Spread:
        return "\"...\"";
    case Tok::Colon:
        return "\":\"";
    case Tok::Equals:
        return "\"=\"";
    case Tok::At:
        return "\"@\"";
    case Tok::BracketL:
        return "\"[\"";
    case Tok::BracketR:
        return "\"]\"";
    case Tok::BraceL:
        return "\"{\"";
    case Tok::Pipe:
        return "\"|\"";
    case Tok::BraceR:
        return "\"}\"";
    case Tok::Name:
        return "Name";
    case Tok::Int:
        return "Int";
    case Tok::Float:
        return "Float";
    case Tok::String:
        return "String";
    case Tok::BlockString:
        return "BlockString";
    }
    return "token";
}

std::string Lexer::describeCharacter(size_t offset) const
{
    const unsigned char c = static_cast<unsigned char>(m_source[offset]);
    if (c >= 0x20 && c < 0x7F)
        return std::string("\"") + char(c) + "\"";
    uint32_t cp = c;
    int extra = 0;
    if (c >= 0xF0 && c < 0xF8) {
        cp = c & 0x07;
        extra = 3;
    } else if (c >= 0xE0) {
        cp = c & 0x0F;
        extra = c < 0xF0 ? 2 : 0;
    } else if (c >= 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    }
    for (int i = 1; i <= extra && offset + i < m_source.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(m_source[offset + i]) & 0x3F);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", cp);
    return buffer;
}

Token Lexer::next()
{
    const size_t size = m_source.size();
    while (m_pos < size) {
        const char c = m_source[m_pos];
        if (c == ' ' || c == '\t' || c == ',') {
            ++m_pos;
        } else if (c == '\n') {
            ++m_pos;
            newLine(m_pos);
        } else if (c == '\r') {
            ++m_pos;
            if (m_pos < size && m_source[m_pos] == '\n')
                ++m_pos;
            newLine(m_pos);
        } else if (c == '#') {
            while (m_pos < size && m_source[m_pos] != '\n' && m_source[m_pos] != '\r')
                ++m_pos;
        } else if (c == '\xEF' && m_source.compare(m_pos, 3, "\xEF\xBB\xBF") == 0) {
            m_pos += 3;
        } else {
            break;
        }
    }
    Token token;
    token.start = m_pos;
    if (m_pos >= size) {
        token.kind = Tok::End;
        token.end = m_pos;
        token.location = locationAt(m_pos);
        return token;
    }
    token.location = locationAt(m_pos);
    const char c = m_source[m_pos];
    auto single = [&](Tok kind) {
        token.kind = kind;
        token.end = ++m_pos;
        return token;
    };
    switch (c) {
    case '!':
        return single(Tok::Bang);
    case '$':
        return single(Tok::Dollar);
    case '&':
        return single(Tok::Amp);
    case '(':
        return single(Tok::ParenL);
    case ')':
        return single(Tok::ParenR);
    case ':':
        return single(Tok::Colon);
    case '=':
        return single(Tok::Equals);
    case '@':
        return single(Tok::At);
    case '[':
        return single(Tok::BracketL);
    case ']':
        return single(Tok::BracketR);
    case '{':
        return single(Tok::BraceL);
    case '|':
        return single(Tok::Pipe);
    case '}':
        return single(Tok::BraceR);
    case '.':
        if (m_source.compare(m_pos, 3, "...") == 0) {
            token.kind = Tok::Spread;
            m_pos += 3;
            token.end = m_pos;
            return token;
        }
        fail("Unexpected \".\".", m_pos);
    case '"': {
        Token text = m_source.compare(m_pos, 3, "\"\"\"") == 0 ? readBlockString(m_pos)
                                                               : readString(m_pos);
        text.location = token.location;
        return text;
    }
    default:
        break;
    }
    if (isNameStart(c)) {
        size_t end = m_pos + 1;
        while (end < size && isNameContinue(m_source[end]))
            ++end;
        token.kind = Tok::Name;
        token.end = end;
        token.value = m_source.substr(m_pos, end - m_pos);
        m_pos = end;
        return token;
    }
    if (c == '-' || isDigit(c)) {
        Token number = readNumber(m_pos);
        number.location = token.location;
        return number;
    }
    fail("Unexpected character: " + describeCharacter(m_pos) + ".", m_pos);
}

Token Lexer::readNumber(size_t start)
{
    const size_t size = m_source.size();
    size_t pos = start;
    bool isFloat = false;
    if (m_source[pos] == '-')
        ++pos;
    if (pos < size && m_source[pos] == '0') {
        ++pos;
        if (pos < size && isDigit(m_source[pos]))
            fail("Invalid number, unexpected digit after 0.", pos);
    } else {
        if (pos >= size || !isDigit(m_source[pos]))
            fail("Invalid number, expected digit.", pos);
        while (pos < size && isDigit(m_source[pos]))
            ++pos;
    }
    if (pos < size && m_source[pos] == '.') {
        isFloat = true;
        ++pos;
        if (pos >= size || !isDigit(m_source[pos]))
            fail("Invalid number, expected digit.", pos);
        while (pos < size && isDigit(m_source[pos]))
            ++pos;
    }
    if (pos < size && (m_source[pos] == 'e' || m_source[pos] == 'E')) {
        isFloat = true;
        ++pos;
        if (pos < size && (m_source[pos] == '+' || m_source[pos] == '-'))
            ++pos;
        if (pos >= size || !isDigit(m_source[pos]))
            fail("Invalid number, expected digit.", pos);
        while (pos < size && isDigit(m_source[pos]))
            ++pos;
    }
    if (pos < size && (m_source[pos] == '.' || isNameStart(m_source[pos])))
        fail("Invalid number, expected digit.", pos);
    Token token;
    token.kind = isFloat ? Tok::Float : Tok::Int;
    token.start = start;
    token.end = pos;
    token.value = m_source.substr(start, pos - start);
    m_pos = pos;
    return token;
}

uint32_t Lexer::readEscapedUnicode(size_t &pos)
{
    // pos is just after "\u"; accepts XXXX and the braced form {X...}.
    const size_t size = m_source.size();
    const size_t escapeStart = pos - 2;
    uint32_t cp = 0;
    if (pos < size && m_source[pos] == '{') {
        ++pos;
        size_t digits = 0;
        while (pos < size && m_source[pos] != '}') {
            const int h = hexValue(m_source[pos]);
            if (h < 0 || ++digits > 8)
                fail("Invalid Unicode escape sequence.", escapeStart);
            cp = cp * 16 + uint32_t(h);
            if (cp > 0x10FFFF)
                fail("Invalid Unicode escape sequence.", escapeStart);
            ++pos;
        }
        if (pos >= size || digits == 0)
            fail("Invalid Unicode escape sequence.", escapeStart);
        ++pos;
        if (cp >= 0xD800 && cp <= 0xDFFF)
            fail("Invalid Unicode escape sequence.", escapeStart);
        return cp;
    }
    for (int i = 0; i < 4; ++i) {
        const int h = pos < size ? hexValue(m_source[pos]) : -1;
        if (h < 0)
            fail("Invalid Unicode escape sequence.", escapeStart);
        cp = cp * 16 + uint32_t(h);
        ++pos;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        // A leading surrogate must be followed by an escaped trailing one.
        if (pos + 6 <= size && m_source[pos] == '\\' && m_source[pos + 1] == 'u') {
            uint32_t low = 0;
            bool ok = true;
            for (int i = 0; i < 4; ++i) {
                const int h = hexValue(m_source[pos + 2 + i]);
                if (h < 0) {
                    ok = false;
                    break;
                }
                low = low * 16 + uint32_t(h);
            }
            if (ok && low >= 0xDC00 && low <= 0xDFFF) {
                pos += 6;
                return 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        fail("Invalid Unicode escape sequence.", escapeStart);
    }
    if (cp >= 0xDC00 && cp <= 0xDFFF)
        fail("Invalid Unicode escape sequence.", escapeStart);
    return cp;
}

Token Lexer::readString(size_t start)
{
    const size_t size = m_source.size();
    size_t pos = start + 1;
    size_t chunkStart = pos;
    std::string *decoded = nullptr;
    while (pos < size) {
        const char c = m_source[pos];
        if (c == '"') {
            Token token;
            token.kind = Tok::String;
            token.start = start;
            token.end = pos + 1;
            if (decoded) {
                decoded->append(m_source.data() + chunkStart, pos - chunkStart);
                token.value = *decoded;
            } else {
                token.value = m_source.substr(chunkStart, pos - chunkStart);
            }
            m_pos = pos + 1;
            return token;
        }
        if (c == '\n')
            fail("Unterminated string.", pos);
        // Raw carriage returns, tabs and other control characters are taken as they are:
        // the application sends them unescaped.
        if (c != '\\') {
            ++pos;
            continue;
        }
        if (!decoded) {
            m_arena.emplace_back();
            decoded = &m_arena.back();
        }
        decoded->append(m_source.data() + chunkStart, pos - chunkStart);
        if (pos + 1 >= size)
            fail("Unterminated string.", pos + 1);
        const char e = m_source[pos + 1];
        pos += 2;
        switch (e) {
        case '"':
            *decoded += '"';
            break;
        case '\\':
            *decoded += '\\';
            break;
        case '/':
            *decoded += '/';
            break;
        case 'b':
            *decoded += '\b';
            break;
        case 'f':
            *decoded += '\f';
            break;
        case 'n':
            *decoded += '\n';
            break;
        case 'r':
            *decoded += '\r';
            break;
        case 't':
            *decoded += '\t';
            break;
        case 'u':
            appendUtf8(*decoded, readEscapedUnicode(pos));
            break;
        default:
            fail(std::string("Invalid character escape sequence: \"\\") + e + "\".", pos - 2);
        }
        chunkStart = pos;
    }
    fail("Unterminated string.", pos);
}

Token Lexer::readBlockString(size_t start)
{
    const size_t size = m_source.size();
    size_t pos = start + 3;
    std::string raw;
    size_t chunkStart = pos;
    while (pos < size) {
        const char c = m_source[pos];
        if (c == '"' && m_source.compare(pos, 3, "\"\"\"") == 0) {
            raw.append(m_source.data() + chunkStart, pos - chunkStart);
            m_pos = pos + 3;
            break;
        }
        if (c == '\\' && m_source.compare(pos, 4, "\\\"\"\"") == 0) {
            raw.append(m_source.data() + chunkStart, pos - chunkStart);
            raw += "\"\"\"";
            pos += 4;
            chunkStart = pos;
            continue;
        }
        if (c == '\n') {
            newLine(pos + 1);
        } else if (c == '\r') {
            if (pos + 1 < size && m_source[pos + 1] == '\n')
                ++pos;
            newLine(pos + 1);
        }
        ++pos;
    }
    if (pos >= size)
        fail("Unterminated string.", pos);

    // Split into lines, remove the common indentation and blank first and last lines.
    std::vector<std::string_view> lines;
    {
        std::string_view rest = raw;
        size_t i = 0;
        size_t lineStart = 0;
        while (i < rest.size()) {
            if (rest[i] == '\n' || rest[i] == '\r') {
                lines.push_back(rest.substr(lineStart, i - lineStart));
                if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n')
                    ++i;
                lineStart = i + 1;
            }
            ++i;
        }
        lines.push_back(rest.substr(lineStart));
    }
    auto indentOf = [](std::string_view line) {
        size_t n = 0;
        while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
            ++n;
        return n;
    };
    size_t commonIndent = std::string::npos;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t indent = indentOf(lines[i]);
        if (indent < lines[i].size() && indent < commonIndent)
            commonIndent = indent;
    }
    if (commonIndent != std::string::npos) {
        for (size_t i = 1; i < lines.size(); ++i)
            lines[i].remove_prefix(std::min(commonIndent, lines[i].size()));
    }
    size_t first = 0;
    size_t last = lines.size();
    while (first < last && indentOf(lines[first]) == lines[first].size())
        ++first;
    while (last > first && indentOf(lines[last - 1]) == lines[last - 1].size())
        --last;
    m_arena.emplace_back();
    std::string &value = m_arena.back();
    for (size_t i = first; i < last; ++i) {
        if (i > first)
            value += '\n';
        value.append(lines[i]);
    }
    Token token;
    token.kind = Tok::BlockString;
    token.start = start;
    token.end = m_pos;
    token.value = value;
    return token;
}

} // namespace tessaro::graphql
