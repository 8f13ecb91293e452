/*
 * Calls Transit on each of its transitions in list order when the scene object starts, skipping
 * empty entries.
 */
#include "kit/DoTween Extra/Demos/Scripts/TweensDemoManager.h"

namespace Tessarin::DoTweenExtra {

ENGINE_COMPONENT(TweensDemoManager);

void TweensDemoManager::Reflect(engine::TypeBuilder<TweensDemoManager>& t) {
    t.Field("transitions", &TweensDemoManager::transitions);
}

void TweensDemoManager::Start() {
    for (const auto& transition : transitions)
        if (transition) transition->Transit();
}

}  // namespace Tessarin::DoTweenExtra
