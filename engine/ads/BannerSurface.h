#pragma once
#include <memory>

#include "engine/scene/Component.h"

namespace engine::ads {

class BannerView;

// The scene side of a banner view: drives it every frame, and goes when the view does.
class BannerSurface : public Component {
public:
    std::weak_ptr<BannerView> view;

protected:
    void Update() override;
};

}  // namespace engine::ads
