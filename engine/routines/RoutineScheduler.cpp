/*
 * Keeps started routines in start order and polls their waits on each Tick, resuming the innermost
 * routine of a chain whose wait is over. Finish ends a task and destroys its frames; it defers
 * that while the routine is still executing, and Resume completes the job once control returns.
 * Ended tasks leave the list at the end of a Tick.
 */
#include "engine/routines/RoutineScheduler.h"

#include <algorithm>

#include "engine/time/Time.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner) {
    if (!routine.Valid()) return {};
    auto task = std::make_shared<RoutineTask>();
    task->root = routine.Release();
    task->current = task->root;
    task->owner = owner;
    task->root.promise().task = task.get();
    // Listed before it runs, so StopAll can already reach the routine during its first stretch.
    tasks_.push_back(task);
    Resume(task);
    return RoutineHandle(task);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineTask>& task) {
    task->current.promise().wait = {};
    task->running = true;
    task->current.resume();
    task->running = false;
    if (task->done || task->stopRequested) Finish(*task);
}

void RoutineScheduler::Finish(RoutineTask& task) {
    task.done = true;
    // A routine stopping itself is still on the call stack, and destroying a coroutine that is not
    // suspended is undefined behaviour.
    if (task.running) {
        task.stopRequested = true;  // destroyed once it suspends
        return;
    }
    if (task.root) {
        // Emptied before destroy, so destructors in the frame that call back into Stop find
        // nothing left to destroy. Nested routines held in the frame go with it.
        auto root = std::exchange(task.root, {});
        task.current = {};
        root.destroy();
    }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto task = handle.Task().lock()) Finish(*task);
}

void RoutineScheduler::StopAll(const void* owner) {
    for (auto& task : tasks_)
        if (task->owner == owner && task->root) Finish(*task);
}

void RoutineScheduler::Clear() {
    auto tasks = std::move(tasks_);
    for (auto& task : tasks) Finish(*task);
}

bool RoutineScheduler::Ready(const RoutineTask& task, Phase phase) const {
    const RoutineWait& w = task.current.promise().wait;
    using K = RoutineWait::Kind;
    if (phase == Phase::EndOfFrame) return w.kind == K::EndOfFrame;
    switch (w.kind) {
        case K::None: return true;
        // A wait begun in frame 10 is over from frame 11 on.
        case K::NextFrame: return Time::frameCount() > w.frame;
        case K::EndOfFrame: return false;
        case K::ScaledSeconds: return static_cast<double>(Time::time()) >= w.until;
        case K::RealSeconds: return Time::realtimeSinceStartupAsDouble() >= w.until;
        case K::Until: return Time::frameCount() > w.frame && w.predicate && w.predicate();
        case K::Task: {
            auto t = w.task.lock();
            return !t || t->done;
        }
    }
    return false;
}

void RoutineScheduler::Tick(Phase phase) {
    // Routines started during the tick wait for the next one; index loop since Start appends.
    const std::size_t count = tasks_.size();
    // A resumed routine may call Clear, which empties the list: hence the second bound, and the
    // copied pointer that keeps the task alive.
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        auto task = tasks_[i];
        if (task->done || !task->root || task->running) continue;
        if (Ready(*task, phase)) Resume(task);
    }
    std::erase_if(tasks_, [](const auto& t) { return t->done && !t->running; });
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->done; }));
}

}  // namespace engine
