#pragma once

#include <csignal>
#include <string>

namespace mirror {

// Removes one named temporary file when SIGINT, SIGTERM or SIGHUP ends the
// program while the file exists; the signal then goes on as it would have
// (a signal the program ignores stays ignored). One at a time.
class InterruptCleanup {
public:
    InterruptCleanup();
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

    // The file `name` in the folder `folder` (a descriptor) is to be removed;
    // call with the signals held, so that a signal meets the file and this
    // record together.
    void remember(int folder, const std::string& name);
    void forget();

    // Holds SIGINT, SIGTERM and SIGHUP back for its lifetime, so that a
    // name and its file appear or go between two signals.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        sigset_t previous;
    };
};

}  // namespace mirror
