#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

// How much of its processor core a benchmark process gets, measured beside the figures it
// qualifies. This machine's processors are virtual: a core is shared, unseen, with whatever the
// host runs on the core's other hardware thread, and a process that lands on a shared core runs
// the same instructions at the same clock up to twice as slowly, for as long as it stays there.
// Three fixed loops, each timed by the thread's own processor clock:
// - a chain of dependent multiplies: one step at a time whatever the neighbour does, so it keeps
//   the core's clock rate;
// - sine and cosine of the battle's headings, independent calls: they need the core's arithmetic
//   units, which a busy neighbour shares;
// - a walk through 640 KB in a random order: the core's second-level cache, which a busy
//   neighbour shares too.
// `trig_per_chain` is what a sine and cosine cost in steps of the chain: the clock cancels out,
// and what is left rises as the core is shared. bench-report compares it between the processes
// of one run (the lowest seen is a core of its own).
namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A ring of 64-byte lines in a fixed shuffled order, each line holding the next one's index.
std::vector<std::size_t> shuffledRing(std::size_t bytes) {
    const std::size_t lines = bytes / 64, stride = 64 / sizeof(std::size_t);
    std::vector<std::size_t> order(lines);
    for (std::size_t i = 0; i < lines; ++i) order[i] = i;
    uint32_t seed = 2463534242u;
    for (std::size_t i = lines - 1; i > 0; --i) {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        const std::size_t j = seed % (i + 1);
        const std::size_t kept = order[i];
        order[i] = order[j];
        order[j] = kept;
    }
    std::vector<std::size_t> ring(lines * stride);
    for (std::size_t i = 0; i < lines; ++i) ring[order[i] * stride] = order[(i + 1) % lines] * stride;
    return ring;
}

void BM_CoreProbe(benchmark::State& state) {
    const std::vector<std::size_t> ring = shuffledRing(640 * 1024);
    double chain = 0, trig = 0, cache = 0;
    constexpr long kChain = 1000000, kTrig = 250000, kWalk = 500000;
    for (auto _ : state) {
        double t0 = threadSeconds();
        uint64_t x = 1;
        for (long i = 0; i < kChain; ++i) {
            x = x * 0x9E3779B97F4A7C15ull + 7;
            benchmark::DoNotOptimize(x);
        }
        chain += (threadSeconds() - t0) / kChain;

        t0 = threadSeconds();
        float sum = 0;
        for (long i = 0; i < kTrig; ++i) {
            const float turn = static_cast<float>(i & 4095) * 0.007f;  // 0 ... 28.7 radians, as the game's
            sum += std::sin(turn) * std::cos(turn);
        }
        benchmark::DoNotOptimize(sum);
        trig += (threadSeconds() - t0) / kTrig;

        t0 = threadSeconds();
        std::size_t at = 0;
        for (long i = 0; i < kWalk; ++i) at = ring[at];
        benchmark::DoNotOptimize(at);
        cache += (threadSeconds() - t0) / kWalk;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["chain_ns"] = chain / n * 1e9;
    state.counters["sincosf_ns"] = trig / n * 1e9;
    state.counters["cache_ns"] = cache / n * 1e9;
    state.counters["trig_per_chain"] = chain > 0 ? trig / chain : 0;
}
BENCHMARK(BM_CoreProbe)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
