#include "parser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tessaro::graphql {

namespace {

enum class Tok : uint8_t {
    End,
    Bang,
    Dollar,
    Amp,
    ParenL,
    ParenR,
    Spread,
    Colon,
    Equals,
    At,
    BracketL,
    BracketR,
    BraceL,
    Pipe,
    BraceR,
    Name,
    Int,
    Float,
    String,
    BlockString
};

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

struct SyntaxError
{
    std::string message;
    Location location;
};

struct Token
{
    Tok kind = Tok::End;
    size_t start = 0;
    size_t end = 0;
    Location location;
    std::string_view value; // Name, number text or decoded string
};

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

class Lexer
{
public:
    Lexer(std::string_view source, std::deque<std::string> &arena)
        : m_source(source)
        , m_arena(arena)
    {
        // A byte order mark at the very start is ignored.
        if (m_source.size() >= 3 && m_source.compare(0, 3, "\xEF\xBB\xBF") == 0)
            m_pos = m_columnOffset = m_lineStart = 3;
    }

    Token next();

    Location locationAt(size_t offset)
    {
        // Lines are tracked as the lexer moves; columns count code points from the line start
        // and are computed incrementally, because offsets only ever grow.
        if (offset < m_columnOffset || m_columnLine != m_line) {
            m_columnOffset = m_lineStart;
            m_column = 1;
            m_columnLine = m_line;
        }
        size_t i = m_columnOffset;
        // Every byte but a UTF-8 continuation byte (10xxxxxx) starts a character; eight bytes
        // are counted at a time.
        for (; i + 8 <= offset; i += 8) {
            uint64_t word;
            std::memcpy(&word, m_source.data() + i, 8);
            const uint64_t continuation = word & ~(word << 1) & 0x8080808080808080ULL;
            m_column += 8 - uint32_t(__builtin_popcountll(continuation));
        }
        for (; i < offset; ++i) {
            if ((static_cast<unsigned char>(m_source[i]) & 0xC0) != 0x80)
                ++m_column;
        }
        m_columnOffset = offset;
        return Location{m_line, m_column};
    }

    // A character as error messages show it: printable ASCII quoted, anything else as U+XXXX.
    std::string describeCharacter(size_t offset) const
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

    [[noreturn]] void fail(const std::string &message, size_t offset)
    {
        throw SyntaxError{"Syntax Error: " + message, locationAt(offset)};
    }

private:
    void newLine(size_t nextLineStart)
    {
        ++m_line;
        m_lineStart = nextLineStart;
    }

    Token readNumber(size_t start);
    Token readString(size_t start);
    Token readBlockString(size_t start);
    uint32_t readEscapedUnicode(size_t &pos);

    std::string_view m_source;
    std::deque<std::string> &m_arena;
    size_t m_pos = 0;
    uint32_t m_line = 1;
    size_t m_lineStart = 0;
    size_t m_columnOffset = 0;
    uint32_t m_column = 1;
    uint32_t m_columnLine = 1;
};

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

class ParserImpl
{
public:
    ParserImpl(std::string_view source, std::deque<std::string> &arena, const ParserLimits &limits)
        : m_lexer(source, arena)
        , m_limits(limits)
    {
        m_token = m_lexer.next();
    }

    void parseDocument(Document &document);
    Value parseValue(bool constant);
    void expectEnd()
    {
        if (m_token.kind != Tok::End)
            unexpected();
    }

private:
    struct DepthGuard
    {
        DepthGuard(ParserImpl &p)
            : parser(p)
        {
            if (++parser.m_depth > parser.m_limits.maxDepth)
                parser.m_lexer.fail("Document nesting is too deep.", parser.m_token.start);
        }
        ~DepthGuard() { --parser.m_depth; }
        ParserImpl &parser;
    };

