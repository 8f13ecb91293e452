/*
 * Drives one video player for promotions: Awake finds or adds the player and gives it a render
 * texture, Show picks between a given url and a random fallback clip, and Hide stops playback.
 * Show and Hide use the player unchecked, so Awake has to run first.
 */
#include "studio/CrossPromotion/Scripts/PromoVideoManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PersistentInstance.h"

namespace Tarn::CrossPromotion {

ENGINE_COMPONENT(PromoVideoManager);

void PromoVideoManager::Reflect(engine::TypeBuilder<PromoVideoManager>& t) {
    t.Field("defaultPromos", &PromoVideoManager::defaultPromos).Method("Hide", &PromoVideoManager::Hide);
}

void PromoVideoManager::Awake() {
    engine::RegisterPersistentInstance(instance, this);
    videoPlayer = GetComponent<engine::VideoPlayer>();
    if (!videoPlayer) videoPlayer = gameObject().AddComponent<engine::VideoPlayer>();
    // Promotion videos are small landscape clips.
    if (!videoPlayer->targetTexture) videoPlayer->targetTexture = engine::Texture::Create(640, 360, "promotion video");
}

void PromoVideoManager::Start() { ReleaseVideo(); }

void PromoVideoManager::Show(const std::optional<std::string>& url) {
    if (!url || url->empty()) {
        ShowDefaultPromo();
        return;
    }
    videoPlayer->Stop();
    videoPlayer->source = engine::VideoSource::Url;
    videoPlayer->url = *url;
    videoPlayer->Play();
}

void PromoVideoManager::ShowDefaultPromo() {
    videoPlayer->Stop();
    // With no clips there is no index to draw, so the player simply stays stopped.
    if (defaultPromos.empty()) {
        engine::Log::Warning("PromoVideoManager -> No fallback promotion clip to show");
        return;
    }
    videoPlayer->source = engine::VideoSource::VideoClip;
    // The size is passed as the upper bound, so the index stays valid only because Range excludes
    // it: three clips give 0, 1 or 2.
    videoPlayer->clip = defaultPromos[engine::Random::Range(0, static_cast<int>(defaultPromos.size()))];
    videoPlayer->Play();
}

void PromoVideoManager::Hide() { ReleaseVideo(); }

void PromoVideoManager::ReleaseVideo() {
    videoPlayer->Stop();
    if (!videoPlayer->targetTexture) return;
    // The texture object stays assigned to the player, so references handed out by RenderTexture()
    // still match when the next video plays.
    engine::DiscardContents(*videoPlayer->targetTexture);
    engine::ReleaseRenderTexture(*videoPlayer->targetTexture);
}

}  // namespace Tarn::CrossPromotion
