// The correctly rounded arctan and tangent on the arguments a paint pass
// gives them: slopes of magnitude 0.001 to 1000 (both signs, as doubles),
// the normals' slopes -1/slope, and the reflected rays' angles
// 2 arctan(slope) + pi/2.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "Extended.h"

using namespace mirror;
using ext::Extended;

namespace {

// The engine's seed is fixed, so each call returns the same 1024 slopes and the three benchmarks
// work from one set.
std::vector<double> slopes()
{
    std::mt19937_64 random(11);
    // The exponent is what is uniform, so each power of ten from 0.001 to 1000 gets about a sixth
    // of the values; a uniform slope would leave almost none below 1.
    std::uniform_real_distribution<double> magnitude(-3.0, 3.0);
    std::vector<double> values(1024);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = std::pow(10.0, magnitude(random));
        values[i] = i % 2 == 0 ? value : -value;
    }
    return values;
}

std::vector<Extended> slopeArguments()
{
    std::vector<Extended> values;
    for (const double slope : slopes())
        values.push_back(slope);
    return values;
}

std::vector<Extended> normalArguments()
{
    std::vector<Extended> values;
    // pow gives no zero here, so the quotient is finite; it is rounded to double before it is
    // stored as Extended.
    for (const double slope : slopes())
        values.push_back(ext::toDouble(ext::div(-1, slope)));
    return values;
}

std::vector<Extended> reflectedArguments()
{
    std::vector<Extended> values;
    // A slope of 1 gives 2 * pi/4 + pi/2 = pi; the angles lie between -pi/2 and 3pi/2.
    for (const double slope : slopes())
        values.push_back(ext::add(ext::mul(ext::arctan(slope), 2), ext::halfPi));
    return values;
}

template <typename Function> void each(benchmark::State& state, const std::vector<Extended>& values, Function function)
{
    for (auto _ : state) {
        for (const Extended value : values)
            benchmark::DoNotOptimize(function(value));
    }
    // One iteration runs through the whole vector, so the item rate counts single calls: 1024 for
    // each iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void BM_Trig_ArctanSlope(benchmark::State& state) { each(state, slopeArguments(), ext::arctan); }
void BM_Trig_ArctanNormal(benchmark::State& state) { each(state, normalArguments(), ext::arctan); }
void BM_Trig_TanReflected(benchmark::State& state) { each(state, reflectedArguments(), ext::tan); }

}  // namespace

BENCHMARK(BM_Trig_ArctanSlope);
BENCHMARK(BM_Trig_ArctanNormal);
BENCHMARK(BM_Trig_TanReflected);
