#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessaro::graphql {

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when it is not one
// (overlong, a surrogate, beyond U+10FFFF, or cut short).
inline size_t utf8Length(std::string_view text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length;
    uint32_t minimum;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    uint32_t cp = c & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Writes JSON text into a string that it grows ahead of need, so that each small piece is one
// copy without a call into the string. finish() trims the string to what was written.
class JsonWriter
{
public:
    explicit JsonWriter(std::string &out)
        : m_out(out)
        , m_length(out.size())
    {
    }

    size_t size() const { return m_length; }
    void truncate(size_t length) { m_length = length; }
    void reserve(size_t extra)
    {
        if (m_out.size() < m_length + extra)
            m_out.resize(std::max(m_out.size() * 2, m_length + extra + 256));
    }
    void append(const char *text, size_t length)
    {
        reserve(length);
        std::memcpy(m_out.data() + m_length, text, length);
        m_length += length;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    template<size_t N>
    void literal(const char (&text)[N])
    {
        append(text, N - 1);
    }
    void push(char c)
    {
        reserve(1);
        m_out[m_length++] = c;
    }
    char *room(size_t length)
    {
        reserve(length);
        return m_out.data() + m_length;
    }
    void advance(size_t length) { m_length += length; }

    // A JSON string literal, quotes included; bytes that are not UTF-8 become U+FFFD, so that
    // the text is always valid JSON.
    void string(std::string_view text);

    std::string &finish()
    {
        m_out.resize(m_length);
        return m_out;
    }

private:
    std::string &m_out;
    size_t m_length;
};

} // namespace tessaro::graphql
