#pragma once
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace com::Brackenlow::Snortlock {

// The name a singleton's log lines give its type: the registered scene type name, or the
// class name without its namespace.
std::string SingletonTypeName(const std::type_info& type);

// The single instance of component class T (T derives from it), found in the scene on first
// use. Base is the component class it stands on. Each T has its own statics.
template <class T, class Base>
class SingletonBase : public Base {
public:
    static inline engine::Ref<T> instance;
    static inline bool doNotDestroy = false;
    static inline bool selfInstantiate = false;
    static inline bool verbose = false;
    // Recursive, as a component created here may ask for Instance while it wakes.
    static inline std::recursive_mutex _lock;
    static inline bool applicationIsQuitting = false;

    // The instance, looked up among the active components of T when none is held (the first
    // in creation order wins); none when there is none.
    static T* Instance() {
        if (applicationIsQuitting) {
            if (verbose)
                engine::Log::Warning("[Singleton] Instance '" + SingletonName() +
                                     "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard lock(_lock);
        if (!instance) Find();
        return instance.get();
    }

    static bool IsInstantiated() { return static_cast<bool>(instance); }

    // Runs whenever a component of T is destroyed. A derived OnDestroy must call it.
    void OnDestroy() override {
        if (doNotDestroy) {
            applicationIsQuitting = true;
            return;
        }
        if (verbose && instance)
            engine::Log::Info("[Singleton] destroying singleton: " + instance->gameObject().name());
        instance = nullptr;
    }

private:
    static std::string SingletonName() { return SingletonTypeName(typeid(T)); }

    static void Find() {
        if (!engine::Runtime::HasCurrent()) return;  // no scene, so no component to find
        const auto found = engine::Runtime::Current().FindObjectsOfType<T>();
        if (!found.empty()) instance = found.front();
        if (found.size() > 1)
            engine::Log::Error(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening "
                "the scene might fix it.");
        if (instance) {
            if (verbose)
                engine::Log::Info("[Singleton] Using instance already created: " + instance->gameObject().name());
            return;
        }
        if (!selfInstantiate) {
            if (verbose) engine::Log::Info("[Singleton] set to not self instantiate and does not exist yet");
            return;
        }
        engine::GameObject* object = engine::GameObject::Create(SingletonName() + " Singleton");
        instance = object->AddComponent<T>();
        if (doNotDestroy) engine::DontDestroyOnLoad(object);
        if (verbose)
            engine::Log::Info("[Singleton] An instance of " + SingletonName() + " is needed in the scene, so '" +
                              object->name() + "' was created with DontDestroyOnLoad set to " +
                              (doNotDestroy ? "True" : "False"));
    }
};

// The single-instance base of the core's managers.
template <class T>
class Singleton : public SingletonBase<T, engine::Component> {};

}  // namespace com::Brackenlow::Snortlock