    void advance() { m_token = m_lexer.next(); }
    // Counts the memory of the nodes built, so that a small text cannot fill the memory.
    void charge(size_t bytes)
    {
        m_memory += bytes;
        if (m_memory > m_limits.maxMemory)
            m_lexer.fail("Document needs more than " + std::to_string(m_limits.maxMemory >> 20)
                             + " MiB to parse.",
                         m_token.start);
    }
    bool peek(Tok kind) const { return m_token.kind == kind; }
    bool peekKeyword(std::string_view word) const
    {
        return m_token.kind == Tok::Name && m_token.value == word;
    }
    bool skip(Tok kind)
    {
        if (m_token.kind != kind)
            return false;
        advance();
        return true;
    }
    Token expect(Tok kind)
    {
        if (m_token.kind != kind)
            m_lexer.fail(std::string("Expected ") + tokenDescription(kind) + ", found "
                             + describe(m_token) + ".",
                         m_token.start);
        Token token = m_token;
        advance();
        return token;
    }
    void expectKeyword(std::string_view word)
    {
        if (!peekKeyword(word))
            m_lexer.fail("Expected \"" + std::string(word) + "\", found " + describe(m_token) + ".",
                         m_token.start);
        advance();
    }
    std::string describe(const Token &token) const
    {
        if (token.kind == Tok::Name)
            return "Name \"" + std::string(token.value) + "\"";
        if (token.kind == Tok::Int || token.kind == Tok::Float)
            return std::string(tokenDescription(token.kind)) + " \"" + std::string(token.value)
                   + "\"";
        return tokenDescription(token.kind);
    }
    [[noreturn]] void unexpected()
    {
        m_lexer.fail("Unexpected " + describe(m_token) + ".", m_token.start);
    }
    std::string_view parseName() { return expect(Tok::Name).value; }

    void parseOperation(Document &document);
    void parseFragment(Document &document);
    void skipTypeSystemDefinition(Document &document, bool hadDescription);
    void parseVariableDefinitions(std::vector<VariableDefinition> &out);
    void parseTypeNode(TypeNode &node);
    void parseDirectives(std::vector<Directive> &out, bool constant);
    void parseArguments(std::vector<Argument> &out, bool constant);
    void parseSelectionSet(SelectionSet &set);
    void parseSelection(Selection &selection);

