/*
 * Computes easing curves: Evaluate maps a tween's progress to the fraction of its change to apply.
 * Many families are written only in their accelerating form, and their out and in-out forms are
 * mirrored from it. Results can leave the range 0 to 1, as Back and Elastic swing past the ends,
 * so callers must not rely on a clamped fraction. The curves keep no state, and the tables at the
 * end pair each enumerator with its text name.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float HalfPi = Pi / 2;

// Four parabolas that meet at height 1. As n equals d * d, the first reaches 1 at t = 1 / d; the
// next is centred on 1.5 / d with its floor at 0.75, and half a step to either side adds 0.25.
// Changing one constant alone breaks the joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    float u;
    if (t < 2 / d) {
        u = t - 1.5f / d;
        return n * u * u + 0.75f;
    }
    if (t < 2.5f / d) {
        u = t - 2.25f / d;
        return n * u * u + 0.9375f;
    }
    u = t - 2.625f / d;
    return n * u * u + 0.984375f;
}

// Elastic in with amplitude a (at least 1) and period p.
float InElastic(float t, float a, float p) {
    // The ends are returned exactly, since at t = 0 the formula would still leave a small
    // remainder from 2^-10.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    // asin(1 / a) is defined only for a of at least 1, so smaller amplitudes are raised.
    a = std::max(a, 1.0f);
    // This phase shift makes the curve end on 1: at t = 1 the sine is -1 / a, which the factor -a
    // turns into 1. With a = 1 it is a quarter period.
    float s = p / (2 * Pi) * std::asin(1 / a);
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * Pi) / p));
}

// The Flash family: the value swings between start and end `flashes` times and always lands on
// the end. Anchors alternate 1 (the end) and a fall-back point; with period 0 every swing falls
// back to the start, a positive period shrinks the later swings, a negative one the earlier.
float FlashCurve(float t, float overshoot, float period) {
    int flashes = std::max(1, static_cast<int>(std::lround(overshoot)));
    // Three flashes give five segments, up, down, up, down, up. The odd count is what makes the
    // last anchor the end value.
    int segments = 2 * flashes - 1;
    float position = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(segments);
    // At t = 1 position equals segments; staying in the last segment gives local = 1 and so its
    // closing anchor.
    int segment = std::min(static_cast<int>(position), segments - 1);
    float local = position - static_cast<float>(segment);
    float keep = 1 - std::min(std::abs(period), 1.0f);
    auto fallBack = [&](int swing) {  // swing in 1..flashes-1: how far it drops below the end
        if (period == 0) return 0.0f;
        // With 3 flashes, a period of 0.5 puts the two fall-back points at 0.5 and 0.75; a period
        // of -0.5 puts them at 0.75 and 0.5.
        int power = period > 0 ? swing : flashes - swing;
        return 1 - std::pow(keep, static_cast<float>(power));
    };
    auto anchor = [&](int i) { return i == 0 ? 0.0f : (i % 2 == 1 ? 1.0f : fallBack(i / 2)); };
    float from = anchor(segment), to = anchor(segment + 1);
    return from + (to - from) * local;
}

// Runs the curve at double speed to the midpoint, then its mirror image. For Power2 at t = 0.75,
// in(0.5) is 0.25, so the result is 1 - 0.125 = 0.875.
float InOut(float t, float (*in)(float)) { return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; }
float Power2(float t) { return t * t; }
float Power3(float t) { return t * t * t; }
float Power4(float t) { return t * t * t * t; }
float Power5(float t) { return t * t * t * t * t; }
// The power alone would give about 0.001 at t = 0, and the tween would start with a small jump.
float InExpo(float t) { return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1)); }
// The max keeps a t slightly above 1 from giving the root of a negative number, which is NaN.
float InCirc(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
float InSine(float t) { return 1 - std::cos(t * HalfPi); }
float InBounce(float t) { return 1 - OutBounce(1 - t); }

}  // namespace

float Easing::Evaluate(Ease ease, float t, float overshoot, float period) {
    auto out = [t](float (*in)(float)) { return 1 - in(1 - t); };
    switch (ease) {
        // Tween::Advance replaces Unset with the manager's default first, so Unset gets here from
        // a tween only if that default is itself Unset.
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return InSine(t);
        case Ease::OutSine: return std::sin(t * HalfPi);
        case Ease::InOutSine: return -(std::cos(Pi * t) - 1) / 2;
        case Ease::InQuad: return Power2(t);
        case Ease::OutQuad: return out(Power2);
        case Ease::InOutQuad: return InOut(t, Power2);
        case Ease::InCubic: return Power3(t);
        case Ease::OutCubic: return out(Power3);
        case Ease::InOutCubic: return InOut(t, Power3);
        case Ease::InQuart: return Power4(t);
        case Ease::OutQuart: return out(Power4);
        case Ease::InOutQuart: return InOut(t, Power4);
        case Ease::InQuint: return Power5(t);
        case Ease::OutQuint: return out(Power5);
        case Ease::InOutQuint: return InOut(t, Power5);
        case Ease::InExpo: return InExpo(t);
        case Ease::OutExpo: return t >= 1 ? 1.0f : out(InExpo);
        case Ease::InOutExpo: return t <= 0 || t >= 1 ? (t <= 0 ? 0.0f : 1.0f) : InOut(t, InExpo);
        case Ease::InCirc: return InCirc(t);
        case Ease::OutCirc: return out(InCirc);
        case Ease::InOutCirc: return InOut(t, InCirc);
        case Ease::InElastic: return InElastic(t, overshoot, period > 0 ? period : 0.3f);
        case Ease::OutElastic: return 1 - InElastic(1 - t, overshoot, period > 0 ? period : 0.3f);
        case Ease::InOutElastic: {
            float p = period > 0 ? period : 0.45f;
            return t < 0.5f ? InElastic(2 * t, overshoot, p) / 2 : 1 - InElastic(2 - 2 * t, overshoot, p) / 2;
        }
        // Dips below the start first: with the default overshoot, t = 0.5 gives about -0.088.
        case Ease::InBack: return t * t * ((overshoot + 1) * t - overshoot);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((overshoot + 1) * u + overshoot) + 1;
        }
        case Ease::InOutBack: {
            // The two halves meet at 0.5 for any s, so this factor changes only how far the curve
            // overshoots.
            float s = overshoot * 1.525f;
            float u = 2 * t;
            if (u < 1) return u * u * ((s + 1) * u - s) / 2;
            u -= 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOut(t, InBounce);
        case Ease::Flash: return FlashCurve(t, overshoot, period);
        // These variants bend the time, not the height, so the swings become uneven but the curve
        // still ends on 1.
        case Ease::InFlash: return FlashCurve(Power2(t), overshoot, period);
        case Ease::OutFlash: return FlashCurve(out(Power2), overshoot, period);
        case Ease::InOutFlash: return FlashCurve(InOut(t, Power2), overshoot, period);
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it eases
    // linearly.
    return t;
}

// Built on the first call and kept, so the returned reference stays valid. A new enumerator needs
// a row here as well as a case in Evaluate.
const std::vector<std::pair<const char*, Ease>>& EnumNames<Ease>::Get() {
    static const std::vector<std::pair<const char*, Ease>> names = {
        {"Unset", Ease::Unset}, {"Linear", Ease::Linear},
        {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine},
        {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
        {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic},
        {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart},
        {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint}, {"InOutQuint", Ease::InOutQuint},
        {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
        {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc},
        {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
        {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
        {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce},
        {"Flash", Ease::Flash}, {"InFlash", Ease::InFlash}, {"OutFlash", Ease::OutFlash}, {"InOutFlash", Ease::InOutFlash},
    };
    return names;
}

const std::vector<std::pair<const char*, LoopType>>& EnumNames<LoopType>::Get() {
    static const std::vector<std::pair<const char*, LoopType>> names = {
        {"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}};
    return names;
}

}  // namespace engine
