/*
 * Builds the page that a tapped banner opens and tears it down again. Open assembles the scene
 * objects under one root and stores the caller's callback; the close button leads to Close, which
 * hides the page, then runs that callback.
 */
#include "engine/ads/BannerLanding.h"

#include "engine/ads/AdCanvas.h"
#include "engine/scene/GameObject.h"
#include <utility>

#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace engine::ads {

BannerLanding* BannerLanding::Open(TexturePtr creative, std::function<void()> closed) {
    // One step above the full-screen overlay's order and two above the banner strip's, so the page
    // covers both.
    GameObject* root = AdCanvas::CreateRoot("AdLanding", AdCanvas::SortingOrder + 1);
    auto* landing = root->AddComponent<BannerLanding>();
    landing->closed_ = std::move(closed);
    AdCanvas::Backdrop(root);
    GameObject* picture = GameObject::Create("AdLandingCreative", root);
    AdCanvas::Box(picture, {0, 0.45f}, {1, 0.75f}, {-80, 0});
    auto* image = picture->AddComponent<RawImage>();
    image->texture = std::move(creative);
    image->preserveAspect = true;
    image->raycastTarget = false;
    auto* note = AdCanvas::Label(root, "AdLandingNote", "Thanks for your interest!", 56)->GetComponent<RectTransform>();
    note->anchorMin = {0, 0.3f};
    // The note's anchors end at 40 percent of the height, under the picture's lower edge at 45
    // percent.
    note->anchorMax = {1, 0.4f};
    AdCanvas::CloseButton(AdCanvas::Corner(root), [landing] { landing->Close(); });
    return landing;
}

void BannerLanding::Close() {
    gameObject().SetActive(false);
    Destroy(&gameObject());
    // Taking the callback out first means a second Close cannot report the closing again.
    if (auto closed = std::exchange(closed_, nullptr)) closed();
}

}  // namespace engine::ads
