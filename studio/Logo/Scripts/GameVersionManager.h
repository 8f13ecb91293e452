#pragma once
#include "engine/scene/Component.h"

namespace com::Brackenlow::Logo {

// Writes the version label "Ver. <version> B<build>" of the running build, once.
class GameVersionManager : public engine::Component {
protected:
    // The label lives on the same object; one is added when the scene has none.
    void Awake() override;
    void Start() override;
};

}  // namespace com::Brackenlow::Logo
