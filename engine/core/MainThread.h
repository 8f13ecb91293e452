#pragma once
#include <functional>

namespace engine {

// Work handed from library and worker threads to the main thread; the runtime drains the
// queue once per frame, before components update.
class MainThread {
public:
    static void Post(std::function<void()> work);
    // Runs everything posted so far (and nothing posted while it runs). Returns how many ran.
    static int Drain();
    // The thread that calls this becomes the main thread (the runtime does, at start).
    static void MarkCurrent();
    static bool IsCurrent();
};

}  // namespace engine
