#pragma once
#include "engine/ui/Text.h"
#include "kit/DoTween Extra/Scripts/PropertyTween.h"

namespace Tessarin::DoTweenExtra {

// Animates the alpha of a plain text's colour.
class TextFadeTween : public PropertyTween<engine::Text, float> {
public:
    static void Reflect(engine::TypeBuilder<TextFadeTween>& t) { t.Inherit<PropertyTween>(); }

private:
    engine::TweenPtr TweenTo(engine::Text& target, const float& value, float duration, bool snap) override;
};

}  // namespace Tessarin::DoTweenExtra
