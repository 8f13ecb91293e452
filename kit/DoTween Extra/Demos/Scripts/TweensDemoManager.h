#pragma once
#include <vector>

#include "kit/DoTween Extra/Scripts/Transition.h"

namespace Tessarin::DoTweenExtra {

// Demo: starts its transitions on the first frame, so a scene shows its tweens by itself.
class TweensDemoManager : public engine::Component {
public:
    std::vector<engine::Ref<Transition>> transitions;

    static void Reflect(engine::TypeBuilder<TweensDemoManager>& t);

protected:
    void Start() override;
};

}  // namespace Tessarin::DoTweenExtra
