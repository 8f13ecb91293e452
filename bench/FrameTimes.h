#pragma once
// Median and 99th percentile of the main-thread time of 400 virtual-clock frames at 60 Hz,
// leaving out the first 20 (caches and glyph atlases warming up).
#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/scene/Runtime.h"

namespace bench {

struct FrameFigures {
    double median, p99;
};

// `beforeFrame(frame)` runs ahead of each frame, outside the time measured.
template <typename BeforeFrame>
FrameFigures MeasureFrames(engine::Runtime& runtime, BeforeFrame&& beforeFrame) {
    std::vector<double> samples;
    for (int frame = 0; frame < 400; ++frame) {
        beforeFrame(frame);
        auto t0 = std::chrono::steady_clock::now();
        runtime.Step(1.0 / 60.0);
        auto t1 = std::chrono::steady_clock::now();
        if (frame >= 20) samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

}  // namespace bench
