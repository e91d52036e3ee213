#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "CorrectlyRounded.h"
#include "Extended.h"
#include "FloatErrors.h"
#include "support/ExtendedPrint.h"

using namespace mirror;
using ext::Extended;

namespace {

Extended fromField(const std::string& field)
{
    const std::uint64_t se = std::stoull(field.substr(0, 4), nullptr, 16);
    const std::uint64_t sig = std::stoull(field.substr(5), nullptr, 16);
    return ext::compose({(se & 0x8000) != 0, static_cast<std::uint16_t>(se & 0x7FFF), sig});
}

// The table tests/reference/trig_reference.py wrote at build time (mpmath,
// 300 bits, rounded once); TOVANEL_TRIG_REFERENCE names a longer one.
std::string referencePath()
{
    const char* path = std::getenv("TOVANEL_TRIG_REFERENCE");
    return path != nullptr ? path : TRIG_REFERENCE_FILE;
}

TEST(CorrectlyRounded, ArctanAndTangentAreTheNearestExtendedValues)
{
    std::ifstream in(referencePath());
    ASSERT_TRUE(in) << referencePath();
    std::string name;
    std::string argument;
    std::string expected;
    long checked[2] = {0, 0};
    int wrong = 0;
    while (in >> name >> argument >> expected) {
        const bool isTan = name == "tan";
        const Extended x = fromField(argument);
        const Extended actual = isTan ? ext::tan(x) : ext::arctan(x);
        ++checked[isTan ? 1 : 0];
        if (describe(actual) != describe(fromField(expected)) && wrong++ < 20)
            ADD_FAILURE() << name << "(" << describe(x) << ") = " << describe(actual) << ", nearest "
                          << describe(fromField(expected));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(checked[0], 0);
    EXPECT_GT(checked[1], 0);
    std::printf("arctan: %ld arguments, tan: %ld arguments, %d wrong\n", checked[0], checked[1], wrong);
}

// Arguments whose first attempt lands near a midpoint between two extended
// values, inside its error bound, with the exact arctan on the other side
// of it: only the bound sends them on to the exact attempts. Found by
// running the first attempt over 6e9 random arguments of 2^-14 to 2^-10,
// where its error (the series tail's, up to 2^-22 units in the last place)
// is largest, and keeping those whose computed value lay furthest across;
// the nearest values are mpmath's (tests/reference/trig_reference.py). A
// bound cut to a quarter of its size returns the wrong neighbour for the
// first, to a tenth for all.
TEST(CorrectlyRounded, ArctanAcrossAMidpointWithinTheFirstAttemptsError)
{
    const struct {
        const char* argument;
        const char* nearest;
    } cases[] = {
        {"3FF3:8284E197643F74AB", "3FF3:8284E16A27ECFEF7"}, {"3FF3:8B9F4685A00D9CC1", "3FF3:8B9F464E3FC91D3A"},
        {"3FF1:8702F0B3F940DC3C", "3FF1:8702F0B0D82546BA"}, {"3FF3:8CA82747CE8DE50E", "3FF3:8CA8270F30C86831"},
        {"3FF3:838EA38D527FB9F2", "3FF3:838EA35EFFA6FD3D"}, {"3FF3:9C1FFDFE369CBC0F", "3FF3:9C1FFDB0CA0E3CE1"},
        {"3FF2:95AE8294657E4B01", "3FF2:95AE828356E1518B"}, {"3FF3:8FB46100CB52AC35", "3FF3:8FB460C46AD5DAED"},
        {"3FF4:BD998CA68ABCA42F", "3FF4:BD998A7BDFFE4EE2"}, {"3FF2:94383B0E297AAC96", "3FF2:94383AFD9992F8CA"},
    };
    for (const auto& c : cases) {
        const Extended x = fromField(c.argument);
        const Extended nearest = fromField(c.nearest);
        EXPECT_EQ(describe(ext::arctan(x)), describe(nearest)) << c.argument;
        EXPECT_EQ(describe(ext::arctan(ext::sub(0, x))), describe(ext::sub(0, nearest))) << "-" << c.argument;
    }
}

TEST(CorrectlyRounded, SpecialArguments)
{
    const Extended inf = ext::compose({false, 0x7FFF, 0x8000000000000000});
    const Extended minusInf = ext::compose({true, 0x7FFF, 0x8000000000000000});
    const Extended minusZero = ext::compose({true, 0, 0});
    const Extended denormal = ext::compose({true, 0, 0x123});
    const Extended quietNaN = ext::compose({false, 0x7FFF, 0xC000000000000001});
    const Extended signallingNaN = ext::compose({false, 0x7FFF, 0x8000000000000001});
    EXPECT_EQ(describe(ext::arctan(inf)), describe(ext::halfPi));
    EXPECT_EQ(describe(ext::arctan(minusInf)), describe(ext::sub(0, ext::halfPi)));
    EXPECT_EQ(describe(ext::arctan(minusZero)), describe(minusZero));
    EXPECT_EQ(describe(ext::tan(minusZero)), describe(minusZero));
    EXPECT_EQ(describe(ext::arctan(denormal)), describe(denormal));
    EXPECT_EQ(describe(ext::tan(denormal)), describe(denormal));
    EXPECT_EQ(describe(ext::arctan(quietNaN)), describe(quietNaN));
    EXPECT_EQ(describe(ext::arctan(signallingNaN)), describe(quietNaN));
    EXPECT_EQ(describe(ext::tan(signallingNaN)), describe(quietNaN));
    // The tangent of an infinity is invalid, as the FPU's.
    EXPECT_THROW(ext::tan(inf), EInvalidOp);
    EXPECT_THROW(ext::tan(minusInf), EInvalidOp);
}

}  // namespace
