/*
 * Drives another program's window over one X connection and tells when its drawing has ended.
 * Input goes out through XTest; DAMAGE reports and ping answers come back through pump, which
 * alone advances the report count, the time of the last report and the newest answered ping. A
 * frame or a rest counts as ended when no report has come for the settle time and a ping then
 * returns without a new report. watch sets the target window, so it must be called before pointer
 * moves, pings and the waits for drawing.
 */
#include "WindowDriver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

// Requests about windows that go while they are asked about (an error box
// closing) fail; the waits see what matters.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Marks the pings of this connection among those of a window manager; Qt
// sends the whole message back.
constexpr long pingMark = 0x58434c4b;

// The longest sleep between two checks of the program.
constexpr auto pollStep = std::chrono::milliseconds(50);

// Rounds up, so that 0.3 ms left becomes a poll of 1 ms and not a busy loop of 0 ms polls. A
// passed deadline gives 0 and not a negative timeout, which poll takes as no limit; 200 ms left
// gives 50, so that pump gets to the program check in time.
int millisecondsUntil(WindowDriver::Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WindowDriver::Clock::now());
    return static_cast<int>(
        std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(pollStep)).count());
}

}  // namespace

WindowDriver::WindowDriver(const char* displayName)
{
    display = XOpenDisplay(displayName);
    if (display == nullptr)
        throw std::runtime_error(std::string("cannot open display ") + (displayName ? displayName : "(unset)"));
    // Xlib's default handler ends the process on a protocol error. The handler set here holds for
    // the whole process, not for this connection alone.
    XSetErrorHandler(ignoreErrors);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    const char* missing = nullptr;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        missing = "XTEST";
    else if (!XDamageQueryExtension(display, &damageEventBase, &damageErrorBase))
        missing = "DAMAGE";
    if (missing != nullptr) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        XCloseDisplay(display);
        throw std::runtime_error(std::string("the X server has no ") + missing + " extension");
    }
    // The DAMAGE protocol takes no request before the version is agreed.
    XDamageQueryVersion(display, &major, &minor);
    root = DefaultRootWindow(display);
    protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
    pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    // Qt answers a ping on the root window with StructureNotify |
    // SubstructureRedirect.
    XSelectInput(display, root, StructureNotifyMask);
    XSync(display, False);
}

WindowDriver::~WindowDriver()
{
    if (damage != 0)
        XDamageDestroy(display, damage);
    XCloseDisplay(display);
}

void WindowDriver::setProgram(std::function<void()> check, std::function<std::int64_t()> cpu)
{
    checkProgram = std::move(check);
    programCpu = std::move(cpu);
}

void WindowDriver::awaitWindowManager(Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    const std::string selectionName = "WM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, selectionName.c_str(), False);
    while (XGetSelectionOwner(display, selection) == None) {
        if (Clock::now() >= deadline)
            throw std::runtime_error("no window manager owns " + selectionName);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // openbox takes the selection before its event loop runs and drops the
    // map requests that come meanwhile: a probe window is mapped again until
    // it is managed.
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XStoreName(display, probe, "window manager probe");
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    bool managed = false;
    while (!managed && Clock::now() < deadline) {
        XMapWindow(display, probe);
        XSync(display, False);
        // Each map request gets up to 500 ms, with a look every 20 ms, before it is sent again.
        const auto retry = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
        while (!managed && Clock::now() < retry) {
            managed = !property(probe, "WM_STATE", wmState).empty();
            if (!managed)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    if (!managed)
        throw std::runtime_error("the window manager manages no window");
}

// Returns the raw bytes, or an empty string when the window, the property or the asked type is
// missing, so callers cannot tell a missing property from an empty one. At most 1024 units of 32
// bits are read: 4096 bytes of text, the rest is cut off.
std::string WindowDriver::property(Window window, const char* name, Atom type)
{
    const Atom atom = XInternAtom(display, name, False);
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actualType, &format, &items, &after, &data)
            != Success
        || data == nullptr)
        return {};
    // Xlib hands format 32 out as longs.
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    // One CARDINAL takes sizeof(long) bytes here, 8 where long has 64 bits, although it is 32 bits
    // wide in the protocol.
    std::string value(reinterpret_cast<const char*>(data), items * unit);
    XFree(data);
    return value;
}

std::string WindowDriver::windowName(Window window)
{
    const std::string name = property(window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return name.empty() ? property(window, "WM_NAME", XA_STRING) : name;
}

// Goes down the whole tree, because a window manager may put the program's window inside a frame
// window of its own. A window that is gone by now fails its queries and is skipped.
void WindowDriver::collectWindows(Window parent, pid_t pid, std::vector<Window>& found)
{
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        const Window child = children[i];
        const std::string owner = property(child, "_NET_WM_PID", XA_CARDINAL);
        XWindowAttributes attributes;
        if (owner.size() >= sizeof(long) && *reinterpret_cast<const long*>(owner.data()) == pid
            && XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable
            && !windowName(child).empty())
            found.push_back(child);
        collectWindows(child, pid, found);
    }
    if (children != nullptr)
        XFree(children);
}

std::vector<Window> WindowDriver::namedWindows(pid_t pid)
{
    std::vector<Window> found;
    collectWindows(root, pid, found);
    return found;
}

void WindowDriver::watch(Window window, const std::vector<Area>& watchedAreas)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        throw std::runtime_error("the window went away");
    target = window;
    windowWidth = attributes.width;
    windowHeight = attributes.height;
    areas = watchedAreas;
    // Raw rectangles mode keeps reporting without the damage being subtracted in between. The
    // XSync then makes sure that the server has the object before the caller triggers any drawing.
    damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
}

