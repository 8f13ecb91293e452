/*
 * Holds an on/off state that a click flips while the toggle is interactable, and shows it through
 * the alpha of a graphic.
 */
#include "engine/ui/Toggle.h"

namespace engine {

ENGINE_COMPONENT(Toggle);

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Inherit<Selectable>()
        .Field("isOn", &Toggle::isOn_)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // State and graphic change before the event, so listeners already see the new state.
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (auto* g = graphic.get()) g->SetAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace engine
