#pragma once
// The game's own random numbers. A seed gives the same sequence, and every draw below the same
// value, on every platform and with every standard library: the standard's engines are fixed but
// its distributions are not, so a level played with the same inputs would differ between the
// desktop and the web build. Anything that can change how a level plays draws from here.
//
// The bits come from xoshiro256** (Blackman and Vigna), its state filled from the seed by
// splitmix64. Draws from a range never use a modulo (which favours the low values): integers are
// rejected until they fall inside the range's power-of-two mask.
#include <cstddef>
#include <cstdint>
#include <span>

namespace ll {

class Random {
public:
    explicit Random(uint64_t seed = 0) { reseed(seed); }

    // Starts the sequence of `seed` afresh.
    void reseed(uint64_t seed);

    // 64 random bits.
    uint64_t next();

    // An integer from lo to hi, both included; lo when hi < lo.
    int64_t between(int64_t lo, int64_t hi);
    // An index below `count`; 0 when count is 0.
    size_t index(size_t count);
    // A float in [0, 1), in steps of 2^-24.
    float unit();
    // A float from lo to hi.
    float between(float lo, float hi);
    // True with probability p (0 never, 1 always).
    bool chance(float p);
    // An index into `weights`, each as likely as its weight (negative counts as 0); when no weight
    // is above 0, any index is equally likely. 0 for an empty list.
    size_t weighted(std::span<const float> weights);

private:
    uint64_t uniformUpTo(uint64_t range);   // from 0 to range, both included

    uint64_t s_[4];
};

// splitmix64: the generator that fills the state, also good on its own for a few hashes of a seed.
uint64_t splitmix64(uint64_t& state);

} // namespace ll
