#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace engine {

// The rule of long-lived services (the studio's and the kits'), applied when the component is
// created: the first one becomes the instance; a later one destroys its own scene object; either
// way the object survives scene loads. The instance is a weak reference, so a destroyed service frees
// the place for the next one.
template <class T>
void RegisterPersistentInstance(Ref<T>& instance, T* self) {
    if (!instance)
        instance = self;
    else if (instance.get() != self)
        Destroy(&self->gameObject());
    DontDestroyOnLoad(&self->gameObject());
}

}  // namespace engine
