#pragma once
#include <memory>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

// Runs every tween once per frame, right after the components' Update and before the frame
// routines, on the runtime's scaled clock. Tweens update in creation order, so of two tweens
// of one property made in one frame the later one writes last. Bound to the current runtime:
// a new runtime starts with no tweens.
class TweenManager {
public:
    // Takes a new tween; its delay counts from the start of the current frame.
    static void Add(const TweenPtr& tween);
    static void Update();
    static int ActiveCount();

    // The ease that Ease::Unset stands for.
    static Ease DefaultEase() { return defaultEase_; }
    static void SetDefaultEase(Ease ease) { defaultEase_ = ease; }

private:
    static void Bind();

    static inline Ease defaultEase_ = Ease::OutQuad;
};

}  // namespace engine
