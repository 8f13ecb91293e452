#pragma once
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::Transitions {

// Demo: shows one random panel, then wipes to another random one in opaque black, taking the
// transition textures in turn.
class TransitionsDemoManager : public engine::Component {
public:
    float duration = 1;
    std::vector<engine::Ref<engine::GameObject>> panels;
    std::vector<engine::TexturePtr> transitionTextures;
    int currentIn = -1;
    int currentTex = -1;

    // Wipes from the current panel to another one (it needs at least two).
    void RandomTransition();

    static void Reflect(engine::TypeBuilder<TransitionsDemoManager>& t);

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace Tessarin::Transitions
