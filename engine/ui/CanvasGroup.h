#pragma once
#include "engine/scene/TypeRegistry.h"

namespace engine {

// Fades a whole subtree and switches its input: alpha multiplies every graphic below it;
// interactable false disables its selectables; blocksRaycasts false lets taps pass through.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void Reflect(TypeBuilder<CanvasGroup>& t);
};

}  // namespace engine
