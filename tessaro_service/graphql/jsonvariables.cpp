#include "jsonvariables.h"

#include <boost/json.hpp>

namespace tessaro::graphql {

namespace {

std::string_view keep(std::deque<std::string> &arena, std::string text)
{
    arena.push_back(std::move(text));
    return arena.back();
}

Value fromJson(const boost::json::value &json, std::deque<std::string> &arena)
{
    Value value;
    switch (json.kind()) {
    case boost::json::kind::null:
        break;
    case boost::json::kind::bool_:
        value.kind = Value::Kind::Boolean;
        value.boolean = json.get_bool();
        break;
    case boost::json::kind::int64:
        value.kind = Value::Kind::Int;
        value.integer = json.get_int64();
        value.number = double(value.integer);
        value.text = keep(arena, std::to_string(value.integer));
        break;
    case boost::json::kind::uint64:
        value.kind = Value::Kind::Int;
        value.intOverflow = json.get_uint64() > uint64_t(INT64_MAX);
        value.integer = int64_t(json.get_uint64());
        value.number = double(json.get_uint64());
        value.text = keep(arena, std::to_string(json.get_uint64()));
        break;
    case boost::json::kind::double_:
        value.kind = Value::Kind::Float;
        value.number = json.get_double();
        value.text = keep(arena, boost::json::serialize(json));
        break;
    case boost::json::kind::string: {
        const boost::json::string &s = json.get_string();
        value.kind = Value::Kind::String;
        value.text = keep(arena, std::string(s.data(), s.size()));
        break;
    }
    case boost::json::kind::array:
        value.kind = Value::Kind::List;
        for (const boost::json::value &item : json.get_array())
            value.list.push_back(fromJson(item, arena));
        break;
    case boost::json::kind::object:
        value.kind = Value::Kind::Object;
        for (const auto &member : json.get_object()) {
            const std::string_view key(member.key().data(), member.key().size());
            value.fields.push_back(
                {keep(arena, std::string(key)), Location(), fromJson(member.value(), arena)});
        }
        break;
    }
    return value;
}

} // namespace

std::optional<Value> JsonVariables::parse(std::string_view json, std::deque<std::string> &arena,
                                          std::string *errorMessage)
{
    boost::json::error_code error;
    boost::json::parse_options options;
    options.max_depth = 64;
    boost::json::value parsed = boost::json::parse(json, error, {}, options);
    if (error || (!parsed.is_object() && !parsed.is_null())) {
        if (errorMessage)
            *errorMessage = error ? error.message() : "Variables must be an object.";
        return std::nullopt;
    }
    return fromJson(parsed, arena);
}

} // namespace tessaro::graphql
