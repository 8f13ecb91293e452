/*
 * Passes frames on by swapping bitmaps under a mutex; outside it, back_ belongs to the render
 * thread alone.
 */
#include "engine/media/FrameExchange.h"

#include <utility>

namespace engine {

Bitmap& FrameExchange::Back(int width, int height) {
    if (back_.width != width || back_.height != height) back_ = Bitmap(width, height);
    return back_;
}

void FrameExchange::Publish() {
    std::lock_guard lock(mutex_);
    // A frame nobody took returns here as the back buffer and is drawn over, so the main thread
    // gets only the newest.
    std::swap(back_, ready_);
    fresh_ = true;
    published_.fetch_add(1, std::memory_order_release);
}

bool FrameExchange::Take(Bitmap& into) {
    std::lock_guard lock(mutex_);
    if (!fresh_) return false;
    std::swap(into, ready_);
    fresh_ = false;
    return true;
}

bool FrameExchange::Fresh() {
    std::lock_guard lock(mutex_);
    return fresh_;
}

void FrameExchange::Discard() {
    std::lock_guard lock(mutex_);
    fresh_ = false;
}

}  // namespace engine
