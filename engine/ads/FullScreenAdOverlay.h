#pragma once
#include <memory>

#include "engine/ads/AdCanvas.h"
#include "engine/ads/FullScreenAd.h"
#include "engine/media/MpvPlayer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class RawImage;
class RectTransform;
class Text;
}

namespace engine::ads {

// A shown full-screen ad over the game: the creative (a still image or a video) on a dark
// backdrop that takes every tap, a countdown, then a close button once the creative's delay
// has passed. A tap on the creative is a click. It goes away when the player closes it, when
// the creative cannot be played, or when the ad is destroyed.
class FullScreenAdOverlay : public Component {
public:
    // The close button's scene object, for players that look buttons up by name.
    static constexpr const char* CloseButtonName = AdCanvas::CloseButtonName;

    static FullScreenAdOverlay* Present(std::shared_ptr<FullScreenAd> ad);
    // The overlay on screen, if any.
    static FullScreenAdOverlay* Current() { return current.get(); }

    void Close();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void Fail(const AdError& error);
    void Dismiss();
    void PlaceCorner();

    static inline Ref<FullScreenAdOverlay> current;
    std::shared_ptr<FullScreenAd> ad_;
    std::unique_ptr<MpvPlayer> player_;
    TexturePtr frames_;
    Ref<GameObject> closeButton_;
    Ref<RectTransform> corner_;
    Ref<RectTransform> creativeBox_;
    Ref<RawImage> picture_;
    Ref<Text> countdown_;
    double shownFor_ = 0;
    bool opened_ = false;
    bool closable_ = false;
};

}  // namespace engine::ads
