#pragma once
#include <string>

#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;

// A unit of behaviour on a scene object. The runtime calls, in this order over its life:
// Awake (when first active), OnEnable, Start (just before its first frame), then every frame
// Update and LateUpdate, OnApplicationFocus on focus changes, OnDisable when disabled or its
// object is deactivated, and OnDestroy at the end of the frame in which it was destroyed.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    // The type name it was registered under (scene files), or its C++ name.
    virtual std::string TypeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);

    template <class T>
    T* GetComponent() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Runtime;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyPending_ = false;
    int order_ = 0;               // creation order, for queries and the frame loop
};

}  // namespace engine
