#pragma once
#include "engine/scene/FieldCodec.h"
#include "engine/tween/Tweens.h"
#include "kit/DoTween Extra/Scripts/DoTweenExtra.h"

namespace Tessarin::DoTweenExtra {

// What the tween components share: one property of `target` animated from `from` to `to`.
// A play first snaps the property to `from` (a zero-length tween, applied at the manager's
// next update) and then tweens it to `to`; made in this order, the second starts from `from`.
template <class Target, class Value>
class PropertyTween : public DoTweenExtra {
public:
    engine::Ref<Target> target;
    Value from{};
    Value to{};

    void Tween() override { Animate(duration, delay); }

    static void Reflect(engine::TypeBuilder<PropertyTween>& t) {
        t.template Inherit<DoTweenExtra>()
            .Field("target", &PropertyTween::target)
            .Field("from", &PropertyTween::from)
            .Field("to", &PropertyTween::to);
    }

protected:
    // Starts a tween of the property to `value`; `snap` marks the zero-length tween to `from`.
    virtual engine::TweenPtr TweenTo(Target& target, const Value& value, float duration, bool snap) = 0;

    void OnEnable() override {
        if (silentOnEnable) Animate(0, 0);
    }

    void Animate(float d, float t) {
        Target* object = target.get();
        if (!object) return;
        TweenTo(*object, from, 0, true);
        TweenTo(*object, to, d, false)->SetDelay(t).SetEase(easing);
    }

    // The endless form, for the components that loop.
    void LoopProperty() {
        Target* object = target.get();
        if (loopTween || !object) return;
        TweenTo(*object, from, 0, true);
        loopTween = TweenTo(*object, to, duration, false);
        loopTween->SetDelay(delay).SetEase(easing).SetLoops(-1, loopType);
    }
};

}  // namespace Tessarin::DoTweenExtra
