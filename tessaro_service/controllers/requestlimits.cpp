#include "requestlimits.h"

namespace tessaro {

namespace {

RequestLimits processLimits;

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t mebibyte = std::size_t(1) << 20;
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::string RequestLimits::timeMessage() const
{
    return "The request was stopped: it ran longer than the limit of "
           + std::to_string(time.count()) + " s.";
}

std::string RequestLimits::replySizeMessage() const
{
    return "The request was stopped: its reply is larger than the limit of " + sizeText(replySize)
           + ".";
}

void setRequestLimits(const RequestLimits &limits)
{
    processLimits = limits;
}

const RequestLimits &requestLimits()
{
    return processLimits;
}

} // namespace tessaro
