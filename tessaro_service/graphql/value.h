#pragma once

// Literal values of a document, default values of a schema and variable values.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::graphql {

struct Location
{
    uint32_t line = 0;
    uint32_t column = 0;
};

struct ObjectField;

struct Value
{
    enum class Kind : uint8_t { Null, Int, Float, String, Boolean, Enum, List, Object, Variable };

    Kind kind = Kind::Null;
    bool boolean = false;
    bool hasVariables = false; // a variable occurs somewhere inside
    bool intOverflow = false;  // an Int literal beyond 64 bits
    Location location;
    int64_t integer = 0;
    double number = 0;
    std::string_view text; // String (decoded), Enum and Variable name, Int/Float as written
    std::vector<Value> list;
    std::vector<ObjectField> fields;

    const Value *field(std::string_view name) const;
};

struct ObjectField
{
    std::string_view name;
    Location location;
    Value value;
};

// Writes a value as a GraphQL literal (strings in JSON form, which GraphQL reads alike).
void printValue(std::string &out, const Value &value);

} // namespace tessaro::graphql
