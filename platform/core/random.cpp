/*
 * Turns a seed into a repeatable stream of integers, floats and weighted picks. Each draw advances
 * the four words of s_ through next(), so the number and order of draws decide what later callers
 * get. Integer draws may use up several outputs, while unit() takes exactly one; an empty or
 * single-value integer range takes none.
 */
#include "platform/core/random.h"

#include <bit>

namespace ll {

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

void Random::reseed(uint64_t seed) {
    uint64_t state = seed;
    for (uint64_t& word : s_) word = splitmix64(state);
}

uint64_t Random::next() {
    const uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = std::rotl(s_[3], 45);
    return result;
}

uint64_t Random::uniformUpTo(uint64_t range) {
    if (range == 0) return 0;
    // The mask keeps just the bits range needs: for range 5 it is 7, so 6 and 7 are drawn again.
    // Zero returns earlier because a shift by 64 is undefined.
    const uint64_t mask = ~uint64_t{0} >> std::countl_zero(range);
    for (;;) {
        const uint64_t x = next() & mask;
        if (x <= range) return x;
    }
}

int64_t Random::between(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    // Unsigned arithmetic keeps the widest span, INT64_MIN to INT64_MAX, from overflowing.
    const uint64_t range = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + uniformUpTo(range));
}

size_t Random::index(size_t count) {
    if (count == 0) return 0;
    return static_cast<size_t>(uniformUpTo(static_cast<uint64_t>(count) - 1));
}

float Random::unit() { return static_cast<float>(next() >> 40) * 0x1.0p-24f; }

float Random::between(float lo, float hi) { return lo + unit() * (hi - lo); }

bool Random::chance(float p) { return unit() < p; }

size_t Random::weighted(std::span<const float> weights) {
    if (weights.empty()) return 0;
    float total = 0.0f;
    for (float w : weights)
        if (w > 0.0f) total += w;
    if (!(total > 0.0f)) return index(weights.size());
    // With weights 1, 0, 3 and unit() 0.5 the target is 2, which picks index 2.
    const float target = unit() * total;
    float sum = 0.0f;
    size_t last = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (!(weights[i] > 0.0f)) continue;
        sum += weights[i];
        last = i;
        if (target < sum) return i;
    }
    return last;   // rounding left the target at the very top
}

} // namespace ll
