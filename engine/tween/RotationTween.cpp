#include "engine/tween/RotationTween.h"

#include <cmath>

namespace engine {
namespace {
// The same turn within (-180, 180].
float Shortest(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}
}  // namespace

void RotationTween::Startup() {
    start_ = getter_();
    switch (mode_) {
        case RotateMode::Fast: {
            Vector3 d = end_ - start_;
            change_ = {Shortest(d.x), Shortest(d.y), Shortest(d.z)};
            break;
        }
        case RotateMode::FastBeyond360: change_ = end_ - start_; break;
        // UI rotations turn about one axis at a time, where world and local additions agree.
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd: change_ = end_; break;
    }
}

const std::vector<std::pair<const char*, RotateMode>>& EnumNames<RotateMode>::Get() {
    static const std::vector<std::pair<const char*, RotateMode>> names = {
        {"Fast", RotateMode::Fast},
        {"FastBeyond360", RotateMode::FastBeyond360},
        {"WorldAxisAdd", RotateMode::WorldAxisAdd},
        {"LocalAxisAdd", RotateMode::LocalAxisAdd}};
    return names;
}

}  // namespace engine
