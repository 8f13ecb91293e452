/*
 * Draws from one process-wide Mersenne Twister, seeded from the steady clock on first use;
 * InitState reseeds it for a repeatable sequence.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <random>

namespace engine {
namespace {
std::mt19937& generator() {
    static std::mt19937 g(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return g;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(generator());
}

}  // namespace engine
