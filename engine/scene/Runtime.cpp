/*
 * Owns the scene's objects and runs its frames: pending Starts, Update, routines, LateUpdate,
 * render hooks, and last destruction and scene loads. Component hooks may create or destroy
 * objects, so the object and component lists are walked by index, destroyed entries are set to
 * null and erased only after the walk, and Destroy requests wait in a queue emptied near the end
 * of the frame. Objects, components and coroutines reach the runtime through Current(), which
 * needs a live one.
 */
#include "engine/scene/Runtime.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options) : options_(options) {
    if (options_.virtualClock) {
        virtualClock_ = std::make_unique<VirtualClock>();
        clock_ = virtualClock_.get();
    } else {
        realClock_ = std::make_unique<RealClock>();
        clock_ = realClock_.get();
    }
    // With a virtual clock 1e9 is passed in place of maximumDeltaTime, so that option has no
    // effect on stepped time.
    Time::Reset(clock_, options_.virtualClock ? 1e9 : options_.maximumDeltaTime);
    MainThread::MarkCurrent();
    g_current = this;
}

Runtime::~Runtime() {
    tearingDown_ = true;
    routines_.Clear();
    // Children go with their roots; destroy roots in creation order.
    // DestroyNow nulls the entries it removes, so the list is walked in place.
    for (std::size_t i = 0; i < objectOrder_.size(); ++i)
        if (GameObject* o = objectOrder_[i]; o && !o->parent()) DestroyNow(o);
    // Drops routines that the OnDisable and OnDestroy hooks started.
    routines_.Clear();
    objects_.clear();
    MainThread::Drain();
    // Cleared only now, as the hooks run above may call Current(). A newer runtime that has taken
    // over stays current.
    if (g_current == this) g_current = nullptr;
    Time::Reset(nullptr, options_.maximumDeltaTime);
}

Runtime& Runtime::Current() { return *g_current; }
bool Runtime::HasCurrent() { return g_current != nullptr; }

void Runtime::Adopt(std::unique_ptr<GameObject> object) {
    objectOrder_.push_back(object.get());
    objects_.push_back(std::move(object));
}

void Runtime::Register(Component* component) {
    component->order_ = nextOrder_++;
    components_.push_back(component);
}

void Runtime::Step(double seconds) {
    if (virtualClock_) virtualClock_->Advance(seconds);
    RunFrame();
}

void Runtime::Run(double seconds, double frameSeconds) {
    double elapsed = 0;
    // The 1e-9 absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which would
    // otherwise cause a tiny eleventh frame for 1.0. frameSeconds must be above zero for elapsed
    // to advance.
    while (elapsed + 1e-9 < seconds && !quitRequested_) {
        // The last step is cut short: 0.25 at 0.1 per frame runs 0.1, 0.1 and 0.05.
        double step = std::min(frameSeconds, seconds - elapsed);
        Step(step);
        elapsed += step;
    }
}

int Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Runtime::RemoveFrameHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Runtime::RunHooks(FramePhase phase) {
    // Copy: a hook may add or remove hooks.
    auto hooks = hooks_;
    // A hook removed during this pass still runs, and one added waits for the next pass.
    for (auto& h : hooks)
        if (h.phase == phase) h.fn();
}

void Runtime::StartPending() {
    // The size is read again each time, so a component created by a Start is started in the same
    // pass.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    }
}

void Runtime::RunFrame() {
    Time::BeginFrame();
    MainThread::Drain();
    RunHooks(FramePhase::BeginFrame);
    StartPending();
    // Components created during the loop wait for the next frame.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        // A component first enabled during this loop is not started_ yet and waits for the next
        // StartPending.
        if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
    }
    RunHooks(FramePhase::AfterUpdate);
    routines_.Tick(RoutineScheduler::Phase::Update);
    for (std::size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
    RunHooks(FramePhase::AfterLateUpdate);
    RunHooks(FramePhase::Render);
    routines_.Tick(RoutineScheduler::Phase::EndOfFrame);
    RunHooks(FramePhase::EndOfFrame);
    // Runs when no loop of this frame is walking components_, as it erases entries.
    ProcessDestroyQueue();
    if (scenePending_) {
        // Cleared before loading, so a request made during the load is kept for the next frame.
        scenePending_ = false;
        std::string name = std::move(pendingScene_);
        SceneManager::LoadSceneNow(name);
    }
}

