/*
 * Times the stretch between BeginFrame and EndFrame, keeps the results in memory and writes them
 * out in one go.
 */
#include "apps/snortlock/FrameStats.h"

#include <fstream>

namespace snortlock {

void FrameStats::BeginFrame(bool clipPlaying) {
    began_ = std::chrono::steady_clock::now();
    clipPlaying_ = clipPlaying;
    open_ = true;
}

void FrameStats::EndFrame() {
    // An end without a begin adds no frame.
    if (!open_) return;
    open_ = false;
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - began_;
    frames_.push_back({spent.count(), clipPlaying_});
}

bool FrameStats::Write(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& frame : frames_) out << frame.milliseconds << ' ' << (frame.clipPlaying ? 1 : 0) << '\n';
    // Closing flushes the buffer, so the result below also covers a failed last write.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace snortlock