    Lexer m_lexer;
    const ParserLimits &m_limits;
    Token m_token;
    size_t m_depth = 0;
    size_t m_memory = 0;
};

bool isTypeSystemKeyword(std::string_view word)
{
    return word == "schema" || word == "scalar" || word == "type" || word == "interface"
           || word == "union" || word == "enum" || word == "input" || word == "directive"
           || word == "extend";
}

void ParserImpl::parseDocument(Document &document)
{
    if (peek(Tok::End))
        unexpected();
    while (!peek(Tok::End)) {
        if (peek(Tok::BraceL)) {
            parseOperation(document);
        } else if (peek(Tok::Name)) {
            const std::string_view word = m_token.value;
            if (word == "query" || word == "mutation" || word == "subscription")
                parseOperation(document);
            else if (word == "fragment")
                parseFragment(document);
            else if (isTypeSystemKeyword(word))
                skipTypeSystemDefinition(document, false);
            else
                unexpected();
        } else if (peek(Tok::String) || peek(Tok::BlockString)) {
            advance();
            if (!peek(Tok::Name) || !isTypeSystemKeyword(m_token.value))
                unexpected();
            skipTypeSystemDefinition(document, true);
        } else {
            unexpected();
        }
    }
}

void ParserImpl::parseOperation(Document &document)
{
    document.definitions.push_back({Definition::Kind::Operation, document.operations.size()});
    document.operations.emplace_back();
    OperationDefinition &operation = document.operations.back();
    operation.location = m_token.location;
    if (peek(Tok::BraceL)) {
        parseSelectionSet(operation.selectionSet);
        return;
    }
    const std::string_view word = m_token.value;
    operation.operation = word == "query"      ? OperationType::Query
                          : word == "mutation" ? OperationType::Mutation
                                               : OperationType::Subscription;
    advance();
    if (peek(Tok::Name))
        operation.name = parseName();
    parseVariableDefinitions(operation.variables);
    parseDirectives(operation.directives, false);
    parseSelectionSet(operation.selectionSet);
}

void ParserImpl::parseFragment(Document &document)
{
    document.definitions.push_back({Definition::Kind::Fragment, document.fragments.size()});
    document.fragments.emplace_back();
    FragmentDefinition &fragment = document.fragments.back();
    fragment.location = m_token.location;
    advance();
    if (peekKeyword("on"))
        unexpected();
    fragment.name = parseName();
    expectKeyword("on");
    fragment.typeConditionLocation = m_token.location;
    fragment.typeCondition = parseName();
    parseDirectives(fragment.directives, false);
    parseSelectionSet(fragment.selectionSet);
}

// Type system definitions are not executable; the parser reads over them so that validation
// can refuse them by name.
void ParserImpl::skipTypeSystemDefinition(Document &document, bool hadDescription)
{
    (void) hadDescription;
    document.definitions.push_back({Definition::Kind::Other, document.others.size()});
    document.others.emplace_back();
    OtherDefinition &other = document.others.back();
    other.location = m_token.location;
    other.keyword = m_token.value;
    advance();
    if (other.keyword == "extend" && peek(Tok::Name)) {
        other.keyword = m_token.value;
        advance();
    }
    if (other.keyword == "directive") {
        expect(Tok::At);
        other.name = parseName();
    } else if (other.keyword != "schema") {
        other.name = parseName();
    }
    const bool hasBody = other.keyword != "scalar" && other.keyword != "union"
                         && other.keyword != "directive";
    int depth = 0;
    while (!peek(Tok::End)) {
        if (depth == 0) {
            if (peek(Tok::BraceL) && !hasBody)
                break;
            if (peek(Tok::Name) && !hasBody
                && (m_token.value == "query" || m_token.value == "mutation"
                    || m_token.value == "subscription" || m_token.value == "fragment"
                    || isTypeSystemKeyword(m_token.value)))
                break;
            if ((peek(Tok::String) || peek(Tok::BlockString)) && !hasBody)
                break;
        }
        if (peek(Tok::BraceL) || peek(Tok::ParenL) || peek(Tok::BracketL)) {
            ++depth;
            if (depth > int(m_limits.maxDepth))
                m_lexer.fail("Document nesting is too deep.", m_token.start);
        } else if (peek(Tok::BraceR) || peek(Tok::ParenR) || peek(Tok::BracketR)) {
            if (--depth < 0)
                unexpected();
            if (depth == 0 && peek(Tok::BraceR) && hasBody) {
                advance();
                return;
            }
        }
        advance();
    }
}

void ParserImpl::parseVariableDefinitions(std::vector<VariableDefinition> &out)
{
    if (!skip(Tok::ParenL))
        return;
    do {
        out.emplace_back();
        VariableDefinition &definition = out.back();
        definition.location = m_token.location;
        expect(Tok::Dollar);
        definition.name = parseName();
        expect(Tok::Colon);
        parseTypeNode(definition.type);
        if (skip(Tok::Equals)) {
            definition.hasDefault = true;
            definition.defaultValue = parseValue(true);
        }
        parseDirectives(definition.directives, true);
    } while (!skip(Tok::ParenR));
}

void ParserImpl::parseTypeNode(TypeNode &node)
{
    DepthGuard guard(*this);
    const Location location = m_token.location;
    TypeNode inner;
    if (skip(Tok::BracketL)) {
        inner.kind = TypeNode::Kind::List;
        inner.location = location;
        inner.ofType = std::make_unique<TypeNode>();
        parseTypeNode(*inner.ofType);
        expect(Tok::BracketR);
    } else {
        inner.kind = TypeNode::Kind::Named;
        inner.location = location;
        inner.name = parseName();
    }
    if (skip(Tok::Bang)) {
        node.kind = TypeNode::Kind::NonNull;
        node.location = location;
        node.ofType = std::make_unique<TypeNode>(std::move(inner));
    } else {
        node = std::move(inner);
    }
}

void ParserImpl::parseDirectives(std::vector<Directive> &out, bool constant)
{
    while (peek(Tok::At)) {
        charge(sizeof(Directive));
        out.emplace_back();
        Directive &directive = out.back();
        directive.location = m_token.location;
        advance();
        directive.name = parseName();
        parseArguments(directive.arguments, constant);
    }
}

void ParserImpl::parseArguments(std::vector<Argument> &out, bool constant)
{
    if (!skip(Tok::ParenL))
        return;
    do {
        charge(sizeof(Argument));
        out.emplace_back();
        Argument &argument = out.back();
        argument.location = m_token.location;
        argument.name = parseName();
        expect(Tok::Colon);
        argument.value = parseValue(constant);
    } while (!skip(Tok::ParenR));
}

void ParserImpl::parseSelectionSet(SelectionSet &set)
{
    DepthGuard guard(*this);
    set.location = m_token.location;
    expect(Tok::BraceL);
    do {
        charge(sizeof(Selection));
        set.selections.emplace_back();
        parseSelection(set.selections.back());
    } while (!skip(Tok::BraceR));
}

void ParserImpl::parseSelection(Selection &selection)
{
    selection.location = m_token.location;
    if (skip(Tok::Spread)) {
        if (peek(Tok::Name) && m_token.value != "on") {
            selection.kind = Selection::Kind::FragmentSpread;
            selection.name = parseName();
            parseDirectives(selection.directives, false);
            return;
        }
        selection.kind = Selection::Kind::InlineFragment;
        if (peekKeyword("on")) {
            advance();
            selection.name = parseName();
        }
        parseDirectives(selection.directives, false);
        charge(sizeof(SelectionSet));
        selection.selectionSet = std::make_unique<SelectionSet>();
        parseSelectionSet(*selection.selectionSet);
        return;
    }
    selection.kind = Selection::Kind::Field;
    selection.name = parseName();
    if (skip(Tok::Colon)) {
        selection.alias = selection.name;
        selection.name = parseName();
    }
    parseArguments(selection.arguments, false);
    parseDirectives(selection.directives, false);
    if (peek(Tok::BraceL)) {
        charge(sizeof(SelectionSet));
        selection.selectionSet = std::make_unique<SelectionSet>();
        parseSelectionSet(*selection.selectionSet);
    }
}

Value ParserImpl::parseValue(bool constant)
{
    Value value;
    value.location = m_token.location;
    switch (m_token.kind) {
    case Tok::BracketL: {
        DepthGuard guard(*this);
        value.kind = Value::Kind::List;
        advance();
        while (!skip(Tok::BracketR)) {
            charge(sizeof(Value));
            value.list.push_back(parseValue(constant));
            value.hasVariables = value.hasVariables || value.list.back().hasVariables;
        }
        return value;
    }
    case Tok::BraceL: {
        DepthGuard guard(*this);
        value.kind = Value::Kind::Object;
        constexpr size_t reserved = 8;
        charge(reserved * sizeof(ObjectField));
        value.fields.reserve(reserved);
        advance();
        while (!skip(Tok::BraceR)) {
            if (value.fields.size() >= reserved)
                charge(sizeof(ObjectField));
            value.fields.emplace_back();
            ObjectField &field = value.fields.back();
            field.location = m_token.location;
            field.name = parseName();
            expect(Tok::Colon);
            field.value = parseValue(constant);
            value.hasVariables = value.hasVariables || field.value.hasVariables;
        }
        return value;
    }
    case Tok::Int: {
        value.kind = Value::Kind::Int;
        value.text = m_token.value;
        const char *first = m_token.value.data();
        const char *last = first + m_token.value.size();
        auto result = std::from_chars(first, last, value.integer);
        value.intOverflow = result.ec != std::errc();
        value.number = value.intOverflow ? std::strtod(std::string(m_token.value).c_str(), nullptr)
                                         : double(value.integer);
        advance();
        return value;
    }
    case Tok::Float: {
        value.kind = Value::Kind::Float;
        value.text = m_token.value;
        value.number = std::strtod(std::string(m_token.value).c_str(), nullptr);
        advance();
        return value;
    }
    case Tok::String:
    case Tok::BlockString:
        value.kind = Value::Kind::String;
        value.text = m_token.value;
        advance();
        return value;
    case Tok::Name:
        if (m_token.value == "true" || m_token.value == "false") {
            value.kind = Value::Kind::Boolean;
            value.boolean = m_token.value == "true";
        } else if (m_token.value == "null") {
            value.kind = Value::Kind::Null;
        } else {
            value.kind = Value::Kind::Enum;
            value.text = m_token.value;
        }
        advance();
        return value;
    case Tok::Dollar:
        if (constant)
            unexpected();
        advance();
        value.kind = Value::Kind::Variable;
        value.hasVariables = true;
        value.text = parseName();
        return value;
    default:
        unexpected();
    }
}

} // namespace

