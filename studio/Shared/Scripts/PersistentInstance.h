#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Tarn::Shared {

// The rule of the studio's long-lived services, applied when the component is created: the
// first one becomes the instance; a later one destroys its own scene object; either way the
// object survives scene loads. The instance is a weak reference, so a destroyed service frees
// the place for the next one.
template <class T>
void RegisterPersistentInstance(engine::Ref<T>& instance, T* self) {
    if (!instance)
        instance = self;
    else if (instance.get() != self)
        engine::Destroy(&self->gameObject());
    engine::DontDestroyOnLoad(&self->gameObject());
}

}  // namespace Tarn::Shared
