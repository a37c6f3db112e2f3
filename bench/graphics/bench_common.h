// What the graphics benchmarks share: the sizes they run at, the Mpx/s counter, the round test
// sprite, and the reporter that keeps each case's rate (the median where runs are repeated) and
// prints the ratio tables.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace KitBench {

struct Size {
    int32_t w, h;
};
// Sprite, 256x256 and full screen.
inline constexpr Size kSizes[] = {{32, 32}, {256, 256}, {800, 600}};

inline std::string SizeName(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Items and the "Mpx/s" rate of a run that touched pixels per iteration.
inline void Count(benchmark::State& state, int64_t pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["Mpx/s"] =
        benchmark::Counter(double(state.iterations() * pixels) / 1e6, benchmark::Counter::kIsRate);
}

// Pixel (x, y) of a round w x h sprite: transparent corners, an opaque middle and a translucent
// soft edge, colours running across it.
inline uint32_t RoundSpritePixel(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const double cx = w / 2.0, cy = h / 2.0, radius = std::min(w, h) / 2.0;
    const double edge = std::max(2.0, radius / 8);
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    const uint32_t a = uint32_t(std::lround(std::clamp((radius - d) / edge, 0.0, 1.0) * 255));
    return (a << 24) | (uint32_t(x * 255 / w) << 16) | (uint32_t(y * 255 / h) << 8) | 0x40;
}

// Keeps every case's Mpx/s so that the ratios can be printed after the table: the single run's
// rate, or with --benchmark_repetitions the median of the repeated runs (the machine is shared, and
// one slow run must not make a ratio).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> mRates;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("Mpx/s");
            if (it == r.counters.end() || r.error_occurred)
                continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median")
                    mMedians[name] = it->second.value;
            } else {
                mRates[name] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        for (const auto& [name, rate] : mMedians)
            mRates[name] = rate;
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, double> mMedians;
};

// One line of a ratio table: our case and its like-for-like reference, named without the size
// ("<prefix>/<w>x<h>" are the cases), and the memory bound of the same bytes (memcpy for a blit,
// memset for a fill).
struct RatioRow {
    std::string label, ours, reference, bound;
};

// Prints each row at every size: our rate, the reference's, their ratio, and beside them the
// measured memory bound at that size with our share of it (a ratio below 1 that stands at the bound
// is the memory's limit, not the kernel's).
inline void PrintRatioTable(const char* title, const std::map<std::string, double>& rates,
                            const std::vector<RatioRow>& rows)
{
    std::printf("\n%s (Mpx/s; ratio = ours / reference; bound = the same bytes moved by %s):\n", title,
                "memcpy or memset");
    std::printf("  %-30s %-9s %9s %9s %7s %10s %7s\n", "case", "size", "ours", "ref", "ratio", "bound",
                "of it");
    for (const RatioRow& row : rows)
        for (Size s : kSizes) {
            auto rate = [&](const std::string& prefix) {
                auto it = rates.find(prefix + "/" + SizeName(s));
                return it == rates.end() ? 0.0 : it->second;
            };
            const double ours = rate(row.ours), ref = rate(row.reference), bound = rate(row.bound);
            if (ours <= 0 || ref <= 0)
                continue;
            std::printf("  %-30s %-9s %9.1f %9.1f %7.2f", row.label.c_str(), SizeName(s).c_str(), ours, ref,
                        ours / ref);
            if (bound > 0)
                std::printf(" %10.1f %7.2f", bound, ours / bound);
            std::printf("%s\n", ours < ref ? "  below the reference" : "");
        }
}

}  // namespace KitBench
