#pragma once
#include <functional>
#include <memory>

#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

// One running animation of the tween manager. It starts `delay` seconds of scaled game time
// after it was made, reads its start value from its target at that moment, runs `duration`
// per loop and then completes: it sets its end value, calls its completion callback and, when
// auto-kill is on (the default), is removed. A duration of 0 sets the end value at the
// manager's next update. Settings are made right after creation, before that update.
class Tween {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetDelay(float seconds);
    // Unset takes the manager's default ease.
    Tween& SetEase(Ease ease, float overshoot = Easing::DefaultOvershoot, float period = Easing::DefaultPeriod);
    // `loops` passes of `duration`; -1 repeats until killed.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetAutoKill(bool autoKill);
    // The tween dies quietly (no value, no callback) once this object is destroyed.
    Tween& SetTarget(const Object* target);
    Tween& OnComplete(std::function<void()> callback);

    // Stops the tween where it is; with `complete`, first sets its end value and runs the
    // completion callback.
    void Kill(bool complete = false);
    // Plays a tween that is kept after completion (auto-kill off) again from its delay.
    void Restart();

    bool IsActive() const { return !killed_; }
    bool IsComplete() const { return complete_; }
    float Duration() const { return duration_; }
    float Delay() const { return delay_; }
    int Loops() const { return loops_; }
    Ease GetEase() const { return ease_; }

protected:
    explicit Tween(float duration) : duration_(duration) {}

    // Reads the start value from the target.
    virtual void Startup() = 0;
    // Sets start + change * amount on the target.
    virtual void Apply(float amount) = 0;

private:
    friend class TweenManager;

    // One update at scaled time `now`.
    void Advance(double now);
    float FinalAmount() const;
    void Complete();
    bool TargetGone() const { return target_ && !target_->alive.load(std::memory_order_relaxed); }

    float duration_;
    float delay_ = 0;
    Ease ease_ = Ease::Unset;
    float overshoot_ = Easing::DefaultOvershoot;
    float period_ = Easing::DefaultPeriod;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool autoKill_ = true;
    std::shared_ptr<LifeToken> target_;
    std::function<void()> onComplete_;

    double startTime_ = 0;
    bool started_ = false;
    bool complete_ = false;
    bool killed_ = false;
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace engine
