#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "engine/scene/Runtime.h"

namespace snortlock::testsupport {

// Frames of 1/60 s on the runtime's clock while real work (a decoder, a server) goes on in real
// time, until done holds; false when it never did within ten seconds.
inline bool StepUntil(engine::Runtime& runtime, const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runtime.Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace snortlock::testsupport
