/*
 * Fills a label with sample conversions, then shows a list of images and takes one screenshot once
 * they have all been counted. Start writes the label and starts the coroutine Showing, which
 * resolves the base address, calls ShowImage for each path that has an image slot and then waits
 * on shown_. ShowImage raises shown_ at once on a cache hit or when there is no cache, and
 * otherwise in the download's callback, where a failed download counts too.
 */
#include "kit/Utilities/Demos/Scripts/UtilitiesDemoManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/realtime/App.h"
#include "kit/Utilities/Scripts/ImageCacheManager.h"
#include "kit/Utilities/Scripts/IntegerRomanConvertUtils.h"
#include "kit/Utilities/Scripts/Utils.h"

namespace Tessarin::Utilities {

ENGINE_COMPONENT(UtilitiesDemoManager);

void UtilitiesDemoManager::Reflect(engine::TypeBuilder<UtilitiesDemoManager>& t) {
    t.Field("baseUrl", &UtilitiesDemoManager::baseUrl)
        .Field("imagePaths", &UtilitiesDemoManager::imagePaths)
        .Field("images", &UtilitiesDemoManager::images)
        .Field("sourceLabels", &UtilitiesDemoManager::sourceLabels)
        .Field("utilitiesLabel", &UtilitiesDemoManager::utilitiesLabel)
        .Field("capturer", &UtilitiesDemoManager::capturer)
        .Field("captureSize", &UtilitiesDemoManager::captureSize);
}

void UtilitiesDemoManager::Start() {
    if (utilitiesLabel)
        utilitiesLabel->text = "2026 = " + IntegerRomanConvertUtils::IntegerToRoman(2026) + "    12,345 = " +
                               IntegerRomanConvertUtils::IntegerToRoman(12345) + "\n12,345,678 plays = " +
                               Utils::MinifyLong(12345678) + "\n3,725 s = " + Utils::GetHHMMSSTimeFromSeconds(3725) +
                               "\ndevice " + Utils::GetDeviceID();
    StartCoroutine(Showing());
}

std::string UtilitiesDemoManager::ResolveBaseUrl() const {
    if (!baseUrl.empty()) return baseUrl;
    auto& app = engine::realtime::App::DefaultInstance();
    if (!app.IsAvailable()) engine::Log::Warning("UtilitiesDemoManager -> No backend settings: " + app.StatusDetail());
    return app.Options().databaseUrl;
}

engine::Routine UtilitiesDemoManager::Showing() {
    const std::string base = ResolveBaseUrl();
    // Paths and images are paired by index and the longer list is cut: 5 paths with 3 images load
    // 3. With a count of 0 the wait below is met at once and the capture still runs.
    const std::size_t count = std::min(imagePaths.size(), images.size());
    for (std::size_t i = 0; i < count; ++i) ShowImage(i, base + imagePaths[i]);
    co_await engine::WaitUntil([this, count] { return shown_ >= count; });
    // One frame for the last image to be drawn before the shot.
    co_await engine::NextFrame();
    if (capturer) capturer->Capture(captureSize);
}

void UtilitiesDemoManager::ShowImage(std::size_t i, const std::string& url) {
    ImageCacheManager* cache = ImageCacheManager::Instance();
    if (!cache) {
        engine::Log::Warning("UtilitiesDemoManager -> No ImageCacheManager in the scene.");
        SetSource(i, "no image cache");
        ++shown_;
        return;
    }
    // GetImage does not tell which store the sprite came from, so the memory map is asked first,
    // before the call can change it.
    const bool inMemory = cache->memoryCache.contains(url);
    if (engine::SpritePtr sprite = cache->GetImage(url)) {
        if (images[i]) images[i]->sprite = sprite;
        SetSource(i, inMemory ? "from memory" : "from the device cache");
        ++shown_;
        return;
    }
    SetSource(i, "downloading...");
    // The reply may arrive after this component is gone; the Ref then tests false and the callback
    // leaves without touching a member.
    engine::Ref<UtilitiesDemoManager> self = this;
    engine::net::HttpClient::Default().Get(url, [self, i, url](const engine::net::HttpResponse& response) {
        if (!self) return;
        self->shown_++;
        engine::TexturePtr texture;
        if (response.Ok())
            texture = engine::Texture::Decode(
                {reinterpret_cast<const std::uint8_t*>(response.body.data()), response.body.size()}, url);
        // The texture stays null when the reply is not Ok, so a failed request and a body that
        // cannot be decoded share this exit.
        if (!texture || texture->Empty()) {
            engine::Log::Warning("UtilitiesDemoManager -> Could not download " + url + ": " + response.Describe());
            self->SetSource(i, "download failed");
            return;
        }
        auto sprite = std::make_shared<engine::Sprite>(engine::Sprite::FromTexture(std::move(texture)));
        if (self->images[i]) self->images[i]->sprite = sprite;
        if (ImageCacheManager* cache = ImageCacheManager::Instance()) cache->CacheImage(url, sprite);
        self->SetSource(i, "downloaded and cached");
    });
}

void UtilitiesDemoManager::SetSource(std::size_t i, const std::string& text) {
    // The index is bounded by imagePaths and images only; sourceLabels may be shorter or hold
    // unset references.
    if (i < sourceLabels.size() && sourceLabels[i]) sourceLabels[i]->text = text;
}

}  // namespace Tessarin::Utilities
