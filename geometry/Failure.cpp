/*
 * Sorts a caught exception into a reportable failure or a programming error. A catch block calls
 * fromCurrentException(), which rethrows to find the type. Reportable types become a Failure; the
 * rest go to internalError().
 */
#include "Failure.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "FloatErrors.h"

namespace mirror {

Failure Failure::fromMessage(std::string_view message, Kind kind)
{
    std::string text(message);
    // Read as unsigned, a final UTF-8 byte from 0x80 up also gets the stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += '.';
    return Failure(kind, std::move(text));
}

std::optional<Failure> Failure::fromCurrentException() noexcept
{
    try {
        // Handlers do not catch what their siblings throw, so the inner try lets a bad_alloc from
        // fromMessage() reach the outer handlers.
        try {
            throw;
        } catch (const FloatError& error) {
            return fromMessage(error.what(), Kind::floatingPoint);
        } catch (const std::system_error& error) {
            return fromMessage(error.what(), Kind::system);
        }
    } catch (const std::bad_array_new_length& error) {
        // An array size that went wrong, not a shortage.
        internalError(error.what());
    } catch (const std::bad_alloc&) {
        // Also the copy of a message above that found no memory.
        return outOfMemory();
    } catch (const std::exception& error) {
        internalError(error.what());
    } catch (...) {
        internalError("an exception that is no std::exception");
    }
    return std::nullopt;
}

void internalError(std::string_view what) noexcept
{
    std::fputs("tovanel: internal error: ", stderr);
    // The view need not end in a NUL, so its length is passed.
    std::fwrite(what.data(), 1, what.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace mirror
