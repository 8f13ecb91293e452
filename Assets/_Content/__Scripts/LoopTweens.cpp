/*
 * Starts the loop of each listed tween on every enabling, so the loops resume after the object was
 * hidden; empty references are skipped.
 */
#include "Assets/_Content/__Scripts/LoopTweens.h"

#include "engine/scene/FieldCodec.h"
#include "kit/DoTween Extra/Scripts/DoTweenExtra.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(LoopTweens);

void LoopTweens::Reflect(engine::TypeBuilder<LoopTweens>& t) { t.Field("tweens", &LoopTweens::tweens); }

void LoopTweens::OnEnable() {
    for (auto& tween : tweens)
        if (tween) tween->Loop();
}

}  // namespace com::Brackenlow::Snortlock
