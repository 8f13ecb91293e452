/*
 * Declares the anchored-position kind of PropertyTween, where TweenTo supplies the one step that
 * depends on the animated property.
 */
#pragma once
#include "engine/ui/RectTransform.h"
#include "kit/DoTween Extra/Scripts/PropertyTween.h"

namespace Tessarin::DoTweenExtra {

// Slides a rect transform's anchored position.
class RectTransformSlideTween : public PropertyTween<engine::RectTransform, engine::Vector2> {
public:
    // Looping is handed to LoopProperty, with nothing specific to sliding added.
    void Loop() override { LoopProperty(); }

    static void Reflect(engine::TypeBuilder<RectTransformSlideTween>& t) { t.Inherit<PropertyTween>(); }

private:
    engine::TweenPtr TweenTo(engine::RectTransform& target, const engine::Vector2& value, float duration, bool snap) override;
};

}  // namespace Tessarin::DoTweenExtra
