#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routines/RoutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"

namespace engine {

// Points of the frame where engine facilities (input, tweens, drawing) hook in.
enum class FramePhase { BeginFrame, AfterUpdate, AfterLateUpdate, Render, EndOfFrame };

// The game runtime: owns the scene objects, runs the frame loop and the frame routines, and
// owns the clock. One runtime exists at a time; its constructor makes it current.
//
// One frame: read the clock; drain work posted to the main thread; BeginFrame hooks; Start of
// new components; Update; AfterUpdate hooks; routines waiting on a frame, seconds, a condition
// or another routine; LateUpdate; AfterLateUpdate hooks; Render hooks; routines waiting on the
// end of the frame; EndOfFrame hooks; destruction of what was destroyed; a requested scene load.
class Runtime {
public:
    struct Options {
        bool virtualClock = false;
        double maximumDeltaTime = 1.0 / 3.0;
    };

    Runtime();
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    // Advances the virtual clock by `seconds` and runs one frame (virtual clock only).
    void Step(double seconds);
    // Steps frames of `frameSeconds` until `seconds` have passed.
    void Run(double seconds, double frameSeconds = 1.0 / 60.0);
    void RunFrame();
    VirtualClock* virtualClock() { return virtualClock_.get(); }
    const Clock& clock() const { return *clock_; }

    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    void SetFocus(bool hasFocus);
    bool hasFocus() const { return focus_; }

    RoutineScheduler& Routines() { return routines_; }

    // Components on active objects (enabled or not), in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && !c->destroyPending_ && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_)
            if (c && !c->destroyPending_ && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    const std::vector<GameObject*>& Objects() const { return objectOrder_; }

    // Scene loading happens at the end of the frame that asks for it.
    void RequestSceneLoad(std::string name);
    const std::string& activeScene() const { return activeScene_; }
    void SetActiveSceneName(std::string name) { activeScene_ = std::move(name); }
    // Destroys every object not kept across loads, at once (OnDisable, OnDestroy).
    void UnloadSceneObjects();

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    friend class GameObject;
    friend class Component;
    friend void Destroy(Object*);

    void Adopt(std::unique_ptr<GameObject> object);
    void Register(Component* component);
    void MarkDestroy(Object* object);
    static void MarkSubtree(GameObject* object);
    void ProcessDestroyQueue();
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);
    void RunHooks(FramePhase phase);
    void StartPending();

    Options options_;
    std::unique_ptr<VirtualClock> virtualClock_;
    std::unique_ptr<RealClock> realClock_;
    const Clock* clock_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> objectOrder_;
    std::vector<Component*> components_;  // creation order; nulls until compacted
    std::vector<std::pair<Object*, std::shared_ptr<LifeToken>>> destroyQueue_;
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    int nextOrder_ = 0;
    bool focus_ = true;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
    std::string pendingScene_;
    bool scenePending_ = false;
    std::string activeScene_;
};

}  // namespace engine
