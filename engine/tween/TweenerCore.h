/*
 * Supplies the value side of a tween for any type with subtraction, addition and scaling by a
 * float. Startup reads the start through the getter and fixes the change; Apply writes start plus
 * a share of that change through the setter. Amounts outside 0 to 1 extrapolate, which
 * overshooting eases and incremental loops rely on.
 */
#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

namespace tween_detail {
template <class T>
T Difference(const T& from, const T& to) {
    return to - from;
}
// Color is worked out channel by channel; overload resolution prefers this plain function to the
// template.
inline Color Difference(const Color& from, const Color& to) {
    return {to.r - from.r, to.g - from.g, to.b - from.b, to.a - from.a};
}
template <class T>
T Offset(const T& start, const T& change, float amount) {
    return start + change * amount;
}
inline Color Offset(const Color& start, const Color& change, float amount) {
    return {start.r + change.r * amount, start.g + change.g * amount, start.b + change.b * amount,
            start.a + change.a * amount};
}
}  // namespace tween_detail

// A tween of a value of type T read through a getter and written through a setter.
template <class T>
class TweenerCore : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    TweenerCore(Getter getter, Setter setter, T endValue, float duration)
        : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(endValue) {}

protected:
    void Startup() override {
        start_ = getter_();
        change_ = tween_detail::Difference(start_, end_);
    }
    void Apply(float amount) override { setter_(tween_detail::Offset(start_, change_, amount)); }

    Getter getter_;
    Setter setter_;
    T end_;
    // Both hold only default values until Startup has run.
    T start_{};
    T change_{};
};

}  // namespace engine
