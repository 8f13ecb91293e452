#pragma once
#include "engine/scene/GameObject.h"

namespace com::Brackenlow::Snortlock {

// Sits on the clip player's scene objects, which stay on.
class ActivateClipPlayerStuff : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace com::Brackenlow::Snortlock
