/*
 * Turns a scene's clip reference into a shared VideoClip named after the file's stem, or null
 * without a path.
 */
#include "engine/media/VideoClip.h"

#include <filesystem>

namespace engine {

void FieldCodec<VideoClipPtr>::Read(const nlohmann::json& v, VideoClipPtr& out, LoadContext& ctx) {
    std::string path = ctx.ResolveAssetPath(v);
    out = path.empty() ? nullptr : std::make_shared<const VideoClip>(VideoClip{std::filesystem::path(path).stem().string(), path});
}

}  // namespace engine
