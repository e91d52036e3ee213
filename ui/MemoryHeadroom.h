#pragma once

#include <cstddef>

// The memory kept free for Qt. Qt's widgets and its window-system code do
// not survive an allocation that fails: they use the null pointer, or wait
// for a thread that could not start. So the window's own growth (a ray, more
// log text on the screen) is refused while an allocation of `bytes()` (plus
// what the growth itself needs) could not be had: what is left then is
// enough for Qt to go on painting and to show the report.
class MemoryHeadroom {
public:
    // Qt's raster engine splits a large fill among the threads of its own
    // pool, one a core, and waits for every part: a thread that cannot start
    // (its stack not mapped) leaves the paint waiting for ever. So the room
    // is a stack for each core (with its guard page; 8 MB under the usual
    // stack limit), 16 MB more for the report's window, and 64 MB at least.
    static std::size_t bytes();

    // Throws std::bad_alloc unless bytes() + extra could be allocated now.
    static void require(std::size_t extra = 0);
};
