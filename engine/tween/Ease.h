#pragma once
#include <cstdint>

#include "engine/scene/FieldCodec.h"

namespace engine {

// Curves from a tween's start (0) to its end (1). Unset stands for the manager's default.
enum class Ease : std::int32_t {
    Unset,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
};

// How a looping tween repeats: from the start again, back and forth, or onwards by one change.
enum class LoopType : std::int32_t { Restart, Yoyo, Incremental };

namespace Easing {
constexpr float DefaultOvershoot = 1.70158f;
constexpr float DefaultPeriod = 0.0f;

// The eased fraction at t in [0, 1]. `overshoot` is the pull of Back, the amplitude of Elastic
// and the number of flashes of the Flash family; `period` is Elastic's period (0 = its usual
// 0.3, or 0.45 in and out) and, in [-1, 1], how the Flash family's swings shrink (> 0) or grow.
float Evaluate(Ease ease, float t, float overshoot = DefaultOvershoot, float period = DefaultPeriod);
}  // namespace Easing

template <>
struct EnumNames<Ease> {
    static const std::vector<std::pair<const char*, Ease>>& Get();
};
template <>
struct EnumNames<LoopType> {
    static const std::vector<std::pair<const char*, LoopType>>& Get();
};

}  // namespace engine
