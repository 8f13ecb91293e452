#pragma once
#include <memory>
#include <string>

#include "engine/scene/FieldCodec.h"

namespace engine {

// A video file among the game's assets, as scenes name it.
struct VideoClip {
    std::string name;          // the file name without its extension
    std::string originalPath;  // absolute path of the file
};

using VideoClipPtr = std::shared_ptr<const VideoClip>;

// "path" or {"asset": "path"}, a video file under the assets folder.
template <>
struct FieldCodec<VideoClipPtr> {
    static void Read(const nlohmann::json& v, VideoClipPtr& out, LoadContext& ctx);
};

}  // namespace engine