void WindowDriver::requestExpose()
{
    XClearArea(display, target, 0, 0, 0, 0, True);
    XFlush(display);
}

void WindowDriver::moveTo(int x, int y)
{
    int originX = 0;
    int originY = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, root, 0, 0, &originX, &originY, &child);
    pointerX = originX + x;
    pointerY = originY + y;
    XTestFakeMotionEvent(display, -1, pointerX, pointerY, CurrentTime);
    XFlush(display);
}

bool WindowDriver::awaitPointerFree(Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    // At the right edge the step goes left: on a screen 1920 wide, 1919 steps to 1918. pointerX
    // keeps the old place, and the next moveTo sets an absolute position anyway.
    const int stepX = pointerX + 1 < DisplayWidth(display, DefaultScreen(display)) ? pointerX + 1 : pointerX - 1;
    XTestFakeMotionEvent(display, -1, stepX, pointerY, CurrentTime);
    for (;;) {
        Window rootReturn = 0;
        Window child = 0;
        int x = 0;
        int y = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        XQueryPointer(display, root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask);
        if (x == stepX && y == pointerY)
            return true;
        if (Clock::now() >= deadline)
            return false;
        pump(std::min(deadline, Clock::now() + std::chrono::milliseconds(2)));
    }
}

void WindowDriver::click()
{
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

bool WindowDriver::watched(const XRectangle& area) const
{
    // Half-open overlap: for an area with x 16 and width 601, a report that starts at 616 counts
    // and one at 617 does not.
    return std::any_of(areas.begin(), areas.end(), [&area](const Area& a) {
        return area.x < a.x + a.width && a.x < area.x + area.width && area.y < a.y + a.height
            && a.y < area.y + area.height;
    });
}

void WindowDriver::pump(Clock::time_point deadline)
{
    // Events that Xlib has already read no longer make the socket readable, so poll runs only with
    // an empty queue. The call also flushes requests still waiting to go out. pump may return with
    // nothing handled; callers check their condition again in a loop.
    if (XEventsQueued(display, QueuedAfterFlush) == 0) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, millisecondsUntil(deadline));
    }
    if (checkProgram)
        checkProgram();
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damageEventBase + XDamageNotify) {
            const auto& report = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (report.drawable == target && watched(report.area)) {
                ++damageCount;
                lastDamage = Clock::now();
                cpuAtLastDamage = programCpu ? programCpu() : 0;
            }
        } else if (event.type == ClientMessage && event.xclient.message_type == protocolsAtom
                   && event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == pingAtom
                   && event.xclient.data.l[3] == pingMark) {
            pongSerial = std::max(pongSerial, event.xclient.data.l[4]);
        }
    }
}

bool WindowDriver::ping(Clock::time_point deadline)
{
    // Serials only grow, so a late answer to a ping that timed out cannot pass for the answer to
    // this one.
    const long serial = ++pingSerial;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.message_type = protocolsAtom;
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(pingAtom);
    message.xclient.data.l[1] = CurrentTime;
    message.xclient.data.l[2] = static_cast<long>(target);
    message.xclient.data.l[3] = pingMark;
    message.xclient.data.l[4] = serial;
    XSendEvent(display, target, False, NoEventMask, &message);
    XFlush(display);
    while (pongSerial < serial) {
        if (Clock::now() >= deadline)
            return false;
        pump(deadline);
    }
    return true;
}

bool WindowDriver::awaitReports(int count, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    // count is a value of reports() taken before the input, so a report already handled since then
    // ends the wait at once.
    while (damageCount <= count) {
        if (Clock::now() >= deadline)
            return false;
        pump(deadline);
    }
    return true;
}

// With a settle time of 100 ms and reports at 5 and 30 ms, the ping goes out at 130. If its answer
// comes first, the frame ends at 30; if a report comes at 135 before the answer, the wait goes on
// to 235. got also stays false when reports came but the drawing or the ping did not end before
// the timeout.
WindowDriver::Frame WindowDriver::awaitFrame(Clock::duration settle, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    // Reports still unread at this point count as new, because only pump raises damageCount.
    const int first = damageCount;
    Frame frame;
    for (;;) {
        const auto now = Clock::now();
        if (damageCount > first && now - lastDamage >= settle) {
            // Read before the ping, so that the cost of answering it is left out.
            const std::int64_t cpuAtQuiet = programCpu ? programCpu() : 0;
            const int before = damageCount;
            if (!ping(deadline))
                return frame;
            if (damageCount == before) {
                frame.got = true;
                frame.lastDamage = lastDamage;
                frame.cpuAtLastDamage = cpuAtLastDamage;
                frame.cpuAtQuiet = cpuAtQuiet;
                frame.damages = damageCount - first;
                return frame;
            }
            continue;
        }
        if (now >= deadline)
            return frame;
        pump(damageCount > first ? std::min(deadline, lastDamage + settle) : deadline);
    }
}

bool WindowDriver::awaitQuiet(Clock::duration settle, Clock::duration timeout)
{
    const auto start = Clock::now();
    const auto deadline = start + timeout;
    const int first = damageCount;
    for (;;) {
        // Without a report the quiet time runs from the call, so a window at rest still takes the
        // full settle time.
        const auto since = damageCount > first ? lastDamage : start;
        if (Clock::now() - since >= settle) {
            const int before = damageCount;
            if (!ping(deadline))
                return false;
            if (damageCount == before)
                return true;
            continue;
        }
        if (Clock::now() >= deadline)
            return false;
        pump(std::min(deadline, since + settle));
    }
}
