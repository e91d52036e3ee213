// The 18-digit reduction of the numbers a log shows, by each path, and the
// formatting of one log line with two of them, by the log's own path and by
// the general fixed notation alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ExactReduction.h"
#include "Extended.h"
#include "ExtendedDecomposition.h"
#include "FastReduction.h"
#include "FixedNotation.h"
#include "LogFormatter.h"

using namespace mirror;

namespace {

// Slopes, intercepts and angles: magnitudes from 0.01 to 1000, both signs,
// as the extended values the log shows.
std::vector<ext::Extended> logValues()
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<long double> magnitude(-2.0L, 3.0L);
    std::vector<ext::Extended> values(1024);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const long double value = std::pow(10.0L, magnitude(random));
        values[i] = ext::Extended{i % 2 == 0 ? value : -value};
    }
    return values;
}

template <typename Reduce> void reduceEach(benchmark::State& state, Reduce reduce)
{
    std::vector<BinaryValue> values;
    for (const ext::Extended value : logValues())
        values.push_back(binaryValueOf(value));
    for (auto _ : state) {
        for (const BinaryValue& value : values)
            benchmark::DoNotOptimize(reduce(value));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void BM_Reduction_Fast(benchmark::State& state)
{
    reduceEach(state, [](BinaryValue v) { return reduceFast(v.significand, v.exponent); });
}

void BM_Reduction_DecimalExpansion(benchmark::State& state)
{
    reduceEach(state, [](BinaryValue v) { return reduceByDecimalExpansion(v.significand, v.exponent); });
}

#if TOVANEL_REDUCE_BY_TO_CHARS
void BM_Reduction_ToChars(benchmark::State& state)
{
    reduceEach(state, [](BinaryValue v) { return reduceByToChars(v.significand, v.exponent); });
}
BENCHMARK(BM_Reduction_ToChars);
#endif

void BM_FormatLine(benchmark::State& state)
{
    const std::vector<ext::Extended> values = logValues();
    const LogFormatter formatter;
    std::string buffer;
    for (auto _ : state) {
        for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            benchmark::DoNotOptimize(
                formatter.formatLine<"     Equation is X=%.2fY+%.2f">(buffer, values[i], values[i + 1]).data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size() / 2));
}

// The same two numbers a line by FixedNotation::write, which the line's
// short paths leave only near a rounding half.
void BM_FormatLine_General(benchmark::State& state)
{
    std::vector<FixedValue> values;
    for (const ext::Extended value : logValues()) {
        // Normal values: |value| = significand 2^exponent.
        const ext::X87Format format = ext::formatOf(value);
        values.push_back({FixedValue::Class::Finite, format.negative(), format.significand(), format.exponent()});
    }
    const FixedNotation notation;
    char line[2 * FixedNotation::maxLength];
    for (auto _ : state) {
        for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            char* const end = notation.write(line, values[i], 2);
            benchmark::DoNotOptimize(notation.write(end, values[i + 1], 2));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size() / 2));
}

}  // namespace

BENCHMARK(BM_Reduction_Fast);
BENCHMARK(BM_Reduction_DecimalExpansion);
BENCHMARK(BM_FormatLine);
BENCHMARK(BM_FormatLine_General);
