#pragma once
#include "engine/scene/GameObject.h"

namespace com::Brackenlow::Snortlock {

// Sits on the engine video player's scene objects, switching them off as soon as they come up.
class ActivateEngineVideoStuff : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace com::Brackenlow::Snortlock
