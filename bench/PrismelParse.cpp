// Parsing a 200-line shader text (four subshaders with fixed-function and program passes)
// against merely cutting it into tokens: "us_per_parse" and "us_per_scan" per text, and
// "parse_over_scan", the parser's time over the scanner's, both measured in the same iteration.
// The scan alone keeps its token texts on the heap; the parse keeps them in its string store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "PrismelGrammar.hpp"
#include "PrismelSampleShaders.h"
#include "Runtime/Shaders/Prismel/PrismelParseState.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/PrismelScanner.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace
{
constexpr int kTextsPerRound = 20;

int ScanAll(const std::string& text)
{
    PrismelScanText(text.data(), text.size());
    int tokens = 0;
    for (int token; (token = PrismelNextToken()) != 0; ++tokens)
        if (token == T_IDENTIFIER || token == T_STRING || token == T_BRACKETNAME)
            Prismel::PrismelFreeTempString(prismellval.text);
    PrismelEndScan();
    return tokens;
}

template <typename Run> double Seconds(Run run)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTextsPerRound; ++i)
        run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PrismelParseVersusScan(benchmark::State& state)
{
    const std::string text = PrismelSamples::MakeLongShader();
    double parseSeconds = 0, scanSeconds = 0;
    for (auto _ : state)
    {
        scanSeconds += Seconds([&] { benchmark::DoNotOptimize(ScanAll(text)); });
        const double seconds = Seconds(
            [&]
            {
                Prismel::ShaderErrors errors;
                std::unique_ptr<Prismel::ParserShader> shader(
                    PrismelParseShader(text.data(), text.size(), 8, errors));
                benchmark::DoNotOptimize(shader.get());
            });
        parseSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double texts = double(state.iterations()) * kTextsPerRound;
    state.counters["lines"] = double(std::count(text.begin(), text.end(), '\n'));
    state.counters["us_per_parse"] = parseSeconds * 1e6 / texts;
    state.counters["us_per_scan"] = scanSeconds * 1e6 / texts;
    state.counters["parse_over_scan"] = parseSeconds / scanSeconds;
}
BENCHMARK(PrismelParseVersusScan)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace
