/*
 * Turns an asset path from scene data into a shared clip, decoding a path on first request and
 * answering later ones from a cache.
 */
#include "engine/audio/AudioAssets.h"

#include <map>

namespace engine {

AudioClipPtr AudioAssets::LoadClip(const std::string& path) {
    static std::map<std::string, AudioClipPtr> cache;
    auto& clip = cache[path];
    // A failed load also yields a clip, so a bad file is not decoded again.
    if (!clip) clip = AudioClip::Load(path);  // logs a file that does not decode
    return clip;
}

void FieldCodec<AudioClipPtr>::Read(const nlohmann::json& v, AudioClipPtr& out, LoadContext& ctx) {
    std::string path = ctx.ResolveAssetPath(v);
    out = path.empty() ? nullptr : AudioAssets::LoadClip(path);
}

}  // namespace engine
