#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::DoTweenExtra {
class DoTweenExtra;
}

namespace com::Brackenlow::Snortlock {

// Runs the endless loop of the listed tween components whenever its object becomes active
// (the tweens stop their loops themselves when disabled): spinners shown and hidden by code.
class LoopTweens : public engine::Component {
public:
    std::vector<engine::Ref<Tessarin::DoTweenExtra::DoTweenExtra>> tweens;

    static void Reflect(engine::TypeBuilder<LoopTweens>& t);

protected:
    void OnEnable() override;
};

}  // namespace com::Brackenlow::Snortlock
