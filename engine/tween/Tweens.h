#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/render/Material.h"
#include "engine/tween/RotationTween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenerCore.h"

namespace engine {

// Makes tweens and hands them to the TweenManager; each returns the running tween, to be set
// up further (delay, ease, loops, target, callback) in the same frame.
class Tweens {
public:
    // Any value (float, Vector2, Vector3, Color) through a getter and a setter.
    template <class T>
    static std::shared_ptr<TweenerCore<T>> To(std::type_identity_t<std::function<T()>> getter,
                                              std::type_identity_t<std::function<void(const T&)>> setter, T endValue,
                                              float duration) {
        return Started(std::make_shared<TweenerCore<T>>(std::move(getter), std::move(setter), endValue, duration));
    }

    static std::shared_ptr<RotationTween> Rotate(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                                                 Vector3 endValue, float duration, RotateMode mode = RotateMode::Fast) {
        return Started(std::make_shared<RotationTween>(std::move(getter), std::move(setter), endValue, duration, mode));
    }

    // A float property of a material; the tween keeps the material alive while it runs.
    static std::shared_ptr<TweenerCore<float>> Float(std::shared_ptr<Material> material, std::string property,
                                                     float endValue, float duration);

private:
    template <class T>
    static std::shared_ptr<T> Started(std::shared_ptr<T> tween) {
        TweenManager::Add(tween);
        return tween;
    }
};

}  // namespace engine
