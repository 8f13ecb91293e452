/*
 * Declares the size-delta kind of PropertyTween: the template arguments fix the target and value
 * types, and TweenTo supplies the matching tween.
 */
#pragma once
#include "engine/ui/RectTransform.h"
#include "kit/DoTween Extra/Scripts/PropertyTween.h"

namespace Tessarin::DoTweenExtra {

// Animates a rect transform's size delta.
class RectTransformSizeDeltaTween : public PropertyTween<engine::RectTransform, engine::Vector2> {
public:

    // Adds no field to those inherited from PropertyTween.
    static void Reflect(engine::TypeBuilder<RectTransformSizeDeltaTween>& t) { t.Inherit<PropertyTween>(); }

private:
    engine::TweenPtr TweenTo(engine::RectTransform& target, const engine::Vector2& value, float duration, bool snap) override;
};

}  // namespace Tessarin::DoTweenExtra
