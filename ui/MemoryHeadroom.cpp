#include "MemoryHeadroom.h"

#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Called through pointers the compiler cannot see through, so that the
// allocation, which nothing uses, is made all the same. The block is never
// touched: it takes address space for a moment, no memory.
void* (*volatile allocate)(std::size_t) = std::malloc;
void (*volatile release)(void*) = std::free;

// The address space a new thread maps: its stack and guard as Qt's threads
// get them (the C library's defaults), 8 MB and 4 KB when they are unknown.
std::size_t threadBytes()
{
    std::size_t stack = std::size_t{8} << 20;
    std::size_t guard = 4096;
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
        pthread_attr_getstacksize(&defaults, &stack);
        pthread_attr_getguardsize(&defaults, &guard);
        pthread_attr_destroy(&defaults);
    }
    return stack + guard;
}

}  // namespace

std::size_t MemoryHeadroom::bytes()
{
    static const std::size_t room = [] {
        const auto threads = static_cast<std::size_t>(std::max(QThread::idealThreadCount(), 1));
        return std::max(std::size_t{64} << 20, threads * threadBytes() + (std::size_t{16} << 20));
    }();
    return room;
}

void MemoryHeadroom::require(std::size_t extra)
{
    const std::size_t room = bytes();
    if (extra > std::numeric_limits<std::size_t>::max() - room)
        throw std::bad_alloc();
    void* block = allocate(room + extra);
    if (block == nullptr)
        throw std::bad_alloc();
    release(block);
}
