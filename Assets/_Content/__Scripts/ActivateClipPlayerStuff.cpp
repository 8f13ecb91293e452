/*
 * Switches its own game object on when it awakes, and does nothing after that.
 */
#include "Assets/_Content/__Scripts/ActivateClipPlayerStuff.h"

#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(ActivateClipPlayerStuff);

void ActivateClipPlayerStuff::Awake() { gameObject().SetActive(true); }

}  // namespace com::Brackenlow::Snortlock
