#include "value.h"

#include "graphqlerror.h"

namespace tessaro::graphql {

const Value *Value::field(std::string_view name) const
{
    for (const ObjectField &f : fields) {
        if (f.name == name)
            return &f.value;
    }
    return nullptr;
}

void printValue(std::string &out, const Value &value)
{
    switch (value.kind) {
    case Value::Kind::Null:
        out += "null";
        break;
    case Value::Kind::Int:
    case Value::Kind::Float:
        out += value.text;
        break;
    case Value::Kind::String:
        appendJsonString(out, value.text);
        break;
    case Value::Kind::Boolean:
        out += value.boolean ? "true" : "false";
        break;
    case Value::Kind::Enum:
        out += value.text;
        break;
    case Value::Kind::Variable:
        out += '$';
        out += value.text;
        break;
    case Value::Kind::List:
        out += '[';
        for (size_t i = 0; i < value.list.size(); ++i) {
            if (i)
                out += ", ";
            printValue(out, value.list[i]);
        }
        out += ']';
        break;
    case Value::Kind::Object:
        out += '{';
        for (size_t i = 0; i < value.fields.size(); ++i) {
            if (i)
                out += ", ";
            out += value.fields[i].name;
            out += ": ";
            printValue(out, value.fields[i].value);
        }
        out += '}';
        break;
    }
}

} // namespace tessaro::graphql
