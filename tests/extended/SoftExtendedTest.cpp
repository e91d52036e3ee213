/*
 * Checks the software 80-bit arithmetic bit for bit, first against a table of known encodings and
 * then, where long double has the x87 format, against the processor itself. In the random tests
 * Operands draws raw encodings, hardware() puts the same bits into a long double, both sides
 * compute, and the results are compared by their bits, so the sign of a zero and the payload of a
 * NaN count too. The arithmetic test also compares how a result would be classed as a fault. The
 * seeds are constants, so a longer run repeats the operands of a shorter one and then goes on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "SoftExtended.h"

using mirror::soft::SoftExtended;
namespace soft = mirror::soft;

namespace {

// Sign and exponent, a colon, then the significand. Comparing this text instead of the values
// keeps +0 apart from -0 and lets a NaN equal itself.
std::string hex(SoftExtended x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.signExponent(),
                  static_cast<unsigned long long>(x.significand()));
    return text;
}

// Hand-picked cases with their x87 results, readable without the machine.
struct KnownCase {
    const char* what;
    SoftExtended result;
    std::uint16_t signExponent;
    std::uint64_t significand;
};

// Goes through ties, signed zeros, denormals, overflow and invalid operations. The expected value
// is written as raw fields, so a row does not depend on the type's own comparison or conversions.
TEST(SoftExtended, KnownEdgeResults)
{
    const SoftExtended one = 1;
    const SoftExtended smallestNormal = SoftExtended::fromBits(0x0001, 0x8000000000000000);
    // A biased exponent of 0 has the same scale as 1, so this lone last bit is worth 2^-16445.
    // Halving it gives an exact tie between 0 and 1 unit, and half of three such units ties
    // between 1 and 2; both go to the even neighbour.
    const SoftExtended smallestDenormal = SoftExtended::fromBits(0x0000, 1);
    const SoftExtended largest = SoftExtended::fromBits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
    // This is 2^-64, half the distance from 1 to the next extended value 1 + 2^-63.
    const SoftExtended halfUlp = SoftExtended::fromBits(0x3FFF - 64, 0x8000000000000000);
    // In the 1 / 3 row the binary digits repeat as 1010..., and what is cut off after 64 bits is
    // two thirds of a unit, so the last digit goes up from A to B.
    const KnownCase cases[] = {
        {"1 + 2^-64 ties to 1", soft::add(one, halfUlp), 0x3FFF, 0x8000000000000000},
        {"(1 + 2^-63) + 2^-64 ties up to even", soft::add(SoftExtended::fromBits(0x3FFF, 0x8000000000000001), halfUlp),
         0x3FFF, 0x8000000000000002},
        {"1 - 1 is +0", soft::sub(one, one), 0x0000, 0},
        {"-0 + -0 is -0", soft::add(SoftExtended::fromBits(0x8000, 0), SoftExtended::fromBits(0x8000, 0)), 0x8000, 0},
        {"smallest normal / 2 is a denormal", soft::div(smallestNormal, 2), 0x0000, 0x4000000000000000},
        {"smallest denormal / 2 ties to +0", soft::div(smallestDenormal, 2), 0x0000, 0},
        {"3 * smallest denormal / 2 ties up to 2", soft::div(soft::mul(smallestDenormal, 3), 2), 0x0000, 2},
        {"a pseudo-denormal plus zero is normal", soft::add(SoftExtended::fromBits(0x0000, 0x8000000000000001), 0),
         0x0001, 0x8000000000000001},
        {"largest * 2 is infinite", soft::mul(largest, 2), 0x7FFF, 0x8000000000000000},
        {"1 / 0 is infinite", soft::div(one, 0), 0x7FFF, 0x8000000000000000},
        {"0 / 0 is the default NaN", soft::div(0, 0), 0xFFFF, 0xC000000000000000},
        {"sqrt(-1) is the default NaN", soft::sqrt(-1), 0xFFFF, 0xC000000000000000},
        {"sqrt(-0) is -0", soft::sqrt(SoftExtended::fromBits(0x8000, 0)), 0x8000, 0},
        {"sqrt(2)", soft::sqrt(2), 0x3FFF, 0xB504F333F9DE6484},
        {"1 / 3", soft::div(1, 3), 0x3FFD, 0xAAAAAAAAAAAAAAAB},
    };
    for (const KnownCase& c : cases) {
        EXPECT_EQ(c.result.signExponent(), c.signExponent) << c.what;
        EXPECT_EQ(c.result.significand(), c.significand) << c.what;
        // Repeats the two checks above as one text, which puts the whole encoding in the failure
        // message.
        EXPECT_EQ(hex(c.result), hex(SoftExtended::fromBits(c.signExponent, c.significand))) << c.what;
    }
}

}  // namespace

// The software extended type against the x87 itself, operation by
// operation, on random operands drawn from the edge classes. Where long
// double is not the x87 format there is nothing to compare with.
#if __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384

namespace {

// Copies the fields into place as bytes: the significand fills bytes 0 to 7 and the sign with the
// exponent bytes 8 and 9, the little-endian x87 layout. No arithmetic touches the value, so
// unnormals and pseudo-NaNs can be built as well.
long double hardware(SoftExtended x)
{
    long double value = 0;
    const std::uint64_t sig = x.significand();
    const std::uint16_t se = x.signExponent();
    std::memcpy(&value, &sig, sizeof sig);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &se, sizeof se);
    return value;
}

SoftExtended bits(long double value) { return SoftExtended(value); }

// How the core treats a result of x op y: returned, or raised as one of the
// three faults, by the rule of Extended.cpp with each representation's own
// classification.
enum class Outcome { Returned, Invalid, Overflow };

// A NaN operand makes any result count as returned, so the order of the tests matters: a NaN that
// gets past the first line was made by the operation itself, as in 0 / 0 or infinity minus
// infinity.
Outcome hardwareOutcome(long double result, long double x, long double y)
{
    if (std::isfinite(result) || std::isnan(x) || std::isnan(y))
        return Outcome::Returned;
    if (std::isnan(result))
        return Outcome::Invalid;
    // An infinity made from finite operands is a fault, while one passed on from an infinite
    // operand is not. Division by zero also lands here: 1 / 0 is classed as Overflow on both
    // sides.
    return std::isfinite(x) && std::isfinite(y) ? Outcome::Overflow : Outcome::Returned;
}

// Must keep the same order of tests as hardwareOutcome; otherwise the two would differ on equal
// bits.
Outcome softOutcome(SoftExtended result, SoftExtended x, SoftExtended y)
{
    if (soft::isFinite(result) || soft::isNaN(x) || soft::isNaN(y))
        return Outcome::Returned;
    if (soft::isNaN(result))
        return Outcome::Invalid;
    return soft::isFinite(x) && soft::isFinite(y) ? Outcome::Overflow : Outcome::Returned;
}

// Operands from the classes where rounding and range go wrong: every
// exponent, exponents bunched together (cancellation), near the overflow
// border and the denormal range, significands with few bits (exact
// products, exact ties), denormals, pseudo-denormals, zeros, infinities,
// NaNs and the unsupported encodings.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : random(seed) { }

    // Draws one encoding, with kind as a percentage that picks the class. The partner is the other
    // operand of a two-operand operation; without it the kinds from 30 to 54 fall through to the
    // overflow border, which then gets 35 percent instead of 10.
    SoftExtended next(const SoftExtended* partner = nullptr)
    {
        const std::uint16_t sign = (random() & 1) != 0 ? 0x8000 : 0;
        const unsigned kind = random() % 100;
        std::uint64_t sig = significand();
        int exponent;
        if (kind < 30) {
            exponent = static_cast<int>(random() % 0x7FFF);
            // With exponent 0 the integer bit has to go, or the value would be a pseudo-denormal,
            // which has its own class below.
            if (exponent == 0)
                sig &= ~integerBit;
        } else if (kind < 55 && partner != nullptr) {
            // Stays within about 70 of the partner's exponent, a little more than the 64 bits of a
            // significand, so sums range from full cancellation to an operand that matters only
            // for rounding. The clamp keeps the exponent in the normal range even beside a zero or
            // an infinity.
            const int near = partner->signExponent() & 0x7FFF;
            exponent = std::clamp(near + static_cast<int>(random() % 140) - 70, 1, 0x7FFE);
        } else if (kind < 65) {
            exponent = 0x7FFE - static_cast<int>(random() % 70);  // the overflow border
        } else if (kind < 75) {
            exponent = 1 + static_cast<int>(random() % 70);  // just above the denormals
        } else if (kind < 83) {
            exponent = 16383 + static_cast<int>(random() % 130) - 65;  // about 1
        } else if (kind < 88) {
            exponent = 0;
            sig = (sig >> (random() % 64)) & ~integerBit;  // denormal (or zero)
        } else if (kind < 90) {
            exponent = 0;
            sig |= integerBit;  // pseudo-denormal
        } else if (kind < 93) {
            exponent = 0;
            sig = 0;
        } else if (kind < 95) {
            exponent = 0x7FFF;
            sig = integerBit;
        } else if (kind < 98) {
            exponent = 0x7FFF;
            // A NaN needs a bit set besides the integer bit; with the integer bit alone the
            // encoding would be an infinity.
            sig |= integerBit;
            if (sig == integerBit)
                sig |= 1;
        } else {
            exponent = static_cast<int>(random() % 0x8000);  // unnormal, pseudo-infinity or pseudo-NaN
            // A clear integer bit with a nonzero exponent is an encoding the x87 rejects. Exponent
            // 0 would make it an ordinary denormal, so that draw is moved to 0x7FFF.
            sig &= ~integerBit;
            if (exponent == 0)
                exponent = 0x7FFF;
        }
        return SoftExtended::fromBits(static_cast<std::uint16_t>(sign | exponent), sig);
    }

    std::uint64_t word() { return random(); }

private:
    static constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;

    // A normal significand: all random bits, or a few leading random bits
    // then zeros, or runs of ones and zeros at a tie's edge.
    std::uint64_t significand()
    {
        std::uint64_t sig = random();
        switch (random() % 4) {
        case 0:
            break;
        case 1:
            // Keeps the leading 1 to 64 bits: a shift of 60 leaves four random bits and 60 zeros.
            sig &= ~std::uint64_t{0} << (random() % 64);
            break;
        case 2:
            // A block of ones above zeros, or no bits at all, and then one flipped bit. This gives
            // long carries and values one bit away from a tie.
            sig = (random() % 2 != 0 ? ~std::uint64_t{0} : 0) << (random() % 64);
            sig ^= std::uint64_t{1} << (random() % 64);
            break;
        default:
            // The forced low bit becomes the lowest set bit after the shift, so the number of
            // trailing zeros equals the shift count.
            sig = (sig | 1) << (random() % 64);
            break;
        }
        return sig | integerBit;
    }

    std::mt19937_64 random;
};

// Set TOVANEL_SOFT_OPERATIONS to run a longer campaign than the default.
std::uint64_t operationCount(std::uint64_t fallback)
{
    // The count applies to each operation in the arithmetic test, so the default there is 4 x
    // 400000 operand pairs.
    const char* text = std::getenv("TOVANEL_SOFT_OPERATIONS");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : fallback;
}

struct Binary {
    const char* name;
    long double (*hardware)(long double, long double);
    SoftExtended (*software)(SoftExtended, SoftExtended);
};

// volatile keeps each operation a single x87 instruction at run time.
long double hwAdd(long double x, long double y)
{
    volatile long double r = x + y;
    return r;
}
long double hwSub(long double x, long double y)
{
    volatile long double r = x - y;
    return r;
}
long double hwMul(long double x, long double y)
{
    volatile long double r = x * y;
    return r;
}
long double hwDiv(long double x, long double y)
{
    volatile long double r = x / y;
    return r;
}

TEST(SoftExtended, ArithmeticIsBitIdenticalToTheX87)
{
    const Binary operations[] = {
        {"add", hwAdd, soft::add},
        {"sub", hwSub, soft::sub},
        {"mul", hwMul, soft::mul},
        {"div", hwDiv, soft::div},
    };
    const std::uint64_t count = operationCount(400000);
    for (const Binary& op : operations) {
        // The seed mixes in the first and third letters of the name, so the four operations get
        // different operands: "add" adds 97 * 7 + 100 = 779 and "sub" adds 115 * 7 + 98 = 903.
        // Renaming an operation changes its operands.
        Operands operands(0x5EED0000 + static_cast<std::uint64_t>(op.name[0]) * 7 + op.name[2]);
        int mismatches = 0;
        for (std::uint64_t i = 0; i < count && mismatches < 10; ++i) {
            const SoftExtended x = operands.next();
            // y is drawn with x as its partner, so x has to come first.
            const SoftExtended y = operands.next(&x);
            const long double hx = hardware(x);
            const long double hy = hardware(y);
            const long double expected = op.hardware(hx, hy);
            const SoftExtended actual = op.software(x, y);
            const bool same = hex(bits(expected)) == hex(actual);
            const bool sameOutcome = hardwareOutcome(expected, hx, hy) == softOutcome(actual, x, y);
            // Equal bits with a different outcome also fail, since the core would then raise an
            // error on one side and return on the other.
            if (!same || !sameOutcome) {
                ++mismatches;
                ADD_FAILURE() << op.name << " " << hex(x) << " " << hex(y) << ": x87 " << hex(bits(expected))
                              << ", software " << hex(actual) << (sameOutcome ? "" : " (fault differs)");
            }
        }
    }
}

long double hwSqrt(long double x)
{
    volatile long double r = std::sqrt(x);
    return r;
}

TEST(SoftExtended, SquareRootAndConversionsAreBitIdenticalToTheX87)
{
    Operands operands(0xC0DE);
    const std::uint64_t count = operationCount(400000);
    int mismatches = 0;
    const auto expectSame = [&](const char* what, SoftExtended x, const std::string& expected,
                                const std::string& actual) {
        // The counter moves only on a mismatch. After ten reports the loop still runs to its end,
        // silently, unlike the arithmetic test, which stops.
        if (expected != actual && mismatches++ < 10)
            ADD_FAILURE() << what << " " << hex(x) << ": x87 " << expected << ", software " << actual;
    };
    // Gives the bit pattern as a decimal number, so that NaNs and signed zeros compare exactly.
    const auto doubleHex = [](double d) {
        std::uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return std::to_string(b);
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        const SoftExtended x = operands.next();
        const long double hx = hardware(x);
        expectSame("sqrt", x, hex(bits(hwSqrt(hx))), hex(soft::sqrt(x)));

        // The volatile store makes the hardware round to a 53-bit double in memory before the bits
        // are read.
        volatile double stored = static_cast<double>(hx);
        expectSame("to double", x, doubleHex(stored), doubleHex(soft::toDouble(x)));

        // Back from a double, and from integers, exactly.
        double d;
        const std::uint64_t word = operands.word();
        std::memcpy(&d, &word, sizeof d);
        // A random word can be any double, including denormals and infinities; NaN patterns are
        // left out of this comparison.
        if (!std::isnan(d))
            expectSame("from double", x, hex(bits(static_cast<long double>(d))), hex(SoftExtended(d)));
        // The word's own low six bits are the shift count, which spreads the magnitudes: a count
        // of 60 leaves a value below 16, and a count of 0 keeps all 64 bits, which may then read
        // as negative.
        const auto n64 = static_cast<std::int64_t>(word >> (word % 64));
        const auto n32 = static_cast<std::int32_t>(word);
        expectSame("from int64", x, hex(bits(static_cast<long double>(n64))), hex(SoftExtended(n64)));
        expectSame("from int32", x, hex(bits(static_cast<long double>(n32))), hex(SoftExtended(n32)));
        expectSame("from -int64", x, hex(bits(static_cast<long double>(-n64))), hex(SoftExtended(-n64)));
    }
}

TEST(SoftExtended, IntegerRoundingAgreesWithTheX87)
{
    // The x87's FISTP rounds with the control word's mode (to nearest, even)
    // and raises invalid for NaNs and results outside the 64-bit range; the
    // core also refuses -2^63 itself (|x| < 2^63 is its rule).
    Operands operands(0xF15);
    const std::uint64_t count = operationCount(400000);
    int mismatches = 0;
    for (std::uint64_t i = 0; i < count && mismatches < 10; ++i) {
        SoftExtended x = operands.next();
        // Even i gives unbiased exponents from -4 to 64, so the values run from 1/16 to beyond the
        // 64-bit range. Setting the integer bit makes them normal numbers; odd i keeps the raw
        // draw.
        if (i % 2 == 0)  // magnitudes that round to pixels
            x = SoftExtended::fromBits(static_cast<std::uint16_t>((x.signExponent() & 0x8000) | (16383 + i % 70 - 4)),
                                       x.significand() | std::uint64_t{1} << 63);
        const long double hx = hardware(x);
        // The flags are sticky, so a leftover FE_INVALID from an earlier pass would mark this
        // conversion as invalid.
        std::feclearexcept(FE_ALL_EXCEPT);
        const long long expected = llrintl(hx);
        // The limit applies to the value before rounding. -(2^63 - 1/2) passes it, ties to -2^63
        // and is valid, while +(2^63 - 1/2) rounds to 2^63, which does not fit and raises
        // FE_INVALID.
        const bool expectedValid = !std::fetestexcept(FE_INVALID) && std::fabs(hx) < 0x1p63L;
        std::int64_t actual = 0;
        const bool valid = soft::roundToInteger(x, actual);
        // The integers are compared only when both sides accept the value.
        if (valid != expectedValid || (valid && actual != expected)) {
            ++mismatches;
            ADD_FAILURE() << hex(x) << ": x87 " << expected << (expectedValid ? "" : " (invalid)") << ", software "
                          << actual << (valid ? "" : " (invalid)");
        }
    }
}

}  // namespace

#endif
