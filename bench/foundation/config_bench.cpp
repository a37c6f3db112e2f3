// Speed of the per-frame configuration paths: string-table lookups and LuaConfig table reads.
#include <benchmark/benchmark.h>

#include <string>

#include "space/foundation/localize.h"
#include "space/foundation/lua_config.h"

namespace {

void BM_Localize(benchmark::State& state)
{
    // Builds 500 lines of the form "STRING_17 Text number 17" for the string table to load.
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "STRING_" + std::to_string(i) + " Text number " + std::to_string(i) + "\n";
    LoadStringsFromText(text.c_str());
    // The queries cover an early key, a late key, a key not in the table and text with no markers;
    // their count of 4 matches SetItemsProcessed below.
    const char* queries[] = {"$$STRING_17$$x", "$$STRING_450$$x", "$$MISSING$$x", "plain"};
    for (auto _ : state) {
        for (const char* query : queries)
            benchmark::DoNotOptimize(Localize(query));
    }
    state.SetItemsProcessed(state.iterations() * 4);
    FreeStrings();
}
BENCHMARK(BM_Localize);

void BM_LuaConfigRead(benchmark::State& state)
{
    // A Lua state left by an earlier run is reused rather than created again.
    if (!LuaConfig::gState)
        LuaConfig::Init();
    // The table is defined once, before timing; if the chunk fails, the benchmark is skipped
    // instead of timing failed lookups.
    if (!LuaConfig::Execute("BenchLevel = { Objects = { { Pos = { 1, 2 }, Radius = 3, Name = 'star' } } }", "bench")) {
        state.SkipWithError("the bench level does not run");
        return;
    }
    for (auto _ : state) {
        // Each iteration walks BenchLevel.Objects[1] with a fresh LuaConfig, so opening the tables
        // is timed together with the three reads counted below.
        LuaConfig config;
        config.Open("BenchLevel");
        config.Open("Objects");
        config.OpenIndex(1);
        benchmark::DoNotOptimize(config.GetVector2("Pos", 0, 0));
        benchmark::DoNotOptimize(config.GetFloat("Radius", 0));
        benchmark::DoNotOptimize(config.GetString("Name", ""));
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_LuaConfigRead);

}  // namespace

BENCHMARK_MAIN();
