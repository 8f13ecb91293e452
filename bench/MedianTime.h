#pragma once
// The median wall time of a piece of work run again and again, after a few runs to warm up.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

inline double MedianMs(const std::function<void()>& body, int runs, int warmUp = 0) {
    for (int i = 0; i < warmUp; ++i) body();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace bench
