#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/scene/FieldCodec.h"

namespace engine {

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Audio files that scenes name, each decoded once and shared.
class AudioAssets {
public:
    static AudioClipPtr LoadClip(const std::string& path);
};

// "path" or {"asset": "path"}, a WAV or Ogg Vorbis file under the assets folder.
template <>
struct FieldCodec<AudioClipPtr> {
    static void Read(const nlohmann::json& v, AudioClipPtr& out, LoadContext& ctx);
};

}  // namespace engine
