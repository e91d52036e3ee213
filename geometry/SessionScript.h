#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirror {

// A session written down as the window would receive it, one event a line:
//
//   size W H                     the drawing's size (0 to 10000 each)
//   focal TEXT                   the focal-length control's text, as typed
//   tangent on|off               "Show tangent and normal lines"
//   calculations on|off          "Show calculations"
//   lines incoming|reflected     the radio group
//   separator C                  the decimal separator (one character)
//   activate                     the window's first showing
//   click Y                      a click on row Y (any 32-bit row)
//   new                          "New Parabola"
//   paint                        a paint of the drawing
//
// Words are separated by blanks; a line whose first non-blank character is
// "#" is a comment, and blank lines are ignored. A line holds at most
// maxLineBytes bytes before its "\n" or "\r\n". TEXT is the rest of the
// line after "focal" and one blank, kept as it stands, so that "focal 0x20"
// reads as 32 and "focal abc" as 0, as in the control.
struct ScriptEvent {
    enum class Kind { Size, Focal, Tangent, Calculations, Lines, Separator, Activate, Click, New, Paint };

    Kind kind = Kind::Paint;
    std::int32_t first = 0;  // Size: width; Click: row; Tangent, Calculations, Lines: 0 or 1
    std::int32_t second = 0;  // Size: height
    std::string text;  // Focal, Separator
    int line = 0;  // 1-based line of the script
};

class SessionScript {
public:
    static constexpr std::int32_t maxSide = 10000;
    static constexpr std::size_t maxLineBytes = 4096;
    // An echoed word is cut after this many characters, with "…".
    static constexpr std::size_t maxEchoCharacters = 80;

    struct Error {
        int line;
        std::string what;
    };

    // The events of a script, or the first line that is not one.
    static SessionScript parse(std::string_view text);
    // The line (without its end) that parse reads back as the event, or
    // nothing when no line can hold it: a size outside 0 to maxSide, a
    // switch other than 0 or 1, a focal text with a line break in it or
    // ending in a carriage return, a separator that is not one character
    // other than a blank, a tab or a line break.
    static std::optional<std::string> format(const ScriptEvent& event);

    // The script read in pieces as they come, each line parsed when it
    // ends, so that no more than one line is held beside the events. Returns
    // false once the script has failed: the rest need not be read. A line
    // that grows past maxLineBytes fails at once, before its end. When the
    // events find no memory, std::bad_alloc leaves the script at the line
    // being read (lineNumber()).
    bool feed(std::string_view bytes);
    // The end of the text: its last line, if no newline ended it.
    void finish();
    // The 1-based line that the next byte fed belongs to.
    int lineNumber() const { return number + 1; }

    const std::optional<Error>& error() const { return failure; }
    const std::vector<ScriptEvent>& events() const { return eventList; }

    void append(ScriptEvent event) { eventList.push_back(std::move(event)); }

private:
    bool addLine(std::string_view line);
    void fail(std::string what);

    std::vector<ScriptEvent> eventList;
    std::optional<Error> failure;
    std::string pending;  // the start of a line not yet ended
    int number = 0;  // the lines ended so far
};

}  // namespace mirror
