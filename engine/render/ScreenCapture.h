#pragma once
#include "engine/render/Bitmap.h"

#include <string>
#include <vector>

namespace engine {

// Screenshots of the next rendered frame: requests queue up, and the frame loop hands each
// finished frame to OnFrameRendered, which writes the pending files as PNG.
class ScreenCapture {
public:
    // Where relative file names go (the screenshot facility's default folder).
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& Folder() const { return folder_; }

    // A file name, not a path: separators are replaced so the file stays in the folder.
    void Request(const std::string& fileName);
    bool Pending() const { return !pending_.empty(); }
    // Returns the paths written; failures are logged with their path and counted.
    std::vector<std::string> OnFrameRendered(const Bitmap& frame);
    // Screenshots that could not be written, from whoever asked for them.
    int Failures() const { return failures_; }

    static std::string SafeFileName(const std::string& fileName);

private:
    std::string folder_ = ".";
    std::vector<std::string> pending_;
    int failures_ = 0;
};

}  // namespace engine
