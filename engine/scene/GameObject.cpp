/*
 * Builds the object tree and drives the enable and disable hooks of its components. Activity is
 * derived by walking up the parents, so SetActive and SetParent take the old state before a change
 * and pass it to PropagateActive, which calls hooks only where the state flipped. Objects and
 * components are registered with the current Runtime, which must exist before Create or Attach.
 * Destroy only marks and queues through the Runtime, which does the removal later.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

GameObject::GameObject(std::string name) { name_ = std::move(name); }
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    Runtime::Current().Adopt(std::move(object));
    if (parent) raw->SetParent(parent);
    return raw;
}

GameObject* GameObject::Find(const std::string& name) {
    for (GameObject* o : Runtime::Current().Objects())
        if (o && !o->destroyPending_ && o->name() == name && o->activeInHierarchy()) return o;
    return nullptr;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive parent this is false before and after the change, so no hook runs.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    PropagateActive(was);
}

// Calls the enable/disable hooks of this subtree after its active-in-hierarchy state changed.
void GameObject::PropagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    auto& runtime = Runtime::Current();
    // Walked by index, since a hook may add components and so reallocate the vector.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyPending_) continue;
        if (now) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Awake may have disabled the component, deactivated the object or already led to
            // OnEnable.
            if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy()) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        } else {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
            // Routines end when their object goes inactive.
            runtime.Routines().StopAll(c);
        }
    }
    // Copied because hooks may reparent children while this loop runs. A child that is itself
    // inactive is skipped, as its subtree was inactive before and stays so.
    auto kids = children_;
    for (GameObject* child : kids)
        if (child->activeSelf_) child->PropagateActive(wasActive);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return;
    // Walks up from the new parent: putting A under its grandchild C visits C, B and then A, and
    // the cycle is refused.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("GameObject -> cannot parent '" + name_ + "' under its own child");
            return;
        }
    bool was = activeInHierarchy();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    PropagateActive(was);
}

GameObject* GameObject::FindChild(const std::string& path) const {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (GameObject* child : children_) {
        if (child->destroyPending_ || child->name() != head) continue;
        if (slash == std::string::npos) return child;
        // Several children may share a name: for "a/b" the next "a" is tried when the first has no
        // "b".
        if (auto* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Set before the hooks, as Awake may already use gameObject().
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    Runtime::Current().Register(c);
    // On an inactive object Awake waits for PropagateActive.
    if (activeInHierarchy()) {
        c->awoken_ = true;
        c->Awake();
        if (c->enabled_ && !c->enabledCalled_ && !c->destroyPending_ && activeInHierarchy()) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
    return c;
}

void Destroy(Object* object) {
    if (object && Runtime::HasCurrent()) Runtime::Current().MarkDestroy(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Only a root survives on its own; a child goes with its root.
    GameObject* root = object;
    while (root->parent()) root = root->parent();
    if (root != object) Log::Warning("DontDestroyOnLoad only works for root GameObjects: " + object->name());
    root->dontDestroyOnLoad_ = true;
}

}  // namespace engine
