#include "requestlimits.h"

namespace tessaro {

namespace {

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t mebibyte = std::size_t(1) << 20;
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

RequestLimits makeLimits(std::chrono::seconds time, std::size_t replySize)
{
    RequestLimits limits;
    limits.time = time;
    limits.replySize = replySize;
    limits.timeMessage = "The request was stopped: it ran longer than the limit of "
                         + std::to_string(time.count()) + " s.";
    limits.replySizeMessage = "The request was stopped: its reply is larger than the limit of "
                              + sizeText(replySize) + ".";
    return limits;
}

RequestLimits processLimits = makeLimits(std::chrono::seconds(30), std::size_t(256) << 20);

} // namespace

void setRequestLimits(std::chrono::seconds time, std::size_t replySize)
{
    processLimits = makeLimits(time, replySize);
}

const RequestLimits &requestLimits()
{
    return processLimits;
}

} // namespace tessaro
