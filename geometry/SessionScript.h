#pragma once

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
// "#" is a comment, and blank lines are ignored. TEXT is the rest of the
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

    const std::optional<Error>& error() const { return failure; }
    const std::vector<ScriptEvent>& events() const { return eventList; }

    void append(ScriptEvent event) { eventList.push_back(std::move(event)); }

private:
    std::vector<ScriptEvent> eventList;
    std::optional<Error> failure;
};

}  // namespace mirror
