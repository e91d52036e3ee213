#include "MemoryHeadroom.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Called through pointers the compiler cannot see through, so that the
// allocation, which nothing uses, is made all the same. The block is never
// touched: it takes address space for a moment, no memory.
void* (*volatile allocate)(std::size_t) = std::malloc;
void (*volatile release)(void*) = std::free;

}  // namespace

void MemoryHeadroom::require(std::size_t extra)
{
    if (extra > std::numeric_limits<std::size_t>::max() - bytes)
        throw std::bad_alloc();
    void* block = allocate(bytes + extra);
    if (block == nullptr)
        throw std::bad_alloc();
    release(block);
}
