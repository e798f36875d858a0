#include "projectjsonreader.h"

#include "recordmapping.h"

#include <boost/json/basic_parser_impl.hpp>

#include <cctype>
#include <limits>
#include <memory>
#include <vector>

namespace tessaro::models {

namespace {

bool sameKey(std::string_view a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && !b[i];
}

// One scalar value as the parser reports it.
struct Scalar
{
    enum Kind { Null, Integer, Unsigned, Real, Text, Flag } kind = Null;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    bool flag = false;
    std::string_view text;
};

// The records of one list: finds fields by key and checks and stores values by the field's
// kind. The lists of the document differ only in their record type.
class ListReader
{
public:
    virtual ~ListReader() = default;
    virtual void clear() = 0;
    virtual void beginRecord() = 0;
    // Index of the field for a key, or -1.
    virtual int field(std::string_view key) const = 0;
    virtual FieldKind kind(int field) const = 0;
    // False when the value is of the wrong kind for the field.
    virtual bool set(int field, const Scalar &value) = 0;
};

template<class R>
class TypedListReader final : public ListReader
{
public:
    explicit TypedListReader(std::vector<R> *list)
        : m_list(list)
    {
    }

    void clear() override { m_list->clear(); }
    void beginRecord() override { m_list->emplace_back(); }
    int field(std::string_view key) const override
    {
        const auto &fields = R::fields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (sameKey(key, fields[i].jsonKey))
                return static_cast<int>(i);
        }
        return -1;
    }
    FieldKind kind(int field) const override { return R::fields()[field].kind; }

    bool set(int index, const Scalar &value) override
    {
        const Field<R> &field = R::fields()[index];
        R &record = m_list->back();
        if (value.kind == Scalar::Null) {
            setFieldValue(record, field, SqlValue());
            return true;
        }
        std::int64_t integer = 0;
        const bool isInteger = value.kind == Scalar::Integer
                               || (value.kind == Scalar::Unsigned
                                   && value.unsignedInteger <= static_cast<std::uint64_t>(
                                          std::numeric_limits<std::int64_t>::max()));
        if (isInteger)
            integer = value.kind == Scalar::Integer
                          ? value.integer
                          : static_cast<std::int64_t>(value.unsignedInteger);
        switch (field.kind) {
        case FieldKind::Integer:
            if (!isInteger)
                return false;
            break;
        case FieldKind::MachineInteger:
            if (!isInteger || integer < std::numeric_limits<int>::min()
                || integer > std::numeric_limits<int>::max())
                return false;
            break;
        case FieldKind::Text:
        case FieldKind::OptionalText:
            if (value.kind != Scalar::Text)
                return false;
            if (field.stored)
                setFieldValue(record, field, SqlValue(std::string(value.text)));
            return true;
        case FieldKind::OptionalFlag:
            if (value.kind != Scalar::Flag)
                return false;
            setFieldValue(record, field, SqlValue(value.flag));
            return true;
        case FieldKind::Time: {
            if (value.kind != Scalar::Text)
                return false;
            const auto parsed = Timestamp::parseRfc3339(std::string(value.text));
            if (!parsed)
                return false;
            setFieldValue(record, field, SqlValue(*parsed));
            return true;
        }
        case FieldKind::HighlightList:
            return false; // only null or a list, which the reader handles itself
        }
        setFieldValue(record, field, SqlValue(static_cast<long long>(integer)));
        return true;
    }

private:
    std::vector<R> *m_list;
};

// The handler of Boost.JSON's push parser.
class Handler
{
public:
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    explicit Handler(bool bodyMode)
        : m_bodyMode(bodyMode)
    {
    }

    ProjectJsonReader::Body body;
    bool documentReadable = true;

    bool on_document_begin(boost::json::error_code &) { return true; }
    bool on_document_end(boost::json::error_code &) { return true; }

    bool on_object_begin(boost::json::error_code &)
    {
        open(true);
        return true;
    }
    bool on_object_end(std::size_t, boost::json::error_code &)
    {
        close();
        return true;
    }
    bool on_array_begin(boost::json::error_code &)
    {
        open(false);
        return true;
    }
    bool on_array_end(std::size_t, boost::json::error_code &)
    {
        close();
        return true;
    }

    bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code &)
    {
        m_key.append(s.data(), s.size());
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t, boost::json::error_code &)
    {
        m_key.append(s.data(), s.size());
        takeKey();
        m_key.clear();
        return true;
    }

    bool on_string_part(boost::json::string_view s, std::size_t, boost::json::error_code &)
    {
        m_text.append(s.data(), s.size());
        return true;
    }
    bool on_string(boost::json::string_view s, std::size_t, boost::json::error_code &)
    {
        Scalar v;
        v.kind = Scalar::Text;
        if (m_text.empty()) {
            v.text = std::string_view(s.data(), s.size());
            scalar(v);
        } else {
            m_text.append(s.data(), s.size());
            v.text = m_text;
            scalar(v);
            m_text.clear();
        }
        return true;
    }

    bool on_number_part(boost::json::string_view, boost::json::error_code &) { return true; }
    bool on_int64(std::int64_t i, boost::json::string_view, boost::json::error_code &)
    {
        Scalar v;
        v.kind = Scalar::Integer;
        v.integer = i;
        scalar(v);
        return true;
    }
    bool on_uint64(std::uint64_t u, boost::json::string_view, boost::json::error_code &)
    {
        Scalar v;
        v.kind = Scalar::Unsigned;
        v.unsignedInteger = u;
        scalar(v);
        return true;
    }
    bool on_double(double, boost::json::string_view, boost::json::error_code &)
    {
        Scalar v;
        v.kind = Scalar::Real;
        scalar(v);
        return true;
    }
    bool on_bool(bool b, boost::json::error_code &)
    {
        Scalar v;
        v.kind = Scalar::Flag;
        v.flag = b;
        scalar(v);
        return true;
    }
    bool on_null(boost::json::error_code &)
    {
        scalar(Scalar());
        return true;
    }
    bool on_comment_part(boost::json::string_view, boost::json::error_code &) { return true; }
    bool on_comment(boost::json::string_view, boost::json::error_code &) { return true; }

    TessaroProject &document() { return m_document; }

private:
    // What a level of nesting is.
    enum class Frame {
        Skip,     // a value nobody reads, or anything inside an unreadable document
        Body,     // the request body
        Document, // the document object
        List,     // one of the fourteen lists
        Record,   // a record of a list
        Codings,  // the "highlights" list of a motif
        Coding,   // a coding of that list, read for its form only
    };
    struct Level
    {
        Frame frame;
        ListReader *reader = nullptr;
        int field = -1;               // Record / Coding: the field of the pending value
        int list = -1;                // Document: the list of the pending value
        bool pendingName = false;     // Body: the pending value is "name"
        bool pendingDocument = false; // Body: the pending value is "project_json"
    };

    // An object or list begins: decide from the context what it is and push its frame.
    void open(bool isObject)
    {
        if (m_levels.empty()) {
            if (isObject && m_bodyMode) {
                body.isObject = true;
                m_levels.push_back({Frame::Body});
            } else if (isObject) {
                startDocument();
            } else {
                documentReadable = false;
                m_levels.push_back({Frame::Skip});
            }
            return;
        }
        Level &top = m_levels.back();
        switch (top.frame) {
        case Frame::Skip:
            break;
        case Frame::Body:
            if (top.pendingName) {
                body.nameGiven = true;
                body.name.reset();
            } else if (top.pendingDocument) {
                body.documentGiven = true;
                if (isObject) {
                    clearPending();
                    startDocument();
                    return;
                }
                documentReadable = false;
            }
            break;
        case Frame::Document:
            if (top.list >= 0) {
                if (isObject) {
                    documentReadable = false;
                    break;
                }
                ListReader *reader = m_readers[static_cast<std::size_t>(top.list)].get();
                reader->clear();
                clearPending();
                m_levels.push_back({Frame::List, reader});
                return;
            }
            break;
        case Frame::List:
        case Frame::Codings:
            if (!isObject) {
                documentReadable = false;
                break;
            }
            top.reader->beginRecord();
            m_levels.push_back(
                {top.frame == Frame::List ? Frame::Record : Frame::Coding, top.reader});
            return;
        case Frame::Record:
        case Frame::Coding:
            if (top.field >= 0) {
                if (top.reader->kind(top.field) == FieldKind::HighlightList && !isObject) {
                    clearPending();
                    m_levels.push_back({Frame::Codings, &m_codings});
                    return;
                }
                documentReadable = false;
            }
            break;
        }
        clearPending();
        m_levels.push_back({Frame::Skip});
    }

