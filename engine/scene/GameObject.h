#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

// An object of the running scene: a name, an active flag, a parent, children and components.
// Created with GameObject::Create; owned by the runtime; removed by Destroy at the end of the
// frame.
class GameObject final : public Object {
public:
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // The first active object with this name, or nullptr.
    static GameObject* Find(const std::string& name);

    ~GameObject() override;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void SetParent(GameObject* parent);
    // A child by name ("a/b" walks down), or nullptr.
    GameObject* FindChild(const std::string& path) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyPending_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

private:
    friend class Runtime;
    friend class Component;
    friend void DontDestroyOnLoad(GameObject*);
    explicit GameObject(std::string name);
    void PropagateActive(bool wasActive);

    bool activeSelf_ = true;
    bool dontDestroyOnLoad_ = false;
    bool destroyPending_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

void DontDestroyOnLoad(GameObject* object);

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

// Marks an object (or a component) for destruction at the end of the current frame.
void Destroy(Object* object);
// Keeps a root object (and its children) across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
