#pragma once
#include <memory>
#include <string>

#include "engine/ads/BannerView.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/Ad Management/Scripts/AdManagerSupport.h"

namespace Tessarin::AdManagement {

// Places one adaptive banner, as wide as the safe area, at an authored anchor and keeps it loaded.
class AdMobBannerManager : public engine::Component {
public:
    std::string unitIdAndroid;
    std::string unitIdIOS;
    // When false, no request is made and ShowBanner refuses, but a banner already on screen is not
    // hidden; HideBanner does that whatever this flag says.
    bool active = true;
    engine::ads::AdPosition bannerPosition = engine::ads::AdPosition::Top;
    // Null until the first request, then replaced by each later one, so a copy of the pointer kept
    // elsewhere can refer to a destroyed view.
    std::shared_ptr<engine::ads::BannerView> banner;
    static constexpr const char* unitIdAndroidTest = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* unitIdIOSTest = "ca-app-pub-3940256099942544/2934735716";

    // Gives null until an instance has been registered in Awake, so callers should test the
    // result.
    static AdMobBannerManager* Instance() { return instance.get(); }

    bool IsBannerReady();
    bool ShowBanner();
    void HideBanner();
    void Activate(bool active);
    // Moves the banner to another anchor (a new view there, as a request makes).
    void SetBannerPosition(int position);

    static void Reflect(engine::TypeBuilder<AdMobBannerManager>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void RequestAdMobBanner();
    // After a failed load: a new banner view once the back-off allows.
    engine::Routine RequestingAgain();
    void RegisterEvents();
    void UnregisterEvents();
    void Banner_OnBannerAdLoaded();
    void Banner_OnBannerAdLoadFailed(engine::ads::AdError error);
    void Banner_OnAdClicked();
    void Banner_OnAdFullScreenContentClosed();
    void Banner_OnAdFullScreenContentOpened();
    void Banner_OnAdImpressionRecorded();
    void Banner_OnAdPaid(engine::ads::AdValue value);

    static inline engine::Ref<AdMobBannerManager> instance;
    bool ready = false;
    AdManagerSupport::LoadBackoff loadBackoff;
};

}  // namespace Tessarin::AdManagement

// An explicit specialization must be declared before its first use, so it belongs in the header
// next to the field that needs it.
template <>
struct engine::EnumNames<engine::ads::AdPosition> {
    using P = engine::ads::AdPosition;
    static std::vector<std::pair<const char*, P>> Get() {
        return {{"Top", P::Top},           {"Bottom", P::Bottom},           {"TopLeft", P::TopLeft},
                {"TopRight", P::TopRight}, {"BottomLeft", P::BottomLeft}, {"BottomRight", P::BottomRight},
                {"Center", P::Center}};
    }
};