    void close()
    {
        m_levels.pop_back();
        if (!m_levels.empty() && m_levels.back().frame == Frame::Codings)
            m_codingList.clear(); // the codings of a motif are dropped
    }

    void startDocument()
    {
        m_document = TessaroProject();
        documentReadable = true;
        m_readers.clear();
        m_document.forEachList([this](const char *key, auto &list) {
            using R = typename std::decay_t<decltype(list)>::value_type;
            m_listKeys.push_back(key);
            m_readers.push_back(std::make_unique<TypedListReader<R>>(&list));
        });
        m_levels.push_back({Frame::Document});
    }

    void clearPending()
    {
        if (m_levels.empty())
            return;
        Level &top = m_levels.back();
        top.field = -1;
        top.list = -1;
        top.pendingName = top.pendingDocument = false;
    }

    void takeKey()
    {
        Level &top = m_levels.back();
        switch (top.frame) {
        case Frame::Body:
            top.pendingName = m_key == "name";
            top.pendingDocument = m_key == "project_json";
            break;
        case Frame::Document:
            top.list = -1;
            for (std::size_t i = 0; i < m_listKeys.size(); ++i) {
                if (sameKey(m_key, m_listKeys[i])) {
                    top.list = static_cast<int>(i);
                    break;
                }
            }
            break;
        case Frame::Record:
        case Frame::Coding:
            top.field = top.reader->field(m_key);
            break;
        default:
            break;
        }
    }

    void scalar(const Scalar &value)
    {
        if (m_levels.empty()) {
            documentReadable = false; // a bare value is neither a body nor a document
            return;
        }
        Level &top = m_levels.back();
        switch (top.frame) {
        case Frame::Skip:
            break;
        case Frame::Body:
            if (top.pendingName) {
                body.nameGiven = value.kind != Scalar::Null;
                body.name.reset();
                if (value.kind == Scalar::Text)
                    body.name = std::string(value.text);
            } else if (top.pendingDocument) {
                body.documentGiven = value.kind != Scalar::Null;
                documentReadable = false;
            }
            break;
        case Frame::Document:
            if (top.list >= 0) {
                if (value.kind == Scalar::Null)
                    m_readers[static_cast<std::size_t>(top.list)]->clear();
                else
                    documentReadable = false;
            }
            break;
        case Frame::List:
        case Frame::Codings:
            if (value.kind == Scalar::Null)
                top.reader->beginRecord(); // a null record is the zero record
            else
                documentReadable = false;
            break;
        case Frame::Record:
        case Frame::Coding:
            if (top.field >= 0 && !top.reader->set(top.field, value))
                documentReadable = false;
            break;
        }
        clearPending();
    }

    bool m_bodyMode;
    std::vector<Level> m_levels;
    std::string m_key;
    std::string m_text;
    TessaroProject m_document;
    std::vector<const char *> m_listKeys;
    std::vector<std::unique_ptr<ListReader>> m_readers;
    std::vector<Highlight> m_codingList;
    TypedListReader<Highlight> m_codings{&m_codingList};
};

bool parse(boost::json::basic_parser<Handler> &parser, std::string_view text)
{
    boost::json::error_code ec;
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    return !ec && used == text.size();
}

} // namespace

ProjectJsonReader::Body ProjectJsonReader::readBody(std::string_view text)
{
    boost::json::basic_parser<Handler> parser(boost::json::parse_options(), true);
    if (!parse(parser, text))
        return Body(); // not JSON: an object without keys
    Handler &handler = parser.handler();
    Body body = std::move(handler.body);
    if (body.documentGiven && handler.documentReadable)
        body.document = std::move(handler.document());
    return body;
}

std::optional<TessaroProject> ProjectJsonReader::readDocument(std::string_view text)
{
    boost::json::basic_parser<Handler> parser(boost::json::parse_options(), false);
    if (!parse(parser, text) || !parser.handler().documentReadable)
        return std::nullopt;
    return std::move(parser.handler().document());
}

} // namespace tessaro::models
