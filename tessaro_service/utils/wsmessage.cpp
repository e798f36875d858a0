#include "wsmessage.h"

#include "hexdigits.h"

#include <boost/json.hpp>
#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <new>

namespace json = boost::json;

namespace tessaro {

static bool sameKey(std::string_view key, std::string_view field)
{
    return key.size() == field.size()
           && std::equal(key.begin(), key.end(), field.begin(), [](char a, char b) {
                  return std::tolower(static_cast<unsigned char>(a)) == b;
              });
}

static std::string typeError(std::string_view field, std::string_view expected)
{
    return "cannot decode \"" + std::string(field) + "\": expected " + std::string(expected);
}

// The length of the valid UTF-8 sequence at the start of text, 0 when it is not one.
static size_t utf8SequenceLength(std::string_view text)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

// The frame with every byte that is not part of valid UTF-8 read as U+FFFD.
static std::string withReplacementCharacters(std::string_view frame)
{
    std::string text;
    text.reserve(frame.size() + 16);
    while (!frame.empty()) {
        const size_t length = utf8SequenceLength(frame);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            frame.remove_prefix(1);
        } else {
            text.append(frame.substr(0, length));
            frame.remove_prefix(length);
        }
    }
    return text;
}

// Memory for reading one envelope, limited to a multiple of the frame's size: a frame of tiny
// values would otherwise take many times its size as a document.
class BoundedResource final : public json::memory_resource
{
public:
    explicit BoundedResource(size_t limit)
        : m_limit(limit)
    {
    }

private:
    void *do_allocate(size_t bytes, size_t alignment) override
    {
        if (bytes > m_limit - m_used)
            throw std::bad_alloc();
        void *memory = ::operator new(bytes, std::align_val_t(alignment));
        m_used += bytes;
        return memory;
    }
    void do_deallocate(void *memory, size_t bytes, size_t alignment) override
    {
        ::operator delete(memory, std::align_val_t(alignment));
        m_used -= bytes;
    }
    bool do_is_equal(const json::memory_resource &other) const noexcept override
    {
        return this == &other;
    }

    size_t m_limit;
    size_t m_used = 0;
};

static bool isValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const size_t length = utf8SequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

static bool isTypedField(std::string_view key)
{
    return sameKey(key, "msg_id") || sameKey(key, "status") || sameKey(key, "auth");
}

// Builds the frame's value as the library's own parser does, except that a null given to one of
// the envelope's typed fields at the top level is left out: a null leaves such a field as it
// was, also when the key was given before (the built object would keep only the last of the
// two).
class EnvelopeBuilder
{
public:
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    explicit EnvelopeBuilder(json::storage_ptr storage)
        : m_stack(storage)
        , m_storage(std::move(storage))
    {
    }

    json::value release() { return m_stack.release(); }

    bool on_document_begin(json::error_code &)
    {
        m_stack.reset(m_storage);
        return true;
    }
    bool on_document_end(json::error_code &) { return true; }
    bool on_object_begin(json::error_code &)
    {
        beginValue();
        ++m_depth;
        return true;
    }
    bool on_object_end(std::size_t size, json::error_code &)
    {
        if (--m_depth == 0)
            size -= m_dropped;
        m_stack.push_object(size);
        return true;
    }
    bool on_array_begin(json::error_code &)
    {
        beginValue();
        ++m_depth;
        return true;
    }
    bool on_array_end(std::size_t size, json::error_code &)
    {
        --m_depth;
        m_stack.push_array(size);
        return true;
    }
    bool on_key_part(json::string_view part, std::size_t, json::error_code &)
    {
        if (m_depth == 1)
            m_key.append(part.data(), part.size());
        else
            m_stack.push_chars(part);
        return true;
    }
    bool on_key(json::string_view part, std::size_t, json::error_code &)
    {
        if (m_depth == 1) {
            m_key.append(part.data(), part.size());
            m_keyPending = true;
        } else {
            m_stack.push_key(part);
        }
        return true;
    }
    bool on_string_part(json::string_view part, std::size_t, json::error_code &)
    {
        beginValue();
        m_stack.push_chars(part);
        return true;
    }
    bool on_string(json::string_view part, std::size_t, json::error_code &)
    {
        beginValue();
        m_stack.push_string(part);
        return true;
    }
    bool on_number_part(json::string_view, json::error_code &) { return true; }
    bool on_int64(std::int64_t value, json::string_view, json::error_code &)
    {
        beginValue();
        m_stack.push_int64(value);
        return true;
    }
    bool on_uint64(std::uint64_t value, json::string_view, json::error_code &)
    {
        beginValue();
        m_stack.push_uint64(value);
        return true;
    }
    bool on_double(double value, json::string_view, json::error_code &)
    {
        beginValue();
        m_stack.push_double(value);
        return true;
    }
    bool on_bool(bool value, json::error_code &)
    {
        beginValue();
        m_stack.push_bool(value);
        return true;
    }
    bool on_null(json::error_code &)
    {
        if (m_depth == 1 && m_keyPending && isTypedField(m_key)) {
            m_key.clear();
            m_keyPending = false;
            ++m_dropped;
            return true;
        }
        beginValue();
        m_stack.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, json::error_code &) { return true; }
    bool on_comment(json::string_view, json::error_code &) { return true; }

private:
    // A value of the top-level object begins: its key goes first.
    void beginValue()
    {
        if (!m_keyPending)
            return;
        m_stack.push_key(m_key);
        m_key.clear();
        m_keyPending = false;
    }

