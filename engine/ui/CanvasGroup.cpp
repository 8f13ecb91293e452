/*
 * Registers the group's fields for authoring; the canvas walk reads them and combines them down
 * the subtree.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/FieldCodec.h"

namespace engine {

ENGINE_COMPONENT(CanvasGroup);

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace engine
