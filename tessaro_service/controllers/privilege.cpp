#include "privilege.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace json = boost::json;

namespace tessaro {

namespace {

Privilege fromObject(const json::value &value)
{
    Privilege record;
    const json::object *object = value.if_object();
    if (!object)
        return record;
    const auto text = [object](const char *key) {
        const auto found = object->find(key);
        return found != object->end() && found->value().is_string()
                   ? std::string(found->value().get_string())
                   : std::string();
    };
    const auto flag = [object](const char *key) {
        const auto found = object->find(key);
        return found != object->end() && found->value().is_bool() && found->value().get_bool();
    };
    record.user = text("user");
    record.project = text("project");
    record.privilege = text("privilege");
    record.revoke = flag("revoke");
    record.all = flag("all");
    return record;
}

json::value parsed(std::string_view text)
{
    json::error_code ec;
    json::value value = json::parse(json::string_view(text.data(), text.size()), ec);
    return ec ? json::value() : value;
}

} // namespace

Privilege Privilege::fromJson(std::string_view text)
{
    return fromObject(parsed(text));
}

Privilege Privilege::fromEndpointReply(std::string_view text)
{
    const json::value reply = parsed(text);
    const json::object *object = reply.if_object();
    if (!object)
        return {};
    const auto found = object->find("privilege");
    return found == object->end() ? Privilege() : fromObject(found->value());
}

std::string Privilege::toJson() const
{
    json::object object;
    object["user"] = user;
    object["project"] = project;
    object["privilege"] = privilege;
    object["revoke"] = revoke;
    object["all"] = all;
    return json::serialize(object);
}

} // namespace tessaro
