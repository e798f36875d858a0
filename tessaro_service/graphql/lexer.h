#pragma once

// The tokens of GraphQL request text. The lexer reads one token at a time, decoding strings into
// the document's arena, and keeps line and column for every token.

#include "value.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

namespace tessaro::graphql {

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

const char *tokenDescription(Tok kind);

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
    std::string describeCharacter(size_t offset) const;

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

} // namespace tessaro::graphql
