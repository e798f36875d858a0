#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tessaro {

// The bounds of every GraphQL request of the process, set once at start-up, with the errors
// that name them.
struct RequestLimits
{
    std::chrono::seconds time{30};
    std::size_t replySize = std::size_t(256) << 20;
    std::string timeMessage;
    std::string replySizeMessage;
};

void setRequestLimits(std::chrono::seconds time, std::size_t replySize);
const RequestLimits &requestLimits();

} // namespace tessaro
