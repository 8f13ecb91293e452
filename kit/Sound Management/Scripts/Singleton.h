#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::SoundManagment {

// The sound kit's single-instance component base: the first instance registers itself, later
// ones destroy their scene object; Instance() finds or makes one when none is registered.
template <class T>
class Singleton : public engine::Component {
public:
    // The registered instance; else any live one in the loaded scenes; else a new scene object
    // named after T with a T on it.
    static T* Instance() {
        if (mInstance) return mInstance.get();
        if (auto* found = engine::Runtime::Current().FindObjectOfType<T>()) {
            mInstance = found;
            return found;
        }
        const auto* type = engine::TypeRegistry::Get().Find(typeid(T));
        auto* object = engine::GameObject::Create(type ? type->name : "Singleton");
        T* made = object->AddComponent<T>();
        if (!mInstance) mInstance = made;
        return mInstance.get();
    }

    // When set, the instance leaves its parent and survives scene changes.
    bool doNotDestroy = false;

    static void Reflect(engine::TypeBuilder<T>& t) { t.Field("doNotDestroy", &Singleton::doNotDestroy); }

protected:
    // The creation step.
    void Awake() override {
        if (mInstance && mInstance.get() != this) {
            engine::Destroy(&gameObject());
            return;
        }
        mInstance = static_cast<T*>(this);
        if (doNotDestroy) {
            gameObject().SetParent(nullptr);
            engine::DontDestroyOnLoad(&gameObject());
        }
    }

    static inline engine::Ref<T> mInstance;
};

}  // namespace Tessarin::SoundManagment
