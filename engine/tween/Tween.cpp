/*
 * Drives one tween through its life: delay, start, looping passes, completion and removal. The
 * manager calls Advance with the scaled time, which derives the amount afresh from the elapsed
 * time rather than adding up steps. Startup runs once, before the first Apply, and killed_ is
 * final.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

namespace engine {

Tween& Tween::SetDelay(float seconds) {
    delay_ = seconds;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
    ease_ = ease;
    overshoot_ = overshoot;
    period_ = period;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count becomes -1, which never meets the loops_ > 0 test in Advance; 0 becomes
    // 1.
    loops_ = loops < 0 ? -1 : std::max(loops, 1);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    // Holds the life token rather than the object, so TargetGone can still ask after the object is
    // destroyed.
    target_ = target ? target->Life() : nullptr;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete && !complete_ && !TargetGone()) Complete();
    killed_ = true;
}

void Tween::Restart() {
    if (killed_) return;
    // Clearing this makes the next pass read the start value anew.
    started_ = false;
    complete_ = false;
    startTime_ = Time::timeAsDouble();
}

float Tween::FinalAmount() const {
    int loops = std::max(loops_, 1);
    switch (loopType_) {
        case LoopType::Yoyo: return loops % 2 == 0 ? 0.0f : 1.0f;
        case LoopType::Incremental: return static_cast<float>(loops);
        case LoopType::Restart: break;
    }
    return 1.0f;
}

void Tween::Complete() {
    if (!started_) {
        Startup();
        started_ = true;
    }
    Apply(FinalAmount());
    // Set before the callback, so a Kill(true) made inside it does not complete the tween twice.
    complete_ = true;
    // The callback may kill or make tweens; keep it alive while it runs.
    auto callback = onComplete_;
    if (callback) callback();
}

void Tween::Advance(double now) {
    if (killed_ || complete_) return;
    if (TargetGone()) {
        killed_ = true;
        return;
    }
    double elapsed = now - startTime_ - delay_;
    if (elapsed < 0) return;
    if (!started_) {
        Startup();
        started_ = true;
    }
    // Catching a duration of 0 here also keeps it out of the divisions below.
    if (duration_ <= 0 || (loops_ > 0 && elapsed >= static_cast<double>(duration_) * loops_)) {
        Complete();
        if (autoKill_) killed_ = true;
        return;
    }
    // With a duration of 2 and 5 s elapsed, pass is 2 and t is 0.5; Incremental then adds 2 to the
    // eased amount.
    double pass = std::floor(elapsed / duration_);
    float t = static_cast<float>((elapsed - pass * duration_) / duration_);
    bool backwards = loopType_ == LoopType::Yoyo && static_cast<long long>(pass) % 2 == 1;
    Ease ease = ease_ == Ease::Unset ? TweenManager::DefaultEase() : ease_;
    float amount = Easing::Evaluate(ease, backwards ? 1 - t : t, overshoot_, period_);
    if (loopType_ == LoopType::Incremental) amount += static_cast<float>(pass);
    Apply(amount);
}

}  // namespace engine
