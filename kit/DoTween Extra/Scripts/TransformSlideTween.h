/*
 * Declares the local-position kind of PropertyTween, using a three-component value where the
 * anchored slide uses two.
 */
#pragma once
#include "engine/ui/Transform.h"
#include "kit/DoTween Extra/Scripts/PropertyTween.h"

namespace Tessarin::DoTweenExtra {

// Slides a transform's local position.
class TransformSlideTween : public PropertyTween<engine::Transform, engine::Vector3> {
public:
    // Looping is left entirely to LoopProperty; only TweenTo is specific to this class.
    void Loop() override { LoopProperty(); }

    static void Reflect(engine::TypeBuilder<TransformSlideTween>& t) { t.Inherit<PropertyTween>(); }

private:
    engine::TweenPtr TweenTo(engine::Transform& target, const engine::Vector3& value, float duration, bool snap) override;
};

}  // namespace Tessarin::DoTweenExtra
