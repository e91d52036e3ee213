#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One Xlib connection that finds a program's window, moves the pointer and
// clicks through XTest, and follows what the program draws through DAMAGE
// reports (raw rectangles) on areas of the window it watches.
class WindowDriver {
public:
    using Clock = std::chrono::steady_clock;

    struct Area {
        int x, y, width, height;
    };

    // What followed an input: got is false when nothing was drawn to a
    // watched area before the timeout.
    struct Frame {
        bool got = false;
        Clock::time_point lastDamage;
        // The program's CPU time when the last report arrived, and once the
        // settle time had passed without one.
        std::int64_t cpuAtLastDamage = 0;
        std::int64_t cpuAtQuiet = 0;
        int damages = 0;
    };

    // Throws std::runtime_error when the display cannot be opened or lacks
    // XTEST or DAMAGE.
    explicit WindowDriver(const char* displayName);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // check runs while waiting and throws when the program has gone; cpu
    // reads its CPU time in ns.
    void setProgram(std::function<void()> check, std::function<std::int64_t()> cpu);

    // Returns once a window manager manages new windows: it owns WM_S0 and
    // has put WM_STATE on a probe window.
    void awaitWindowManager(Clock::duration timeout);

    // The viewable top-level windows with a name that the process made
    // (_NET_WM_PID), in stacking order.
    std::vector<Window> namedWindows(pid_t pid);
    std::string windowName(Window window);

    // Reports from now on damage to these areas of the window (in its own
    // coordinates).
    void watch(Window window, const std::vector<Area>& areas);
    int width() const { return windowWidth; }
    int height() const { return windowHeight; }
    // An Expose of the whole watched window, as when it is uncovered.
    void requestExpose();

    // Pointer moves and clicks of button 1, in the watched window's
    // coordinates; sent at once.
    void moveTo(int x, int y);
    void click();
    // Returns once the input so far has gone through the server: a window
    // manager that focuses on click freezes the pointer from a press until
    // it has seen it, and clicks that come meanwhile get lost. A one-pixel
    // step sideways shows when the pointer moves again. False at the timeout.
    bool awaitPointerFree(Clock::duration timeout);

    // The reports on watched areas so far, and a wait until there are more
    // than `count` (false at the timeout).
    int reports() const { return damageCount; }
    bool awaitReports(int count, Clock::duration timeout);
    // Waits for a frame: a first report on a watched area, then reports
    // until none has come for `settle` and the program has answered a
    // _NET_WM_PING with none coming meanwhile.
    Frame awaitFrame(Clock::duration settle, Clock::duration timeout);
    // The same without the need for a report: false when the window keeps
    // being drawn to until the timeout.
    bool awaitQuiet(Clock::duration settle, Clock::duration timeout);
    // One round through the program's event loop: Qt answers the ping when
    // it handles the X events that came before it.
    bool ping(Clock::time_point deadline);

private:
    std::string property(Window window, const char* name, Atom type);
    void collectWindows(Window parent, pid_t pid, std::vector<Window>& found);
    // Handles the events that have come, waiting for one until the deadline.
    void pump(Clock::time_point deadline);
    bool watched(const XRectangle& area) const;

    Display* display = nullptr;
    Window root = 0;
    Atom protocolsAtom = None;
    Atom pingAtom = None;
    int damageEventBase = 0;
    int damageErrorBase = 0;
    Window target = 0;
    unsigned long damage = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int pointerX = 0;
    int pointerY = 0;
    std::vector<Area> areas;
    std::function<void()> checkProgram;
    std::function<std::int64_t()> programCpu;

    int damageCount = 0;
    Clock::time_point lastDamage;
    std::int64_t cpuAtLastDamage = 0;
    long pingSerial = 0;
    long pongSerial = 0;
};
