/*
 * Switches its own game object off when it awakes, and does nothing after that.
 */
#include "Assets/_Content/__Scripts/ActivateEngineVideoStuff.h"

#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(ActivateEngineVideoStuff);

void ActivateEngineVideoStuff::Awake() { gameObject().SetActive(false); }

}  // namespace com::Brackenlow::Snortlock
