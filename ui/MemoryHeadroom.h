#pragma once

#include <cstddef>

// The memory kept free for Qt. Qt's widgets and its window-system code do
// not survive an allocation that fails: they use the null pointer, or wait
// for a thread that could not start. So the window's own growth (a ray, more
// log text on the screen) is refused while an allocation of `bytes` (plus
// what the growth itself needs) could not be had: what is left then is
// enough for Qt to go on painting and to show the report.
class MemoryHeadroom {
public:
    // Enough for Qt to start its drawing threads again (8 MB of stack each)
    // and to make the report's window.
    static constexpr std::size_t bytes = std::size_t{64} << 20;

    // Throws std::bad_alloc unless bytes + extra could be allocated now.
    static void require(std::size_t extra = 0);
};
