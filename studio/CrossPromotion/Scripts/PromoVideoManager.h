#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/media/VideoClip.h"
#include "engine/media/VideoPlayer.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Tarn::CrossPromotion {

// Plays the chosen promotion video (a cached file) into the video player's render texture,
// which the promotion tile shows; one of the fallback clips when no video is cached.
class PromoVideoManager : public engine::Component {
public:
    std::vector<engine::VideoClipPtr> defaultPromos;

    static PromoVideoManager* Instance() { return instance.get(); }

    // Plays the file or address url; a random fallback clip when it is none or empty.
    void Show(const std::optional<std::string>& url);
    // Stops playback and releases the render texture.
    void Hide();
    // What the promotion tile shows (a RawImage's texture); the same texture for the whole run.
    const engine::TexturePtr& RenderTexture() const { return videoPlayer->targetTexture; }

    static void Reflect(engine::TypeBuilder<PromoVideoManager>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    void ShowDefaultPromo();
    void ReleaseVideo();

    static inline engine::Ref<PromoVideoManager> instance;
    engine::VideoPlayer* videoPlayer = nullptr;
};

}  // namespace Tarn::CrossPromotion
