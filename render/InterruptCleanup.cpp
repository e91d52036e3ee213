/*
 * Keeps one process-wide record of a temporary file, as folder descriptor and name, and unlinks
 * that file from a signal handler before the signal takes its earlier effect. The constructor
 * saves the previous actions and installs the handler; the handler or the destructor puts them
 * back. Callers change the record under a Hold, which blocks the three signals in the calling
 * thread.
 */
#include "InterruptCleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mirror {

namespace {

constexpr std::array<int, 3> cleanedSignals{SIGINT, SIGTERM, SIGHUP};

// Written only with the signals held, read by the handler.
std::array<struct sigaction, cleanedSignals.size()> previousActions{};
std::array<bool, cleanedSignals.size()> installed{};
volatile std::sig_atomic_t armed = 0;
int armedFolder = -1;
std::array<char, 256> armedName{};

void removeAndResignal(int signal)
{
    // The calls below may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    if (armed != 0)
        ::unlinkat(armedFolder, armedName.data(), 0);
    armed = 0;
    for (std::size_t i = 0; i < cleanedSignals.size(); ++i) {
        if (cleanedSignals[i] == signal && installed[i]) {
            ::sigaction(signal, &previousActions[i], nullptr);
            installed[i] = false;
        }
    }
    // Held until this handler returns, then acted on as before.
    ::raise(signal);
    errno = savedErrno;
}

sigset_t cleanedSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : cleanedSignals)
        sigaddset(&set, signal);
    return set;
}

}  // namespace

InterruptCleanup::Hold::Hold()
{
    const sigset_t set = cleanedSet();
    // Saving the old mask lets Holds nest: an inner one ends with the signals still blocked.
    pthread_sigmask(SIG_BLOCK, &set, &previous);
}

InterruptCleanup::Hold::~Hold() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

InterruptCleanup::InterruptCleanup()
{
    const Hold hold;
    struct sigaction action { };
    action.sa_handler = removeAndResignal;
    // Keeps a second of these signals from interrupting the handler halfway.
    action.sa_mask = cleanedSet();
    for (std::size_t i = 0; i < cleanedSignals.size(); ++i) {
        ::sigaction(cleanedSignals[i], nullptr, &previousActions[i]);
        installed[i] = previousActions[i].sa_handler != SIG_IGN;
        if (installed[i])
            ::sigaction(cleanedSignals[i], &action, nullptr);
    }
}

InterruptCleanup::~InterruptCleanup()
{
    const Hold hold;
    armed = 0;
    for (std::size_t i = 0; i < cleanedSignals.size(); ++i) {
        if (installed[i])
            ::sigaction(cleanedSignals[i], &previousActions[i], nullptr);
        installed[i] = false;
    }
}

void InterruptCleanup::remember(int folder, const std::string& name)
{
    // The terminating zero needs a place too, so 255 characters fit and 256 throw.
    if (name.size() >= armedName.size())
        throw std::length_error("temporary name too long");
    std::memcpy(armedName.data(), name.c_str(), name.size() + 1);
    armedFolder = folder;
    // Set last, once name and folder are complete.
    armed = 1;
}

void InterruptCleanup::forget() { armed = 0; }

}  // namespace mirror
