/*
 * Turns a stream of input bytes into one SessionEvent per call. A first byte selects the kind of
 * event, and helpers then draw its fields from the same ByteReader, mixing arbitrary values with
 * ones near limits, edges and powers of two. The context supplies the current drawing size and
 * axis row, so that many rows and coordinates land near them, while the limits bound sizes and
 * gate draw calls. The helpers keep no state of their own; the reader's position is what carries
 * over, so the order and number of reads decide how later bytes are understood.
 */
#include "SessionInput.h"

#include <climits>
#include <cstddef>

namespace fuzzing {

namespace {

// Spends one byte whatever N is. Adding or removing a choice changes the modulus, so the same
// input byte may then select a different entry. The result refers into the caller's array, which
// is why callers copy it before returning.
template <typename T, std::size_t N> const T& pick(ByteReader& in, const T (&choices)[N])
{
    return choices[in.u8() % N];
}

std::int32_t row(ByteReader& in, const DecodeContext& context)
{
    const std::int32_t k = context.axisRow;
    switch (in.u8() % 5) {
    case 0:
        return in.i32();
    case 1:
        return wrappedSum(k, static_cast<std::int8_t>(in.u8()));  // next to the axis
    case 2:
        // The range includes context.height itself, one past the last row: a height of 10 gives 0
        // to 10.
        return static_cast<std::int32_t>(in.u16() % (std::uint32_t(context.height) + 1));
    case 3:
        return static_cast<std::int16_t>(in.u16());
    default: {
        const std::int32_t special[] = {INT_MIN, INT_MAX, -1, 0, k, wrappedSum(k, k), context.height};
        return pick(in, special);
    }
    }
}

std::int32_t focalLength(ByteReader& in)
{
    switch (in.u8() % 4) {
    case 0:
        return in.i32();
    case 1:
        return static_cast<std::int16_t>(in.u16());
    case 2: {
        const std::int32_t special[] = {0,         1,         -1,         2,       64,      100,    -100,
                                        536870911, 536870912, -536870912, INT_MAX, INT_MIN, 100000, -100000};
        return pick(in, special);
    }
    default: {
        // +-2^n; 2^31 itself is out of range and becomes 2^31 - 1.
        const std::uint8_t bits = in.u8();
        // The low five bits are n and the top bit is the sign, so 0x05 gives 32 and 0x85 gives
        // -32. The shift is done in 64 bits because n can be 31. Then 0x9F gives INT_MIN, which
        // fits, while for 0x1F power >> 31 is 1 and brings the value down to INT_MAX.
        const std::int64_t power = std::int64_t{1} << (bits % 32);
        return static_cast<std::int32_t>((bits & 0x80) ? -power : power - (power >> 31));
    }
    }
}

// A well-formed text of the value: leading blanks, a sign, "$", "0x" or "0X"
// before hexadecimal digits, leading zeros.
std::string focalText(ByteReader& in, std::int32_t value)
{
    // Each style bit steers one part: bits 0-1 the blanks, 2 the plus sign, 3-4 the prefix, 5 the
    // zeros, 6 the case of hexadecimal digits. For example, style 0x2D with value 255 gives "
    // +$00ff".
    const std::uint8_t style = in.u8();
    const bool negative = value < 0;
    // Widening before negating keeps INT_MIN exact: its magnitude 2147483648 does not fit in 32
    // bits.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(std::int64_t{value})
                                             : static_cast<std::uint64_t>(value);
    std::string text(style & 3, ' ');
    if (negative)
        text += '-';
    else if (style & 4)
        text += '+';
    const char* const prefixes[] = {"", "$", "0x", "0X"};
    const int radix = (style >> 3) & 3;
    text += prefixes[radix];
    if (style & 0x20)
        text += "00";
    const std::string digits = radix == 0 ? format("%llu", static_cast<unsigned long long>(magnitude))
        : (style & 0x40)                  ? format("%llX", static_cast<unsigned long long>(magnitude))
                                          : format("%llx", static_cast<unsigned long long>(magnitude));
    return text + digits;
}

void size(ByteReader& in, const InputLimits& limits, SessionEvent& event)
{
    const std::int32_t maxSide = limits.maxSide;
    std::int32_t width = 0;
    std::int32_t height = 0;
    switch (in.u8() % 4) {
    case 0:
        width = in.u8() % 4;
        height = in.u8() % 4;
        break;
    case 1:
        width = in.u16() % 1025;
        height = in.u16() % 1025;
        break;
    case 2:
        width = in.u16() % (maxSide + 1);
        height = in.u16() % (maxSide + 1);
        // The product is taken in 64 bits so that it cannot overflow. With a non-negative maxArea,
        // a product above it means width is not zero, so the division is valid. With a maxArea of
        // 1000000, 2000 by 3000 becomes 2000 by 500.
        if (std::int64_t{width} * height > limits.maxArea)
            height = static_cast<std::int32_t>(limits.maxArea / width);
        break;
    default: {
        const std::int32_t special[][2] = {
            {0, 0}, {1, 1}, {2, 1}, {601, 409}, {601, 408}, {maxSide, maxSide}, {1, maxSide}, {maxSide, 1}, {3, 2}};
        const auto& chosen = special[in.u8() % (sizeof special / sizeof special[0])];
        width = chosen[0];
        height = chosen[1];
        break;
    }
    }
    // Needed for the choices that ignore maxSide, such as 601 by 409, when the limit is smaller
    // than they are.
    event.a = width < maxSide ? width : maxSide;
    event.b = height < maxSide ? height : maxSide;
}

// Coordinates around the drawing, on its edges and anywhere in 32 bits.
std::int32_t coordinate(ByteReader& in, std::int32_t side)
{
    switch (in.u8() % 4) {
    case 0:
        return in.i32();
    case 1:
        return static_cast<std::int16_t>(in.u16());
    case 2:
        // Reaches two units past either edge: a side of 10 gives -2 to 12.
        return static_cast<std::int32_t>(in.u16() % (std::uint32_t(side) + 5)) - 2;
    default: {
        const std::int32_t special[] = {INT_MIN, INT_MAX, -1, 0, 1, side - 1, side, side + 1};
        return pick(in, special);
    }
    }
}

void drawCall(ByteReader& in, const DecodeContext& context, SessionEvent& event)
{
    event.op = in.u8() % 6;
    // Both comparisons on op rely on the order of the enumerators: operations from DrawPen up take
    // only a colour, those up to DrawEllipse take two points, and those between take one.
    if (event.op >= SessionEvent::DrawPen) {
        const mirror::Color colors[] = {mirror::clBlack, mirror::clWhite, mirror::clRed, mirror::clBlue};
        event.color = pick(in, colors);
        return;
    }
    event.a = coordinate(in, context.width);
    event.b = coordinate(in, context.height);
    if (event.op <= SessionEvent::DrawEllipse) {
        event.c = coordinate(in, context.width);
        event.d = coordinate(in, context.height);
    }
}

// A decimal symbol as a locale has it, well-formed UTF-8: one printable code
// point of any length, then what follows it in the symbol. (A line break as
// the separator would split the log's lines.)
std::string symbol(ByteReader& in)
{
    std::uint32_t code = in.u32() % 0x110000;
    // Control characters and surrogates are replaced by U+2396, which the three-byte branch below
    // encodes as E2 8E 96.
    if (code < 0x20 || code == 0x7F || (code >= 0xD800 && code <= 0xDFFF))
        code = 0x2396;
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    // Zero to two commas follow, so the symbol can be longer than one character.
    return text + std::string(in.u8() % 3, ',');
}

}  // namespace

SessionEvent decodeEvent(ByteReader& in, const DecodeContext& context, const InputLimits& limits)
{
    using Kind = SessionEvent::Kind;
    SessionEvent event;
    // Values 11 and 15 have no case and fall to the default, leaving the event's kind as
    // constructed. So does 14 when draw calls are disabled.
    const std::uint8_t opcode = in.u8() % 16;
    switch (opcode) {
    case 0:
        event.kind = Kind::Size;
        size(in, limits, event);
        break;
    case 1:
        event.kind = Kind::FocalValue;
        event.a = focalLength(in);
        break;
    case 2:
        event.kind = Kind::FocalText;
        if (in.u8() & 1) {
            event.text = in.text(12);
        } else {
            // The number is drawn first and the text is built from it, so the event carries both
            // the text and the value it spells. The raw text branch leaves expected untouched.
            event.expected = focalLength(in);
            event.text = focalText(in, *event.expected);
        }
        break;
    case 3:
        event.kind = Kind::Click;
        event.a = row(in, context);
        break;
    case 4:
        event.kind = Kind::Clicks;
        event.count = in.u8() % 32;
        event.first = row(in, context);
        // The stride is signed, so the clicks may go up, go down or stay on one row.
        event.stride = static_cast<std::int8_t>(in.u8());
        break;
    case 5: {
        event.kind = Kind::Options;
        const std::uint8_t bits = in.u8();
        // Gives -1 to 2, with the next two bits as flags: 0x0E sets a, b and c all to 1.
        event.a = (bits & 3) - 1;
        event.b = (bits & 4) != 0;
        event.c = (bits & 8) != 0;
        break;
    }
    case 6:
        event.kind = Kind::ShowLines;
        event.a = in.u8() % 4 - 1;
        break;
    case 7:
        event.kind = Kind::Tangent;
        event.a = in.u8() & 1;
        break;
    case 8:
        event.kind = Kind::Verbose;
        event.a = in.u8() & 1;
        break;
    case 9:
        event.kind = Kind::New;
        break;
    case 10:
        event.kind = Kind::Activate;
        break;
    case 12: {
        event.kind = Kind::Separator;
        const std::uint8_t choice = in.u8() % 8;
        const char* const symbols[] = {".", ",", "\u066B", "", nullptr, "\u00E9", "ab", "\xF0\x9F\x98\x80x"};
        // The null entry stands for a generated symbol, and is distinct from the empty string,
        // which is passed on as it is.
        event.text = symbols[choice] ? std::string(symbols[choice]) : symbol(in);
        break;
    }
    case 13:
        event.kind = Kind::KeyPress;
        break;
    case 14:
        if (limits.drawCalls) {
            event.kind = Kind::Draw;
            drawCall(in, context, event);
        }
        break;
    default:
        break;  // a paint
    }
    return event;
}

}  // namespace fuzzing
