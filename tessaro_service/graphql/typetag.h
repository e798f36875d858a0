#pragma once

// Objects travel between resolvers as untyped pointers. Each one carries the address of its C++
// type's tag beside it, so that reading a source as a type it is not fails loudly in debug builds
// instead of reading foreign memory.

#include <type_traits>

namespace tessaro::graphql {

using TypeTag = const void *;

namespace detail {
template<typename T>
inline constexpr char typeTagAnchor = 0;
} // namespace detail

// One address per type, the same in every translation unit.
template<typename T>
constexpr TypeTag typeTag()
{
    return &detail::typeTagAnchor<std::remove_cv_t<T>>;
}

} // namespace tessaro::graphql
