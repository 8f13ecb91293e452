/*
 * Turns queued names into PNG files: Request stores a cleaned name, and the next OnFrameRendered
 * writes its frame once for each queued name, then empties the queue.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"

#include <filesystem>

namespace engine {

std::string ScreenCapture::SafeFileName(const std::string& fileName) {
    std::string name = fileName;
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    // These names would mean the folder itself or its parent, not a file.
    if (name.empty() || name == "." || name == "..") name = "screenshot.png";
    return name;
}

void ScreenCapture::Request(const std::string& fileName) { pending_.push_back(SafeFileName(fileName)); }

std::vector<std::string> ScreenCapture::OnFrameRendered(const Bitmap& frame) {
    std::vector<std::string> written;
    if (pending_.empty()) return written;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    for (const std::string& name : pending_) {
        std::string path = (std::filesystem::path(folder_) / name).string();
        if (ImageCodec::WritePng(frame, path))
            written.push_back(path);
        else {
            ++failures_;
            Log::Error("ScreenCapture -> Could not write screenshot: " + path);
        }
    }
    // Names that failed are dropped too, so a bad one is not retried every frame.
    pending_.clear();
    return written;
}

}  // namespace engine
