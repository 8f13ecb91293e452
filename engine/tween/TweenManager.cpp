#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

struct State {
    std::vector<TweenPtr> tweens;
    // Alive as long as the hook it sits in, so a runtime's end is noticed.
    std::weak_ptr<int> binding;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

void TweenManager::Bind() {
    State& s = Current();
    if (!s.binding.expired()) return;
    s.tweens.clear();
    auto binding = std::make_shared<int>(0);
    s.binding = binding;
    Runtime::Current().AddFrameHook(FramePhase::AfterUpdate, [binding] { TweenManager::Update(); });
}

void TweenManager::Add(const TweenPtr& tween) {
    if (!tween) return;
    if (!Runtime::HasCurrent()) {
        Log::Warning("TweenManager -> No runtime to run a tween on; it is dropped.");
        return;
    }
    Bind();
    tween->startTime_ = Time::timeAsDouble();
    Current().tweens.push_back(tween);
}

void TweenManager::Update() {
    State& s = Current();
    double now = Time::timeAsDouble();
    // Tweens made by callbacks during this pass join it (index loop over a growing list).
    for (std::size_t i = 0; i < s.tweens.size(); ++i) {
        // The object outlives a reallocation of the list; only the erase below drops it.
        s.tweens[i].get()->Advance(now);
    }
    std::erase_if(s.tweens, [](const TweenPtr& t) { return t->killed_; });
}

int TweenManager::ActiveCount() {
    if (Current().binding.expired()) return 0;
    const auto& tweens = Current().tweens;
    return static_cast<int>(std::count_if(tweens.begin(), tweens.end(), [](const TweenPtr& t) { return !t->killed_; }));
}

}  // namespace engine
