#pragma once
#include <functional>

#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine::ads {

// The page a tapped house banner opens over the game: its creative large, a word from the
// advertiser, and a close button at once. Closing it is what the banner reports as its
// full-screen content closing.
class BannerLanding : public Component {
public:
    static BannerLanding* Open(TexturePtr creative, std::function<void()> closed);
    void Close();

private:
    std::function<void()> closed_;
};

}  // namespace engine::ads
