// Throughput of the bit buffer on demo-stream-shaped traffic: short headers and small fields.
#include "framework/app/bit_buffer.h"

#include <benchmark/benchmark.h>

namespace {

// One event as the demo recorder writes it: 4-bit delta, short flag, type, two 6-bit deltas.
void WriteEvent(Kit::Buffer& b, uint32_t i)
{
    // For i = 70 this writes 6 (70 & 15), then 1 and 0, then 6 (70 & 63) and 1 ((70 >> 6) & 63).
    b.WriteBits(i & 15, 4);
    b.WriteBits(1, 1);
    b.WriteBits(0, 1);
    b.WriteBits(i & 63, 6);
    b.WriteBits((i >> 6) & 63, 6);
}

void BM_WriteEvents(benchmark::State& state)
{
    // Each iteration writes 16384 events of 18 bits (4+1+1+6+6), that is 294912 bits or 36864
    // bytes, so the bytes-per-second figure rests on that event shape.
    const int events = static_cast<int>(state.range(0));
    Kit::Buffer b;
    for (auto _ : state) {
        // Clearing first keeps every iteration writing into an empty buffer instead of growing it
        // across iterations.
        b.Clear();
        for (int i = 0; i < events; ++i)
            WriteEvent(b, static_cast<uint32_t>(i));
        benchmark::DoNotOptimize(b.Bytes().data());
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_WriteEvents)->Arg(1 << 14);

void BM_ReadEvents(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    // The buffer is filled once, outside the timed loop, so only the reads are measured.
    Kit::Buffer b;
    for (int i = 0; i < events; ++i)
        WriteEvent(b, static_cast<uint32_t>(i));
    for (auto _ : state) {
        // Rewinding to bit 0 lets each iteration read the same events again.
        b.SetReadPosition(0);
        int32_t sum = 0;
        for (int i = 0; i < events; ++i) {
            // These reads must keep WriteEvent's widths in the same order, or every later field is
            // read from the wrong bits.
            sum += b.ReadBits(4, false);
            sum += b.ReadBits(1, false);
            sum += b.ReadBits(1, false);
            sum += b.ReadBits(6, true);
            sum += b.ReadBits(6, true);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_ReadEvents)->Arg(1 << 14);

void BM_WriteBytesUnaligned(benchmark::State& state)
{
    const int bytes = static_cast<int>(state.range(0));
    Kit::Buffer b;
    for (auto _ : state) {
        b.Clear();
        // This 3-bit prefix moves every following byte off a byte boundary.
        b.WriteBits(1, 3);
        for (int i = 0; i < bytes; ++i)
            b.WriteByte(static_cast<uint8_t>(i));
        benchmark::DoNotOptimize(b.Bytes().data());
    }
    state.SetItemsProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteBytesUnaligned)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
