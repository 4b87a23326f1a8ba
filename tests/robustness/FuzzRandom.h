// The seeded random source of the fuzzers: one seed, one stream, on every machine
// (no standard distributions, whose results differ between libraries).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

class CFuzzRandom {
public:
    explicit CFuzzRandom(uint64_t seed) : engine(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) { }
    uint64_t next() { return engine(); }
    // Inclusive range.
    int64_t range(int64_t low, int64_t high) { return low + (int64_t)(next() % (uint64_t)(high - low + 1)); }
    double unit() { return (double)(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double probability) { return unit() < probability; }
    template <typename T, size_t N> T pick(const T (&items)[N]) { return items[next() % N]; }

private:
    std::mt19937_64 engine;
};