void Runtime::SetFocus(bool hasFocus) {
    focus_ = hasFocus;
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->isActiveAndEnabled()) c->OnApplicationFocus(hasFocus);
    }
}

void Runtime::RequestSceneLoad(std::string name) {
    // A later request in the same frame replaces the earlier one.
    pendingScene_ = std::move(name);
    scenePending_ = true;
}

// A destroyed object's subtree and components drop out of the frame and of queries at once.
void Runtime::MarkSubtree(GameObject* go) {
    go->destroyPending_ = true;
    for (const auto& c : go->Components()) c->destroyPending_ = true;
    for (GameObject* child : go->children()) MarkSubtree(child);
}

void Runtime::MarkDestroy(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyPending_) return;
        MarkSubtree(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroyPending_) return;
        c->destroyPending_ = true;
    } else {
        return;
    }
    // The life token outlives the object, so the queue can tell that it is gone without touching
    // it.
    destroyQueue_.emplace_back(object, object->Life());
}

void Runtime::ProcessDestroyQueue() {
    // OnDestroy may destroy more; keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        // Taken out first, because OnDestroy may add to destroyQueue_ while the batch is walked.
        auto batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& [o, life] : batch) {
            if (!life->alive) continue;  // went with an object destroyed before it
            if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(go);
            else DestroyNow(static_cast<Component*>(o));
        }
    }
    std::erase(components_, nullptr);
    std::erase(objectOrder_, nullptr);
}

void Runtime::DestroyNow(Component* component) {
    GameObject* owner = component->gameObject_;
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
    if (it == list.end()) return;
    component->destroyPending_ = true;
    if (component->enabledCalled_) {
        component->enabledCalled_ = false;
        component->OnDisable();
    }
    routines_.StopAll(component);
    if (component->awoken_) component->OnDestroy();
    // OnDestroy may have started routines, and none may outlive their component.
    routines_.StopAll(component);
    // Set to null instead of erased, so indices in running loops stay valid.
    std::replace(components_.begin(), components_.end(), component, static_cast<Component*>(nullptr));
    component->Life()->alive.store(false);
    // OnDestroy may have added components to the owner; find the entry again.
    it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
    // Moved out first, so the destructor runs at the end of the scope, when the list no longer
    // holds the entry.
    std::unique_ptr<Component> doomed = std::move(*it);
    list.erase(it);
}

void Runtime::DestroyNow(GameObject* object) {
    object->destroyPending_ = true;
    // Copied, because each child erases itself from children_. Children go before this object's
    // components, so their OnDestroy can still reach the parent.
    for (GameObject* child : std::vector<GameObject*>(object->children_)) DestroyNow(child);
    while (!object->components_.empty()) DestroyNow(object->components_.back().get());
    if (object->parent_) std::erase(object->parent_->children_, object);
    object->parent_ = nullptr;
    object->Life()->alive.store(false);
    std::replace(objectOrder_.begin(), objectOrder_.end(), object, static_cast<GameObject*>(nullptr));
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == object; });
    if (it != objects_.end()) {
        std::unique_ptr<GameObject> doomed = std::move(*it);
        objects_.erase(it);
    }
}

void Runtime::UnloadSceneObjects() {
    // A kept root keeps its whole subtree. Destroy requests still queued for removed objects are
    // skipped later through their life tokens.
    for (std::size_t i = 0; i < objectOrder_.size(); ++i)
        if (GameObject* o = objectOrder_[i]; o && !o->parent() && !o->dontDestroyOnLoad_) DestroyNow(o);
    std::erase(components_, nullptr);
    std::erase(objectOrder_, nullptr);
}

}  // namespace engine
