/*
 * Times argumentsWithoutProgram on a program name followed by 1 or 64 options of 53 UTF-16 units
 * each, accented letters included, and reports options per second.
 */
#include "core/host_core.h"

#include <benchmark/benchmark.h>

static void BM_ArgumentConversion(benchmark::State& state)
{
    std::vector<std::u16string> entries{u"Velmora.exe"};
    for (int i = 0; i < state.range(0); ++i)
        entries.push_back(u"--option=\u00e9t\u00e9-" + std::u16string(40, u'x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::host::argumentsWithoutProgram(entries));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArgumentConversion)->Arg(1)->Arg(64);
