/*
 * Turns the program's argument list into a checked set of options, and those options into the
 * session events that are to be replayed. parse() walks the arguments once, the small helpers
 * above it convert the values, and bad input leaves as a UsageError. leadingEvents() then reads
 * the stored fields and changes nothing, so it can be called repeatedly with the same result. The
 * shortForm flag ties the two together: parse() sets it for options that describe a drawing, and
 * leadingEvents() emits the drawing's events only when it is set.
 */
#include "CommandLine.h"

#include <charconv>
#include <string_view>
#include <utility>

namespace mirror {

namespace {

using Kind = ScriptEvent::Kind;

// The bounds are inclusive and must lie within the 32-bit range, since the result is narrowed to
// it at the end.
std::optional<std::int32_t> wholeNumber(std::string_view text, std::int64_t low, std::int64_t high)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // Parsing in 64 bits lets 3000000000 be read and then refused by the bounds; a number too long
    // even for that sets status. from_chars accepts a minus sign but no plus sign or leading
    // blanks, and stop != end refuses a tail, as in "12px".
    const auto [stop, status] = std::from_chars(text.data(), end, value);
    if (text.empty() || status != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Builds the exception without throwing it, so the throw stands at the caller.
CommandLine::UsageError badValue(const std::string& option, const std::string& value, const std::string& wanted)
{
    return CommandLine::UsageError("bad value \"" + value + "\" for " + option + ": " + wanted);
}

// "10,-20" gives 10, then -20, in the order written, duplicates kept. An empty piece is no number,
// so "", "5," and "5,,7" are all refused.
std::vector<std::int32_t> rowList(const std::string& value)
{
    std::vector<std::int32_t> rows;
    std::string_view rest = value;
    while (true) {
        const std::size_t comma = rest.find(',');
        const auto row = wholeNumber(rest.substr(0, comma), INT32_MIN, INT32_MAX);
        if (!row)
            throw badValue("--rays", value, "rows as whole numbers in the 32-bit range, separated by commas");
        rows.push_back(*row);
        if (comma == std::string_view::npos)
            return rows;
        rest.remove_prefix(comma + 1);
    }
}

// Splits at the first 'x': "601x409" gives 601 and 409, while "1x2x3" fails because "2x3" is not a
// number. Without an 'x' both halves stay empty and share the one error.
std::pair<std::int32_t, std::int32_t> drawingSize(const std::string& value)
{
    const std::size_t x = value.find('x');
    const std::string_view text = value;
    const auto width =
        x == std::string::npos ? std::nullopt : wholeNumber(text.substr(0, x), 0, SessionScript::maxSide);
    const auto height =
        x == std::string::npos ? std::nullopt : wholeNumber(text.substr(x + 1), 0, SessionScript::maxSide);
    if (!width || !height)
        throw badValue("--size", value,
                       "WIDTHxHEIGHT, whole numbers from 0 to " + std::to_string(SessionScript::maxSide));
    return {*width, *height};
}

ScriptEvent event(Kind kind, std::int32_t first = 0, std::int32_t second = 0, std::string text = {})
{
    ScriptEvent e;
    e.kind = kind;
    e.first = first;
    e.second = second;
    e.text = std::move(text);
    return e;
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A copy, because the "=value" part is cut off it below.
        std::string option = arguments[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--log=a=b" names the file "a=b". Short options are not
        // split.
        if (const std::size_t equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            inlineValue = option.substr(equals + 1);
            option.resize(equals);
        }
        // Without an inline value this takes the next argument and advances i, so a branch may
        // call it only once. The next argument is taken whatever it looks like, which lets
        // "--focal -50" pass a negative number.
        const auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= arguments.size())
                throw UsageError("option " + option + " needs a value");
            return arguments[++i];
        };
        const auto flag = [&] {
            if (inlineValue)
                throw UsageError("option " + option + " takes no value");
        };
        if (option == "--help" || option == "-h") {
            flag();
            line.chosen = Action::Help;
        } else if (option == "--version") {
            flag();
            line.chosen = Action::Version;
        } else if (option == "--script") {
            line.scriptFile = value();
        } else if (option == "--focal") {
            const std::string text = value();
            const auto focal = wholeNumber(text, INT32_MIN, INT32_MAX);
            if (!focal)
                throw badValue(option, text, "a whole number in the 32-bit range");
            line.focal = *focal;
            line.shortForm = true;
        } else if (option == "--rays") {
            line.rays = rowList(value());
            line.shortForm = true;
        } else if (option == "--size") {
            line.size = drawingSize(value());
            line.shortForm = true;
        } else if (option == "--no-tangent") {
            flag();
            line.tangent = false;
            line.shortForm = true;
        } else if (option == "--no-calculations") {
            flag();
            line.calculations = false;
            line.shortForm = true;
        } else if (option == "--incoming-only") {
            flag();
            line.incomingOnly = true;
            line.shortForm = true;
        } else if (option == "--separator") {
            // The script's own rule for a separator: one character.
            const std::string text = value();
            // Running the value through the script parser keeps one rule for both ways of input.
            // shortForm stays unset, so a separator can accompany --script but is not a session by
            // itself.
            const SessionScript parsed = SessionScript::parse("separator " + text);
            if (parsed.error() || parsed.events().size() != 1)
                throw badValue(option, text, "one character");
            line.separator = text;
        } else if (option == "--log") {
            line.logOutput = value();
        } else if (option == "--png") {
            line.pngOutput = value();
        } else if (option == "--svg") {
            line.svgOutput = value();
        } else if (option.starts_with("-") && option != "-") {
            throw UsageError("unknown option " + option);
        } else {
            throw UsageError("unexpected argument \"" + option + "\"");
        }
    }
    // Help and version need no session. They are tested only here, after the loop, so a bad option
    // still throws even when --help precedes it.
    if (line.chosen != Action::Render)
        return line;
    if (line.scriptFile && line.shortForm)
        throw UsageError("--script cannot be combined with --focal, --rays, --size, --no-tangent, "
                         "--no-calculations or --incoming-only");
    // One short-form option is enough: "--no-tangent" alone passes, with focal length 100 and no
    // rows.
    if (!line.scriptFile && !line.shortForm)
        throw UsageError("nothing to draw: give --script FILE, or --focal N and --rays Y1,Y2,...");
    return line;
}

SessionScript CommandLine::leadingEvents() const
{
    SessionScript events;
    if (separator)
        events.append(event(Kind::Separator, 0, 0, *separator));
    if (!shortForm)
        return events;
    // Without --size no event is added, so the session keeps its own default.
    if (size)
        events.append(event(Kind::Size, size->first, size->second));
    events.append(event(Kind::Tangent, tangent ? 1 : 0));
    events.append(event(Kind::Calculations, calculations ? 1 : 0));
    // The sense is inverted: 1 stands for both kinds of ray, 0 for the incoming ones alone.
    events.append(event(Kind::Lines, incomingOnly ? 0 : 1));
    // The focal length travels as text, unlike the other numbers, which go in first and second.
    events.append(event(Kind::Focal, 0, 0, std::to_string(focal)));
    events.append(event(Kind::Activate));
    for (const std::int32_t row : rays)
        events.append(event(Kind::Click, row));
    events.append(event(Kind::Paint));
    return events;
}

// The defaults are written out in the text, so a change to a field's initial value, such as
// focal's 100, must be repeated here.
std::string CommandLine::usage()
{
    return "Usage: tovanel-render --script FILE [OUTPUTS]\n"
           "       tovanel-render --focal N --rays Y1,Y2,... [--size WxH] [--no-tangent]\n"
           "                      [--no-calculations] [--incoming-only] [OUTPUTS]\n"
           "Draws Tovanel's parabolic mirror as the window would after a session of\n"
           "events, and writes the drawing and its log.\n"
           "\n"
           "Session:\n"
           "  --script FILE       the events of a session script (\"-\": standard input)\n"
           "  --focal N           the focal length in pixels (default 100)\n"
           "  --rays Y1,Y2,...    rows clicked after the window's first showing\n"
           "  --size WxH          the drawing's size (default 601x409)\n"
           "  --no-tangent        without the tangent and normal lines\n"
           "  --no-calculations   without the calculations in the log\n"
           "  --incoming-only     the incoming rays only, not the reflected ones\n"
           "  --separator C       the log's decimal separator (default \".\")\n"
           "\n"
           "Outputs (without any, the log goes to standard output):\n"
           "  --log FILE          the log, one line a line (\"-\": standard output)\n"
           "  --png FILE          the drawing as a PNG image, pixel for pixel\n"
           "  --svg FILE          the drawing as an SVG image\n"
           "\n"
           "  --help              this text\n"
           "  --version           the program's version\n"
           "\n"
           "Exit status: 0 when done, 1 when a paint failed as it would in the window\n"
           "(the outputs are written all the same), 2 for a bad option, a bad script or\n"
           "an output that cannot be written.\n";
}

}  // namespace mirror
