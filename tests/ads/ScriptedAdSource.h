#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include <thread>

#include "engine/ads/AdSource.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageCodec.h"

namespace ads_test {

// Answers each fetch with the next queued answer, or a fill of a still image; with `hold`
// set the answers wait until Release() gives them, as a slow network would, and with
// `threaded` set they come from another thread, as a network library's would.
class ScriptedAdSource : public engine::ads::AdSource {
public:
    static engine::ads::AdOffer Fill() {
        engine::ads::AdOffer offer;
        offer.adId = "ad-1";
        offer.creativeType = "image";
        offer.creativeUrl = "http://ads.test/files/ads/interstitial.png";
        offer.width = 360;
        offer.height = 640;
        offer.closeDelay = 3;
        offer.value = {12000, "USD"};
        offer.responseInfo = "house";
        return offer;
    }

    void Fetch(const engine::ads::AdSlot& slot, std::function<void(Answer)> done) override {
        slots.push_back(slot);
        Answer answer = Fill();
        if (!queued.empty()) {
            answer = queued.front();
            queued.pop_front();
        }
        if (hold)
            pending.push_back([done, answer] { done(answer); });
        else if (threaded)
            std::thread([done, answer] { done(answer); }).join();
        else
            done(answer);
    }
    // A 4x4 opaque PNG for every creative.
    void FetchCreative(const std::string& url, std::function<void(Bytes)> done) override {
        creatives.push_back(url);
        engine::Bitmap image(4, 4);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = i % 4 == 3 ? 255 : 40;
        auto png = engine::ImageCodec::EncodePng(image);
        done(std::string(png.begin(), png.end()));
    }
    void ReportImpression(const engine::ads::AdOffer& offer) override { impressions.push_back(offer.adId); }
    void ReportClick(const engine::ads::AdOffer& offer) override { clicks.push_back(offer.adId); }

    // Gives the oldest held answers (all by default).
    void Release(std::size_t count = SIZE_MAX) {
        count = std::min(count, pending.size());
        std::vector<std::function<void()>> answers(pending.begin(), pending.begin() + count);
        pending.erase(pending.begin(), pending.begin() + count);
        for (auto& a : answers) a();
    }

    // Forgets the held answers: they hold the loads that hold this source.
    void Drop() { pending.clear(); }

    bool hold = false;
    bool threaded = false;
    std::vector<std::string> creatives;
    std::deque<Answer> queued;
    std::vector<engine::ads::AdSlot> slots;
    std::vector<std::string> impressions;
    std::vector<std::string> clicks;

private:
    std::vector<std::function<void()>> pending;
};

}  // namespace ads_test
