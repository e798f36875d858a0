#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace tessaro {

// One lock per open project, shared by every connection of this process that has it open. The
// lock lives as long as somebody holds it.
std::shared_ptr<std::mutex> projectLockFor(const std::string &projectKey);

} // namespace tessaro
