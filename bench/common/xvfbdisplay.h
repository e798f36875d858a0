#pragma once

#include <string>

namespace tessaro::bench {

// Makes sure that DISPLAY names an X server: when it is unset, starts an Xvfb of its own
// (screen 0 1280x800x24, no TCP) and sets DISPLAY to it until destruction, when it stops it.
class XvfbDisplay
{
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // False when no display was set and none could be started.
    bool isReady() const { return m_ready; }

private:
    int m_pid = -1;
    bool m_ready = false;
};

} // namespace tessaro::bench
