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
// values, inside its error bound, with the exact value on the other side of
// it: only the bound sends them on to the exact attempts. Found by running
// the first attempts over 6e9 random arguments of 2^-14 to 2^-10, where
// their error (the series tail's, up to 2^-22 units in the last place) is
// largest, and keeping those whose computed value lay furthest across; the
// nearest values are mpmath's (tests/reference/trig_reference.py). With
// arctan's bound cut to a quarter the first arctan comes out as the wrong
// neighbour, with tan's cut to a sixth the first tangent, and with either
// cut to a tenth every one of its cases. (The bounds are at least 2.5 times
// the largest error seen, so that smaller cuts change no result.)
TEST(CorrectlyRounded, AcrossAMidpointWithinTheFirstAttemptsError)
{
    const struct {
        bool isTan;
        const char* argument;
        const char* nearest;
    } cases[] = {
        {false, "3FF3:8284E197643F74AB", "3FF3:8284E16A27ECFEF7"},
        {false, "3FF3:8B9F4685A00D9CC1", "3FF3:8B9F464E3FC91D3A"},
        {false, "3FF1:8702F0B3F940DC3C", "3FF1:8702F0B0D82546BA"},
        {false, "3FF3:8CA82747CE8DE50E", "3FF3:8CA8270F30C86831"},
        {false, "3FF3:838EA38D527FB9F2", "3FF3:838EA35EFFA6FD3D"},
        {false, "3FF3:9C1FFDFE369CBC0F", "3FF3:9C1FFDB0CA0E3CE1"},
        {false, "3FF2:95AE8294657E4B01", "3FF2:95AE828356E1518B"},
        {false, "3FF3:8FB46100CB52AC35", "3FF3:8FB460C46AD5DAED"},
        {false, "3FF4:BD998CA68ABCA42F", "3FF4:BD998A7BDFFE4EE2"},
        {false, "3FF2:94383B0E297AAC96", "3FF2:94383AFD9992F8CA"},
        {true, "3FF3:8085B04B4AFDEF18", "3FF3:8085B0767BE4C865"},
        {true, "3FF2:85CDA0EF0456FCFF", "3FF2:85CDA0FB3381C470"},
        {true, "3FF1:864B15794E19B945", "3FF1:864B157C627DE1D7"},
        {true, "3FF3:8760C7553A8D32FC", "3FF3:8760C787B4F5C3CF"},
        {true, "3FF2:89078BAC2C3031FC", "3FF2:89078BB9427733EA"},
        {true, "3FF3:8FCF3DD9F6FA5885", "3FF3:8FCF3E167959A1AF"},
        {true, "3FF3:904DC04BDC9930B4", "3FF3:904DC088FF35DB28"},
        {true, "3FF3:95AE67FF5415D0C7", "3FF3:95AE68438E65903D"},
        {true, "3FF2:9676E82968F33D40", "3FF2:9676E83ABC6E7185"},
        {true, "3FF3:974EF7E0EE007203", "3FF3:974EF8276829206E"},
    };
    for (const auto& c : cases) {
        const auto f = [&](Extended x) { return c.isTan ? ext::tan(x) : ext::arctan(x); };
        const Extended x = fromField(c.argument);
        const Extended nearest = fromField(c.nearest);
        const char* name = c.isTan ? "tan " : "arctan ";
        EXPECT_EQ(describe(f(x)), describe(nearest)) << name << c.argument;
        EXPECT_EQ(describe(f(ext::sub(0, x))), describe(ext::sub(0, nearest))) << name << "-" << c.argument;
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
