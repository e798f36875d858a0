#pragma once

#include <stdexcept>
#include <string>

namespace tessaro::models {

// A failure reported by the database library (or by the handle itself, e.g. after close). The
// text is the library's message; it never contains a connection string or password.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const std::string &message)
        : std::runtime_error(message)
    {
    }
};

} // namespace tessaro::models
