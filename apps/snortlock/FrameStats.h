#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace snortlock {

// Main-thread time of each frame, from before the frame runs to its end-of-frame phase (the
// pacing wait left out), marked with whether a clip was playing. Written at exit as one line
// per frame: "<milliseconds> <0|1>".
class FrameStats {
public:
    void BeginFrame(bool clipPlaying);
    void EndFrame();
    bool Write(const std::string& path) const;

private:
    struct Frame {
        double milliseconds;
        bool clipPlaying;
    };
    std::chrono::steady_clock::time_point began_;
    bool clipPlaying_ = false;
    bool open_ = false;
    std::vector<Frame> frames_;
};

}  // namespace snortlock