    json::value_stack m_stack;
    json::storage_ptr m_storage;
    std::size_t m_depth = 0;
    std::size_t m_dropped = 0;
    std::string m_key;
    bool m_keyPending = false;
};

// Reads the frame within the given memory; running out of it sets json::error::exception.
static json::value parseEnvelope(std::string_view text, json::memory_resource &memory,
                                 json::error_code &ec)
{
    try {
        json::basic_parser<EnvelopeBuilder> parser{json::parse_options(),
                                                   json::storage_ptr(&memory)};
        const std::size_t read = parser.write_some(false, text.data(), text.size(), ec);
        if (!ec && read != text.size())
            ec = json::error::extra_data;
        if (ec)
            return nullptr;
        return parser.handler().release();
    } catch (const std::bad_alloc &) {
        ec = json::error::exception;
        return nullptr;
    }
}

// The text with every "\uXXXX" escape of a lone surrogate (one that is not half of a pair) read
// as "\uFFFD".
static std::string withoutLoneSurrogates(std::string_view text)
{
    const auto escapeAt = [&text](std::size_t i) -> int {
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u')
            return -1;
        int value = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            const int digit = hexDigitValue(text[k]);
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    };
    const auto isHigh = [](int unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto isLow = [](int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        const int unit = escapeAt(i);
        if (isHigh(unit) && isLow(escapeAt(i + 6))) {
            out.append(text.substr(i, 12));
            i += 12;
        } else if (isHigh(unit) || isLow(unit)) {
            out += "\\uFFFD";
            i += 6;
        } else {
            out.append(text.substr(i, std::min<std::size_t>(2, text.size() - i)));
            i += 2;
        }
    }
    return out;
}

DecodedMessage decodeMessage(std::string_view frame)
{
    DecodedMessage decoded;
    json::error_code ec;
    // Memory for reading one envelope, a few times the frame's size: a frame of tiny values
    // would otherwise take many times its size as a document.
    BoundedResource memory(4 * frame.size() + 65536);
    std::string repaired;
    if (!isValidUtf8(frame)) {
        repaired = withReplacementCharacters(frame);
        frame = repaired;
    }
    json::value root = parseEnvelope(frame, memory, ec);
    if (ec && ec != json::error::exception) {
        // A lone surrogate escape reads as U+FFFD instead of spoiling the envelope.
        if (const std::string text = withoutLoneSurrogates(frame); text != frame) {
            ec = {};
            root = parseEnvelope(text, memory, ec);
        }
    }
    if (ec == json::error::exception) {
        decoded.error = "the message needs too much memory to read";
        return decoded;
    }
    if (ec) {
        decoded.error = "invalid JSON: " + ec.message();
        return decoded;
    }
    if (root.is_null()) {
        decoded.error = "the message is null";
        return decoded;
    }
    if (!root.is_object()) {
        decoded.error = "the message is not a JSON object";
        return decoded;
    }

    // Keys in document order, so a key given twice keeps its last value; a null leaves the field
    // as it was.
    std::optional<json::value> jsonData;
    for (const auto &member : root.as_object()) {
        const std::string_view key = member.key();
        const json::value &value = member.value();
        if (sameKey(key, "msg_id")) {
            if (value.is_string())
                decoded.message.msgId = std::string(value.as_string());
            else if (!value.is_null() && decoded.error.empty())
                decoded.error = typeError("msg_id", "a string");
        } else if (sameKey(key, "status")) {
            if (value.is_uint64())
                decoded.message.status = value.as_uint64();
            else if (value.is_int64() && value.as_int64() >= 0)
                decoded.message.status = static_cast<unsigned long long>(value.as_int64());
            else if (!value.is_null() && decoded.error.empty())
                decoded.error = typeError("status", "a non-negative whole number");
        } else if (sameKey(key, "auth")) {
            if (value.is_string())
                decoded.message.auth = std::string(value.as_string());
            else if (!value.is_null() && decoded.error.empty())
                decoded.error = typeError("auth", "a string");
        } else if (sameKey(key, "json_data")) {
            jsonData = value;
        }
    }

    if (jsonData) {
        decoded.message.jsonData = json::serialize(*jsonData);
        if (jsonData->is_string())
            decoded.requestText = std::string(jsonData->as_string());
    }
    return decoded;
}

std::string encodeMessage(const WSMessage &message)
{
    std::string text;
    text.reserve(message.jsonData.size() + message.msgId.size() + 64);
    text += "{\"msg_id\":";
    text += json::serialize(json::string_view(message.msgId));
    text += ",\"status\":";
    text += std::to_string(message.status);
    if (!message.auth.empty()) {
        text += ",\"auth\":";
        text += json::serialize(json::string_view(message.auth));
    }
    text += ",\"json_data\":";
    text += message.jsonData.empty() ? std::string_view("null") : message.jsonData;
    text += "}\n";
    return text;
}

std::string errorBody(std::string_view text)
{
    return "{\"errors\":[{\"message\":" + json::serialize(json::string_view(text)) + "}]}";
}

} // namespace tessaro
