/*
 * Runs the authored onClick event when a pointer click is routed here, unless not interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

ENGINE_COMPONENT(Button);

void Button::Reflect(TypeBuilder<Button>& t) { t.Inherit<Selectable>().Field("onClick", &Button::onClick); }

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
