#pragma once
#include <memory>
#include <string>

#include "engine/media/MpvPlayer.h"
#include "engine/render/RenderTextures.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {

// What the clip player and the engine's video player share: an mpv core made at Awake, polled
// each frame, whose newest frame goes into the target texture.
class MediaComponent : public Component {
public:
    // Frames go here; a RawImage showing the same texture shows the video.
    TexturePtr targetTexture;
    // Authored: draw into the render texture of this name (RenderTextures), which a RawImage
    // of the scene names too.
    std::string targetTextureName;

protected:
    void Awake() override { player_ = std::make_unique<MpvPlayer>(); }
    // Takes the named render texture (made width x height if new) when one is authored and
    // code gave no texture.
    void UseNamedTexture(int width, int height) {
        if (!targetTexture && !targetTextureName.empty()) targetTexture = RenderTextures::Get(targetTextureName, width, height);
    }
    void Update() override {
        player_->Poll();
        if (targetTexture) player_->TakeFrame(*targetTexture);
    }
    void OnDestroy() override { player_.reset(); }

    std::unique_ptr<MpvPlayer> player_;
};

}  // namespace engine
