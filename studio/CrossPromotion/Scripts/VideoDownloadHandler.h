#pragma once
#include <optional>
#include <string>

#include "engine/core/RetryBackoff.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace Tarn::CrossPromotion {

// Downloads one promotion video into its cache file, or finds it there. Constructing a
// handler starts its download on monoParser, whose routines it ends with.
class VideoDownloadHandler {
public:
    enum class State { Downloading = 0, Failed = 1, Succeeded = 2 };

    VideoDownloadHandler(engine::Component* monoParser, std::string videoPath, std::string url, bool autoRetry);
    VideoDownloadHandler(const VideoDownloadHandler&) = delete;
    VideoDownloadHandler& operator=(const VideoDownloadHandler&) = delete;

    void Download();
    State GetState() const { return state; }
    // None until an attempt has failed.
    const std::optional<std::string>& GetLastError() const { return lastError; }

private:
    engine::Routine Downloading();
    void Fail(const std::string& error);

    State state = State::Downloading;
    engine::Component* monoParser;
    std::string videoPath;
    std::string url;
    bool autoRetry;
    std::optional<std::string> lastError;
    // A video that keeps failing is tried less and less often, not once a frame.
    engine::RetryBackoff backoff;
};

}  // namespace Tarn::CrossPromotion
