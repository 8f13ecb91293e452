/*
 * Ticks the banner each frame while it lives; once the weak pointer has expired, hides and
 * destroys its own object.
 */
#include "engine/ads/BannerSurface.h"

#include "engine/ads/BannerView.h"
#include "engine/scene/GameObject.h"

namespace engine::ads {

void BannerSurface::Update() {
    if (auto banner = view.lock()) return banner->Tick();
    gameObject().SetActive(false);
    Destroy(&gameObject());
}

}  // namespace engine::ads
