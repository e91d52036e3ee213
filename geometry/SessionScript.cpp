/*
 * Turns script text into a list of events, and a single event back into its line. Text may arrive
 * in pieces of any size: feed cuts it at newlines and keeps an unfinished line in pending, addLine
 * drops blank and comment lines, and parseLine reads the rest. After the last piece finish must
 * run, or a final line without a newline is lost. The first error discards the events gathered so
 * far and makes feed ignore further bytes.
 */
#include "SessionScript.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "Utf8.h"

namespace mirror {

namespace {

using Kind = ScriptEvent::Kind;

// The results are views into line and live only as long as its bytes do. At the last word end is
// npos: substr cuts the length to what is left, and the next search from npos ends the loop.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while ((i = line.find_first_not_of(" \t", i)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", i);
        result.push_back(line.substr(i, end - i));
        i = end;
    }
    return result;
}

// The whole word must be a number: "12x" and "+5" are refused, "-5" passes if low allows it.
// Parsing in 64 bits lets 2147483648 be read and then refused by the range instead of wrapping.
// The range given must itself fit in 32 bits, because of the cast.
std::optional<std::int32_t> wholeNumber(std::string_view word, std::int64_t low, std::int64_t high)
{
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    const auto [stop, status] = std::from_chars(word.data(), end, value);
    if (status != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The line number stays unset here; addLine fills it in.
ScriptEvent event(Kind kind, std::int32_t first = 0, std::int32_t second = 0, std::string text = {})
{
    ScriptEvent e;
    e.kind = kind;
    e.first = first;
    e.second = second;
    e.text = std::move(text);
    return e;
}

// Either event is set or what says why not; addLine decides by event alone.
struct Parsed {
    std::optional<ScriptEvent> event;
    std::string what;
};

Parsed bad(std::string what) { return {std::nullopt, std::move(what)}; }

// Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal plus a
// temporary string at -O3.
std::string quoted(std::string_view word)
{
    std::string text = "\"";
    text.append(word);
    text += '"';
    return text;
}

// A word of the script as it may be shown on a terminal: control characters
// and bytes that are not UTF-8 as "\x1b" and "\xff", a backslash as "\\",
// and the whole cut after maxEchoCharacters characters with "…".
std::string echo(std::string_view word)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    std::size_t shown = 0;
    while (!word.empty()) {
        // Tested before the next character is taken, so a word of exactly maxEchoCharacters is
        // shown without the ellipsis.
        if (shown == SessionScript::maxEchoCharacters) {
            text += "\xE2\x80\xA6";
            break;
        }
        const std::size_t length = utf8::firstCharacterLength(word);
        const auto lead = static_cast<unsigned char>(word[0]);
        // The control characters U+0080 to U+009F, which UTF-8 writes as C2 80 to C2 9F. Both
        // bytes are escaped, so U+0085 becomes "\xc2\x85" and still counts as one character.
        const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(word[1]) < 0xA0;
        if (length == 0 || lead < 0x20 || lead == 0x7F || c1) {
            for (std::size_t i = 0; i < std::max<std::size_t>(length, 1); ++i) {
                const auto byte = static_cast<unsigned char>(word[i]);
                text += "\\x";
                text += digits[byte >> 4];
                text += digits[byte & 15];
            }
        } else if (lead == '\\') {
            text += "\\\\";
        } else {
            text.append(word.substr(0, length));
        }
        // A length of 0 marks a byte that is not UTF-8; it is skipped as one byte, without which
        // the loop would not end.
        word.remove_prefix(std::max<std::size_t>(length, 1));
        ++shown;
    }
    return text;
}

Parsed switchEvent(Kind kind, const std::vector<std::string_view>& w, std::string_view no, std::string_view yes)
{
    if (w.size() == 2 && (w[1] == no || w[1] == yes))
        return {event(kind, w[1] == yes ? 1 : 0), {}};
    return bad(quoted(w[0]) + " takes " + std::string(no) + " or " + std::string(yes));
}

Parsed plainEvent(Kind kind, const std::vector<std::string_view>& w)
{
    if (w.size() != 1)
        return bad(quoted(w[0]) + " takes nothing after it");
    return {event(kind), {}};
}

// The line must hold at least one word, as w[0] is read unchecked; addLine makes sure by passing
// over blank lines, with the same two blanks that words splits at.
Parsed parseLine(std::string_view line)
{
    const std::vector<std::string_view> w = words(line);
    const std::string_view command = w[0];
    if (command == "focal") {
        // Only one separating character is dropped and the rest is kept as typed, blanks included:
        // "focal  12" gives " 12". For a bare "focal" at + 1 is 6, past the size of 5, and min
        // turns that into an empty text.
        const std::size_t at = line.find("focal") + 5;
        return {event(Kind::Focal, 0, 0, std::string(line.substr(std::min(line.size(), at + 1)))), {}};
    }
    if (command == "size") {
        const auto width = w.size() == 3 ? wholeNumber(w[1], 0, SessionScript::maxSide) : std::nullopt;
        const auto height = w.size() == 3 ? wholeNumber(w[2], 0, SessionScript::maxSide) : std::nullopt;
        if (!width || !height)
            return bad("\"size\" takes a width and a height, whole numbers from 0 to "
                       + std::to_string(SessionScript::maxSide));
        return {event(Kind::Size, *width, *height), {}};
    }
    if (command == "click") {
        const auto row = w.size() == 2 ? wholeNumber(w[1], INT32_MIN, INT32_MAX) : std::nullopt;
        if (!row)
            return bad("\"click\" takes a row, a whole number in the 32-bit range");
        return {event(Kind::Click, *row), {}};
    }
    if (command == "separator") {
        if (w.size() != 2 || utf8::firstCharacterLength(w[1]) != w[1].size())
            return bad("\"separator\" takes one character");
        return {event(Kind::Separator, 0, 0, std::string(w[1])), {}};
    }
    if (command == "tangent")
        return switchEvent(Kind::Tangent, w, "off", "on");
    if (command == "calculations")
        return switchEvent(Kind::Calculations, w, "off", "on");
    if (command == "lines")
        return switchEvent(Kind::Lines, w, "incoming", "reflected");
    if (command == "activate")
        return plainEvent(Kind::Activate, w);
    if (command == "new")
        return plainEvent(Kind::New, w);
    if (command == "paint")
        return plainEvent(Kind::Paint, w);
    // This message repeats a word of unknown content, hence echo; the others quote only a command
    // that has already matched.
    return bad("unknown event " + quoted(echo(command)));
}

std::optional<std::string> switchLine(std::string_view command, std::int32_t value, std::string_view no,
                                      std::string_view yes)
{
    if (value != 0 && value != 1)
        return std::nullopt;
    std::string line(command);
    line += ' ';
    line.append(value == 1 ? yes : no);
    return line;
}

}  // namespace

