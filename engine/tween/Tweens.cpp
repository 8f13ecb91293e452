/*
 * Builds the material tween from a getter and a setter that each hold a shared reference to the
 * material and the property's name.
 */
#include "engine/tween/Tweens.h"

namespace engine {

std::shared_ptr<TweenerCore<float>> Tweens::Float(std::shared_ptr<Material> material, std::string property,
                                                  float endValue, float duration) {
    return To<float>([material, property] { return material->GetFloat(property); },
                     [material, property](const float& v) { material->SetFloat(property, v); }, endValue, duration);
}

}  // namespace engine
