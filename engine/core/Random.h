#pragma once
#include <cstdint>

namespace engine {

// The engine's random generator (one per process, main thread).
class Random {
public:
    static void InitState(std::uint32_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
};

}  // namespace engine
