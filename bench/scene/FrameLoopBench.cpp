// Frame loop cost: 10,000 components updated every frame and 1,000 routines waiting on seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class Spinner : public Component {
public:
    float angle = 0;

protected:
    void Update() override { angle += 1.0f; }
};

// Adds no behaviour; it only gives the routines a component to run on.
class Waiter : public Component {};

// Never finishes. It keeps a reference to wakes, so the counter must outlive every step that can
// resume it.
Routine Waiting(int& wakes, float seconds) {
    for (;;) {
        co_await WaitForSeconds(seconds);
        ++wakes;
    }
}

}  // namespace

int main() {
    Runtime runtime(Runtime::Options{.virtualClock = true});
    for (int i = 0; i < 10000; ++i) GameObject::Create("spinner")->AddComponent<Spinner>();
    int wakes = 0;
    auto* host = GameObject::Create("host")->AddComponent<Waiter>();
    // Ten waiting times from 0.5 to 1.4 seconds, 100 routines each, so they don't all wake in the
    // same frame.
    for (int i = 0; i < 1000; ++i) host->StartCoroutine(Waiting(wakes, 0.5f + (i % 10) * 0.1f));

    std::vector<double> samples;
    for (int frame = 0; frame < 2000; ++frame) {
        auto t0 = std::chrono::steady_clock::now();
        runtime.Step(1.0 / 60.0);
        auto t1 = std::chrono::steady_clock::now();
        // The first 100 frames are left out as warm-up, leaving 1900 samples; the 99th percentile
        // is then index 1881. The wake count still covers all 2000 frames.
        if (frame >= 100) samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    std::printf("frame_loop_median: %.4f ms\n", samples[samples.size() / 2]);
    std::printf("frame_loop_p99: %.4f ms\n", samples[samples.size() * 99 / 100]);
    std::printf("routine_wakes: %d count\n", wakes);
    return 0;
}
