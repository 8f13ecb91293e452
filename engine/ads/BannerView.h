#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/AdSize.h"
#include "engine/ads/LoadedAd.h"
#include "engine/core/StaticEvent.h"
#include "engine/render/Geometry.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
class RawImage;
}  // namespace engine

namespace engine::ads {

class BannerLanding;

// A banner strip at an anchor of the safe area, drawn above the game. Each load puts a new
// ad in it; an ad's impression counts when it is first drawn. Visible from its creation until
// hidden. A tap is a click and opens the ad's landing page over the game (its full-screen
// content) until the player closes it. Make it with std::make_shared.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    StaticEvent<> OnBannerAdLoaded;
    StaticEvent<AdError> OnBannerAdLoadFailed;
    StaticEvent<> OnAdClicked;
    StaticEvent<> OnAdFullScreenContentClosed;
    StaticEvent<> OnAdFullScreenContentOpened;
    StaticEvent<> OnAdImpressionRecorded;
    StaticEvent<AdValue> OnAdPaid;

    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // Takes the banner off the screen for good; no event follows.
    void Destroy();

    bool IsVisible() const { return visible_; }
    bool IsLoaded() const { return ad_.has_value(); }
    AdSize Size() const { return size_; }
    // Printable: which network filled the last load, and with what.
    std::string GetResponseInfo() const;
    // Where it is drawn, in screen pixels (y down).
    Rect PixelRect() const;

    // The surface calls these each frame and when the banner is tapped.
    void Tick();
    void ReportClicked();

private:
    void Raise(std::function<void(BannerView&)> event);
    void MakeSurface();

    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    std::optional<LoadedAd> ad_;
    Ref<GameObject> surface_;
    Ref<RawImage> picture_;
    Ref<BannerLanding> landing_;
    bool visible_ = true;
    bool impressed_ = false;
    bool destroyed_ = false;
    int loads_ = 0;  // a load answered after a later one began is dropped
};

}  // namespace engine::ads
