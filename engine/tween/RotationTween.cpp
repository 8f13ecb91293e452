#include "engine/tween/RotationTween.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

struct Matrix3 {
    double m[3][3];
    friend Matrix3 operator*(const Matrix3& a, const Matrix3& b) {
        Matrix3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
        return r;
    }
};

// Euler angles in degrees as a rotation: about z first, then x, then y (each about the fixed
// axes), the order a scene's authored angles are read in.
Matrix3 FromEuler(Vector3 e) {
    double x = e.x / kDegrees, y = e.y / kDegrees, z = e.z / kDegrees;
    Matrix3 rx{{{1, 0, 0}, {0, std::cos(x), -std::sin(x)}, {0, std::sin(x), std::cos(x)}}};
    Matrix3 ry{{{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}}};
    Matrix3 rz{{{std::cos(z), -std::sin(z), 0}, {std::sin(z), std::cos(z), 0}, {0, 0, 1}}};
    return ry * rx * rz;
}

// The angles FromEuler turns back into r; at x = +-90 degrees, where y and z turn about the
// same axis, z is taken as 0.
Vector3 ToEuler(const Matrix3& r) {
    double sx = std::clamp(-r.m[1][2], -1.0, 1.0);
    double x = std::asin(sx), y, z;
    if (std::abs(sx) < 1 - 1e-9) {
        y = std::atan2(r.m[0][2], r.m[2][2]);
        z = std::atan2(r.m[1][0], r.m[1][1]);
    } else {
        y = std::atan2(-r.m[2][0], r.m[0][0]);
        z = 0;
    }
    return {static_cast<float>(x * kDegrees), static_cast<float>(y * kDegrees), static_cast<float>(z * kDegrees)};
}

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
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd: change_ = end_; break;
    }
}

void RotationTween::Apply(float amount) {
    if (mode_ != RotateMode::WorldAxisAdd && mode_ != RotateMode::LocalAxisAdd) {
        TweenerCore::Apply(amount);
        return;
    }
    Vector3 turned = change_ * amount;
    Matrix3 start = FromEuler(start_), by = FromEuler(turned);
    Vector3 angles = ToEuler(mode_ == RotateMode::WorldAxisAdd ? by * start : start * by);
    // Of the equal angles 360 apart, the ones nearest a plain sum keep a one-axis turn going
    // on past 360 as the other modes do.
    Vector3 sum = start_ + turned;
    auto near = [](double angle, double to) {
        return static_cast<float>(angle + 360 * std::round((to - angle) / 360));
    };
    setter_({near(angles.x, sum.x), near(angles.y, sum.y), near(angles.z, sum.z)});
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
