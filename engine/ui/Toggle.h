#pragma once
#include "engine/scene/AuthoredEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

// An on/off switch: a click flips it; `graphic` (the check mark) shows only while on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;
    AuthoredEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& data) override;

    static void Reflect(TypeBuilder<Toggle>& t);

protected:
    void OnEnable() override { ShowGraphic(); }

private:
    void ShowGraphic();

    bool isOn_ = true;
};

}  // namespace engine
