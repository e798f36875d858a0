#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tessaro {

// The bounds of every GraphQL request of the process, set once at start-up.
struct RequestLimits
{
    std::chrono::seconds time{30};
    std::size_t replySize = std::size_t(256) << 20;

    // The errors that name the bounds.
    std::string timeMessage() const;
    std::string replySizeMessage() const;
};

void setRequestLimits(const RequestLimits &limits);
const RequestLimits &requestLimits();

} // namespace tessaro
