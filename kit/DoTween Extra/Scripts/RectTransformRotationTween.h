#pragma once
#include "engine/ui/RectTransform.h"
#include "kit/DoTween Extra/Scripts/PropertyTween.h"

namespace Tessarin::DoTweenExtra {

// Turns a rect transform's world rotation (Euler angles in degrees) in `rotateMode`; the snap
// to `from` always takes the fast way.
class RectTransformRotationTween : public PropertyTween<engine::RectTransform, engine::Vector3> {
public:
    engine::RotateMode rotateMode = engine::RotateMode::Fast;

    void Loop() override { LoopProperty(); }

    static void Reflect(engine::TypeBuilder<RectTransformRotationTween>& t) {
        t.Inherit<PropertyTween>().Field("rotateMode", &RectTransformRotationTween::rotateMode);
    }

private:
    engine::TweenPtr TweenTo(engine::RectTransform& target, const engine::Vector3& value, float duration,
                             bool snap) override;
};

}  // namespace Tessarin::DoTweenExtra