// Gives nothing for an event whose line parse would refuse or read back differently.
std::optional<std::string> SessionScript::format(const ScriptEvent& event)
{
    switch (event.kind) {
    case Kind::Size:
        if (event.first < 0 || event.first > maxSide || event.second < 0 || event.second > maxSide)
            return std::nullopt;
        return "size " + std::to_string(event.first) + ' ' + std::to_string(event.second);
    case Kind::Focal:
        // A newline would split the line and addLine would strip a final "\r", so neither could be
        // read back. The 6 is the length of "focal " with its blank.
        if (event.text.find('\n') != std::string::npos || (!event.text.empty() && event.text.back() == '\r')
            || event.text.size() + 6 > maxLineBytes)
            return std::nullopt;
        return "focal " + event.text;
    case Kind::Tangent:
        return switchLine("tangent", event.first, "off", "on");
    case Kind::Calculations:
        return switchLine("calculations", event.first, "off", "on");
    case Kind::Lines:
        return switchLine("lines", event.first, "incoming", "reflected");
    case Kind::Separator: {
        const std::string_view text = event.text;
        if (text.empty() || utf8::firstCharacterLength(text) != text.size()
            || text.find_first_of(" \t\r\n") != std::string_view::npos)
            return std::nullopt;
        return "separator " + event.text;
    }
    case Kind::Activate:
        return "activate";
    case Kind::Click:
        return "click " + std::to_string(event.first);
    case Kind::New:
        return "new";
    case Kind::Paint:
        return "paint";
    }
    return std::nullopt;
}

SessionScript SessionScript::parse(std::string_view text)
{
    SessionScript script;
    if (script.feed(text))
        script.finish();
    return script;
}

bool SessionScript::feed(std::string_view bytes)
{
    while (!failure && !bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // One byte more for the "\r" of a "\r\n".
        if (pending.size() + piece.size() > maxLineBytes + 1) {
            fail("a line longer than " + std::to_string(maxLineBytes) + " bytes");
            break;
        }
        if (end == std::string_view::npos) {
            pending.append(piece);
            break;
        }
        bytes.remove_prefix(end + 1);
        // A line lying whole within one piece is parsed in place; only a line spread over several
        // pieces is copied together.
        if (pending.empty()) {
            addLine(piece);
        } else {
            pending.append(piece);
            addLine(pending);
            pending.clear();
        }
    }
    return !failure;
}

void SessionScript::finish()
{
    // Text that ends in a newline leaves pending empty, so no extra line is counted.
    if (!failure && !pending.empty())
        addLine(pending);
    pending.clear();
    pending.shrink_to_fit();
}

void SessionScript::fail(std::string what)
{
    eventList.clear();
    eventList.shrink_to_fit();
    // number counts the lines accepted before this one: a fault in the third line finds it at 2
    // and is reported as 3.
    failure = Error{number + 1, std::move(what)};
}

bool SessionScript::addLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // feed lets one byte more through for a "\r"; a line that used that byte for anything else is
    // refused here.
    if (line.size() > maxLineBytes) {
        fail("a line longer than " + std::to_string(maxLineBytes) + " bytes");
        return false;
    }
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != '#') {
        Parsed parsed = parseLine(line);
        if (!parsed.event) {
            fail(std::move(parsed.what));
            return false;
        }
        parsed.event->line = number + 1;
        eventList.push_back(std::move(*parsed.event));
    }
    // Blank and comment lines count too, which keeps the numbers in step with the text.
    ++number;
    return true;
}

}  // namespace mirror