const FragmentDefinition *Document::fragment(std::string_view name) const
{
    auto it = fragmentIndex.find(name);
    return it == fragmentIndex.end() ? nullptr : it->second;
}

ParseResult Parser::parse(std::string text, const ParserLimits &limits)
{
    ParseResult result;
    if (text.size() > limits.maxSize) {
        result.error
            = GraphqlError{"Syntax Error: Document is too large.", {Location{1, 1}}, {}, false};
        return result;
    }
    auto document = std::make_unique<Document>();
    document->source = std::move(text);
    try {
        ParserImpl parser(document->source, document->arena, limits);
        parser.parseDocument(*document);
        for (const FragmentDefinition &fragment : document->fragments)
            document->fragmentIndex.emplace(fragment.name, &fragment);
    } catch (const SyntaxError &error) {
        result.error = GraphqlError{error.message, {error.location}, {}, false};
        return result;
    }
    result.document = std::move(document);
    return result;
}

std::optional<Value> Parser::parseConstValue(std::string_view text, std::deque<std::string> &arena,
                                             std::string *errorMessage)
{
    ParserLimits limits;
    try {
        ParserImpl parser(text, arena, limits);
        Value value = parser.parseValue(true);
        parser.expectEnd();
        return value;
    } catch (const SyntaxError &error) {
        if (errorMessage)
            *errorMessage = error.message;
        return std::nullopt;
    }
}

} // namespace tessaro::graphql
