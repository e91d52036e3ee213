// The software extended type against the x87 on operands the fuzzer
// chooses: every result must have the same 80 bits (the double, integer or
// validity for the conversions). Each input is a sequence of records of one
// operation byte and two 10-byte operands.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SoftExtended.h"

// Decodes the fuzzer's bytes into an operation and two raw 80-bit operands, runs the operation
// both on the hardware long double and in the software type, and aborts on the first difference.
// Both sides start from the same bit patterns, and no state is kept between records, so a failing
// record can be replayed alone.
static_assert(__LDBL_MANT_DIG__ == 64, "the comparison needs the x87 long double");

using mirror::soft::SoftExtended;
namespace soft = mirror::soft;

namespace {

// Takes the layout of an x87 extended in memory: 8 bytes of significand, then 2 of sign and
// exponent. No pattern is filtered out here, so NaNs, infinities, denormals and encodings with a
// clear integer bit can all occur.
SoftExtended operand(const std::uint8_t* bytes)
{
    std::uint64_t sig;
    std::uint16_t se;
    std::memcpy(&sig, bytes, sizeof sig);
    std::memcpy(&se, bytes + 8, sizeof se);
    return SoftExtended::fromBits(se, sig);
}

long double hardware(SoftExtended x)
{
    // Only 10 bytes are copied in below, but a long double occupies more; zeroing it first defines
    // its value before the partial writes.
    long double value = 0;
    const std::uint64_t sig = x.significand();
    const std::uint16_t se = x.signExponent();
    std::memcpy(&value, &sig, sizeof sig);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &se, sizeof se);
    return value;
}

void expectSame(const char* what, SoftExtended x, SoftExtended y, SoftExtended expected, SoftExtended actual)
{
    // Comparing bits rather than values tells -0 from +0 and lets equal NaNs match, which == would
    // not.
    if (expected.signExponent() == actual.signExponent() && expected.significand() == actual.significand())
        return;
    std::fprintf(stderr, "%s %04X:%016llX %04X:%016llX: x87 %04X:%016llX, software %04X:%016llX\n", what,
                 x.signExponent(), static_cast<unsigned long long>(x.significand()), y.signExponent(),
                 static_cast<unsigned long long>(y.significand()), expected.signExponent(),
                 static_cast<unsigned long long>(expected.significand()), actual.signExponent(),
                 static_cast<unsigned long long>(actual.significand()));
    std::abort();
}

void compare(std::uint8_t op, SoftExtended x, SoftExtended y)
{
    const long double hx = hardware(x);
    const long double hy = hardware(y);
    volatile long double r = 0;
    // Remainder 6 reaches the default case, so op 13 tests rounding. Cases 4 and up ignore y.
    switch (op % 7) {
    case 0:
        r = hx + hy;
        expectSame("add", x, y, SoftExtended(r), soft::add(x, y));
        break;
    case 1:
        r = hx - hy;
        expectSame("sub", x, y, SoftExtended(r), soft::sub(x, y));
        break;
    case 2:
        r = hx * hy;
        expectSame("mul", x, y, SoftExtended(r), soft::mul(x, y));
        break;
    case 3:
        r = hx / hy;
        expectSame("div", x, y, SoftExtended(r), soft::div(x, y));
        break;
    case 4:
        r = std::sqrt(hx);
        expectSame("sqrt", x, y, SoftExtended(r), soft::sqrt(x));
        break;
    case 5: {
        // The volatile store forces rounding to 64 bits; widening back is exact for finite values.
        volatile double stored = static_cast<double>(hx);
        expectSame("to double", x, y, SoftExtended(static_cast<long double>(stored)),
                   SoftExtended(static_cast<long double>(soft::toDouble(x))));
        break;
    }
    default: {
        // The core's pixel rule: |x| < 2^63 and no rounding up to 2^63.
        std::int64_t rounded = 0;
        const bool valid = soft::roundToInteger(x, rounded);
        // The second bound matters just below the limit: 2^63 - 0.5 passes the first, but ties to
        // even round it to 2^63, which no int64 holds.
        const bool expectedValid = !std::isnan(hx) && std::fabs(hx) < 0x1p63L && std::nearbyint(hx) < 0x1p63L;
        if (valid != expectedValid || (valid && static_cast<long double>(rounded) != std::nearbyint(hx)))
            expectSame("round", x, y, SoftExtended(std::nearbyint(hx)), SoftExtended(valid ? rounded : -1));
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t record = 21;
    // An incomplete tail is ignored: 50 bytes give two records and leave 8 unread.
    for (; size >= record; data += record, size -= record)
        compare(data[0], operand(data + 1), operand(data + 11));
    return 0;
}
