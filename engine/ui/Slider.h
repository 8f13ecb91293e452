#pragma once
#include "engine/scene/AuthoredEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A value between minValue and maxValue set by pressing or dragging along it. The fill
// rectangle's anchors span up to the value and the handle's anchors sit at it.
class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    AuthoredEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped (and rounded with wholeNumbers); fires onValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    bool UseDragThreshold() const override { return false; }

    static void Reflect(TypeBuilder<Slider>& t);

protected:
    void OnEnable() override { UpdateVisuals(); }
    void LateUpdate() override;

private:
    float Clamp(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vector2 position);
    bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    bool Vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }

    float value_ = 0;
};

template <>
struct EnumNames<Slider::Direction> {
    static std::vector<std::pair<const char*, Slider::Direction>> Get() {
        return {{"LeftToRight", Slider::Direction::LeftToRight},
                {"RightToLeft", Slider::Direction::RightToLeft},
                {"BottomToTop", Slider::Direction::BottomToTop},
                {"TopToBottom", Slider::Direction::TopToBottom}};
    }
};

}  // namespace engine
