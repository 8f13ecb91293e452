#pragma once
#include <chrono>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace com::Brackenlow::Snortlock {

// Random order and random picks for any list.
class ShuffleListExtensions {
public:
    // Fisher–Yates with a generator of its own, seeded from the clock at each call.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
        for (std::size_t n = list.size(); n > 1;) {
            const std::size_t k = std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
            --n;
            std::swap(list[k], list[n]);
        }
    }

    // An element at a random index drawn from the engine's random generator.
    template <class List>
    static auto& RandomItem(List& list) {
        if (list.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
        return list[RandomIndex(list.size())];
    }

    // Removes the element at a random index drawn from the engine's random generator.
    template <class T>
    static T RemoveRandom(std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("Cannot remove a random item from an empty list");
        const auto at = list.begin() + static_cast<std::ptrdiff_t>(RandomIndex(list.size()));
        T item = std::move(*at);
        list.erase(at);
        return item;
    }

private:
    static std::size_t RandomIndex(std::size_t count) {
        return static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(count)));
    }
};

}  // namespace com::Brackenlow::Snortlock
