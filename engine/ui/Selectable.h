#pragma once
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Tints of a selectable's target graphic per state (multiplied with its own colour).
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;

    static void Reflect(RecordBuilder<ColorBlock>& r) {
        r.Field("normalColor", &ColorBlock::normalColor)
            .Field("highlightedColor", &ColorBlock::highlightedColor)
            .Field("pressedColor", &ColorBlock::pressedColor)
            .Field("selectedColor", &ColorBlock::selectedColor)
            .Field("disabledColor", &ColorBlock::disabledColor)
            .Field("colorMultiplier", &ColorBlock::colorMultiplier);
    }
};

// Base of the widgets a player operates: interactable flag (also switched off by canvas
// groups above), a target graphic tinted by state, pressed and selected tracking.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerHoverHandler,
                   public ISelectHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the graphic on the same object
    ColorBlock colors;

    // The flag, and no canvas group above says otherwise.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData&) override { hovered_ = true; }
    void OnPointerExit(PointerEventData&) override { hovered_ = false; }
    void OnSelect() override { selected_ = true; }
    void OnDeselect() override { selected_ = false; }

    static void Reflect(TypeBuilder<Selectable>& t);

protected:
    void Awake() override;
    void OnDisable() override;
    // The state tint is applied late in the frame, after everything that could change it.
    void LateUpdate() override;

private:
    bool pressed_ = false;
    bool hovered_ = false;
    bool selected_ = false;
};

}  // namespace engine
