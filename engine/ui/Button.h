#pragma once
#include "engine/scene/AuthoredEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Runs onClick when a press and its release land on it while it is interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    AuthoredEvent<> onClick;

    void OnPointerClick(PointerEventData& data) override;

    static void Reflect(TypeBuilder<Button>& t);
};

}  // namespace engine
