#include "jsonwriter.h"

namespace tessaro::graphql {

void JsonWriter::string(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    push('"');
    size_t chunk = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Eight plain ASCII bytes at a time: none below 0x20, none a quote or a backslash,
        // none with the high bit set.
        while (i + 8 <= text.size()) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            constexpr uint64_t ones = 0x0101010101010101ULL;
            constexpr uint64_t highs = 0x8080808080808080ULL;
            const uint64_t quote = word ^ (ones * '"');
            const uint64_t backslash = word ^ (ones * '\\');
            const uint64_t special
                = ((word - ones * 0x20) | (quote - ones) | (backslash - ones) | word) & highs;
            if (special)
                break;
            i += 8;
        }
        if (i >= text.size())
            break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const size_t length = utf8Length(text, i);
            if (length) {
                i += length;
                continue;
            }
            append(text.data() + chunk, i - chunk);
            append("\xEF\xBF\xBD", 3);
            chunk = ++i;
            continue;
        }
        append(text.data() + chunk, i - chunk);
        chunk = ++i;
        switch (c) {
        case '"':
            append("\\\"", 2);
            break;
        case '\\':
            append("\\\\", 2);
            break;
        case '\n':
            append("\\n", 2);
            break;
        case '\r':
            append("\\r", 2);
            break;
        case '\t':
            append("\\t", 2);
            break;
        case '\b':
            append("\\b", 2);
            break;
        case '\f':
            append("\\f", 2);
            break;
        default: {
            const char escaped[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            append(escaped, 6);
        }
        }
    }
    append(text.data() + chunk, text.size() - chunk);
    push('"');
}

} // namespace tessaro::graphql
