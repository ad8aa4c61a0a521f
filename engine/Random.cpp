#include "engine/Random.h"

#include "engine/Log.h"

#include <random>

namespace eng {

namespace {

// splitmix64: spreads one seed over the generators' states, so nearby seeds still give
// unrelated sequences.
uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// xoshiro256**: small, fast, and well past what a game needs in quality.
struct Xoshiro256 {
    uint64_t s[4];

    uint64_t next() {
        uint64_t result = rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
    uint32_t next32() { return static_cast<uint32_t>(next() >> 32); }  // the high bits are the best ones
};

enum SourceIndex { kBits32, kFraction31, kRange, kSourceCount };

struct State {
    uint64_t seed = 0;
    Xoshiro256 sources[kSourceCount];
    State() { reseed(0); }
    void reseed(uint64_t value) {
        seed = value;
        uint64_t mix = value;
        for (Xoshiro256& source : sources)
            for (uint64_t& word : source.s) word = splitmix64(mix);
    }
};

State& state() {
    static State s;
    return s;
}

}  // namespace

// --- seeding

void Random::seed(uint64_t seed) { state().reseed(seed); }

uint64_t Random::seedFromOs() {
    std::random_device device;
    uint64_t value = (static_cast<uint64_t>(device()) << 32) ^ device();
    state().reseed(value);
    ENG_LOG("Random: seeded with %llu", static_cast<unsigned long long>(value));
    return value;
}

uint64_t Random::currentSeed() { return state().seed; }

uint64_t Random::stateDigest() {
    uint64_t digest = 0;
    for (const Xoshiro256& source : state().sources)
        for (uint64_t word : source.s) {
            uint64_t mix = digest ^ word;
            digest = splitmix64(mix);
        }
    return digest;
}

// --- drawing

uint32_t Random::random32() { return state().sources[kBits32].next32(); }

int32_t Random::random31() { return static_cast<int32_t>(state().sources[kFraction31].next32() >> 1); }

// Lemire's multiply-and-reject: every value of the range is equally likely, and most draws
// need a single 32-bit number.
int Random::randomInt(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    Xoshiro256& source = state().sources[kRange];
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;  // 1 .. 2^32
    if (span > UINT32_MAX) return static_cast<int>(static_cast<int64_t>(lo) + source.next32());
    uint32_t range = static_cast<uint32_t>(span);
    uint64_t product = static_cast<uint64_t>(source.next32()) * range;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
        uint32_t threshold = (0u - range) % range;  // 2^32 mod range: the draws that would bias
        while (low < threshold) {
            product = static_cast<uint64_t>(source.next32()) * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(product >> 32));
}

}  // namespace eng
