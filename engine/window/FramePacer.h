#pragma once
#include <chrono>

namespace engine {

// Holds a window's frame loop to a frame rate when the display does not (no vsync): each
// Wait sleeps until the next frame is due, and skips ahead instead of racing to catch up.
class FramePacer {
public:
    explicit FramePacer(double framesPerSecond = 60);
    void Wait();

private:
    std::chrono::steady_clock::duration period_;
    std::chrono::steady_clock::time_point next_;
};

}  // namespace engine
