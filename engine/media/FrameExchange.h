#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/render/Bitmap.h"

namespace engine {

// Hands finished frames from a render thread to the main thread without copying pixels: the
// renderer fills its back buffer and publishes it, the main thread swaps the latest published
// frame into its own bitmap, and that bitmap's old storage goes back to the renderer.
class FrameExchange {
public:
    // Render thread: the buffer to draw the next frame into, sized width x height.
    Bitmap& Back(int width, int height);
    void Publish();

    // Main thread: swaps the newest published frame into `into`; false when there is none
    // newer than the last one taken.
    bool Take(Bitmap& into);
    // Main thread: whether a frame newer than the last one taken waits; only Take and
    // Discard turn it off again.
    bool Fresh();
    // Main thread: forgets the published frame that was not taken.
    void Discard();
    // Frames published so far.
    std::uint64_t Published() const { return published_.load(std::memory_order_acquire); }

private:
    std::mutex mutex_;
    Bitmap back_;
    Bitmap ready_;
    bool fresh_ = false;
    std::atomic<std::uint64_t> published_{0};
};

}  // namespace engine
