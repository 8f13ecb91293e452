#pragma once
#include <atomic>
#include <memory>
#include <string>

namespace engine {

// Shared by an object and every Ref to it; cleared when the object is really destroyed.
struct LifeToken {
    std::atomic<bool> alive{true};
};

// Base of scene objects and components: a name, an id, and a life that Refs can observe.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    int GetInstanceID() const { return id_; }
    bool IsAlive() const { return life_->alive.load(std::memory_order_relaxed); }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

protected:
    std::string name_;

private:
    friend class Runtime;
    int id_;
    std::shared_ptr<LifeToken> life_;
};

// A weak reference to a scene object or component: empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->Life() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return life_ && life_->alive.load(std::memory_order_relaxed) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
