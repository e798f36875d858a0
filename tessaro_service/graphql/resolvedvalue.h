#pragma once

#include "typetag.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessaro::graphql {

// What a resolver answers: null, a scalar, a list, an object (to be resolved through the fields
// of the field's object type), or an error. Objects are type-erased pointers; a shared owner may
// be attached to keep them alive while their fields are resolved; each carries its type's tag,
// which ResolverParams::sourceAs checks in debug builds. A string view must stay
// valid until the field's value is written, which holds for members of the source object.
// Copies share owned texts and list items; the value itself stays small and cheap to pass.
class ResolvedValue
{
public:
    enum class Kind : uint8_t { Null, Int, Float, String, Boolean, List, Object, Error };

    ResolvedValue() = default;
    ResolvedValue(std::nullptr_t) {}
    template<typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    ResolvedValue(T value)
        : m_kind(Kind::Int)
        , m_integer(static_cast<int64_t>(value))
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (value > static_cast<T>(INT64_MAX))
                m_integer = INT64_MAX; // out of Int range either way
        }
    }
    ResolvedValue(double value)
        : m_kind(Kind::Float)
        , m_number(value)
    {
    }
    ResolvedValue(bool value)
        : m_kind(Kind::Boolean)
        , m_boolean(value)
    {
    }
    ResolvedValue(std::string value)
        : m_kind(Kind::String)
    {
        auto owned = std::make_shared<const std::string>(std::move(value));
        m_text = *owned;
        m_keep = std::move(owned);
    }
    ResolvedValue(const char *value)
        : ResolvedValue(std::string(value))
    {
    }

    // A string that is not copied; see above for how long it must live.
    static ResolvedValue stringView(std::string_view text)
    {
        ResolvedValue v;
        v.m_kind = Kind::String;
        v.m_text = text;
        return v;
    }
    static ResolvedValue error(std::string message)
    {
        ResolvedValue v(std::move(message));
        v.m_kind = Kind::Error;
        return v;
    }
    template<typename T>
    static ResolvedValue object(const T *pointer)
    {
        static_assert(!std::is_void_v<T>, "an object needs its type");
        ResolvedValue v;
        if (pointer) {
            v.m_kind = Kind::Object;
            v.m_object = pointer;
            v.m_tag = typeTag<T>();
        }
        return v;
    }
    template<typename T>
    static ResolvedValue object(std::shared_ptr<T> pointer)
    {
        ResolvedValue v = object(static_cast<const T *>(pointer.get()));
        if (pointer)
            v.m_keep = std::move(pointer);
        return v;
    }
    // An object inside storage that owner keeps alive.
    template<typename T>
    static ResolvedValue object(const T *pointer, std::shared_ptr<const void> owner)
    {
        ResolvedValue v = object(pointer);
        if (pointer)
            v.m_keep = std::move(owner);
        return v;
    }
    static ResolvedValue list(std::vector<ResolvedValue> items)
    {
        ResolvedValue v;
        v.m_kind = Kind::List;
        auto owned = std::make_shared<const std::vector<ResolvedValue>>(std::move(items));
        v.m_object = owned.get();
        v.m_keep = std::move(owned);
        return v;
    }

    // A list of records that the value takes over: each element is resolved through the
    // fields of the list's object type, and the records live as long as the value.
    template<typename T>
    static ResolvedValue objectList(std::vector<T> records)
    {
        struct Holder
        {
            std::vector<T> records;
            std::vector<ResolvedValue> items;
        };
        auto holder = std::make_shared<Holder>();
        holder->records = std::move(records);
        holder->items.reserve(holder->records.size());
        for (const T &record : holder->records)
            holder->items.push_back(object(&record));
        ResolvedValue v;
        v.m_kind = Kind::List;
        v.m_object = &holder->items;
        v.m_keep = std::move(holder);
        return v;
    }

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isError() const { return m_kind == Kind::Error; }
    int64_t integer() const { return m_integer; }
    double number() const { return m_number; }
    bool boolean() const { return m_boolean; }
    std::string_view text() const { return m_text; } // String, or an error's message
    const std::vector<ResolvedValue> &items() const
    {
        return *static_cast<const std::vector<ResolvedValue> *>(m_object);
    }
    const void *objectPointer() const { return m_object; }
    TypeTag objectTag() const { return m_tag; }

private:
    Kind m_kind = Kind::Null;
    bool m_boolean = false;
    int64_t m_integer = 0;
    double m_number = 0;
    const void *m_object = nullptr; // an object, or the items of a list
    TypeTag m_tag = nullptr;        // an object's type
    std::string_view m_text;
    std::shared_ptr<const void> m_keep; // owns an object, the items or an owned text
};

} // namespace tessaro::graphql
