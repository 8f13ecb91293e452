#pragma once
#include "engine/tween/TweenerCore.h"

namespace engine {

// How a rotation tween reaches its Euler angles (degrees): Fast takes the shortest way on each
// axis, FastBeyond360 turns the full difference (720 is two turns), the Add modes turn by the
// given angles on top of the start, about the world's axes or about the target's own (turned)
// axes. The two Add modes agree for a turn about one axis and differ once two axes turn.
enum class RotateMode : std::int32_t { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

class RotationTween final : public TweenerCore<Vector3> {
public:
    RotationTween(Getter getter, Setter setter, Vector3 endValue, float duration, RotateMode mode)
        : TweenerCore(std::move(getter), std::move(setter), endValue, duration), mode_(mode) {}

private:
    void Startup() override;
    void Apply(float amount) override;

    RotateMode mode_;
};

template <>
struct EnumNames<RotateMode> {
    static const std::vector<std::pair<const char*, RotateMode>>& Get();
};

}  // namespace engine
