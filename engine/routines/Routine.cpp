/*
 * Connects coroutine suspension to the scheduler. A wait's await_suspend only records a
 * RoutineWait in the promise of the suspending routine; control then returns to whoever resumed
 * it, and the scheduler polls the record later. Awaiting another Routine instead switches straight
 * into the child, and the child's final suspend switches back, with task->current following the
 * innermost one.
 */
#include "engine/routines/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/time/Time.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    RoutineTask* task = p.task;
    // A failed or stopped task does not go back to its parent, so an exception in a nested routine
    // ends the whole chain instead of surfacing at the co_await.
    if (task && p.parent && !task->failed && !task->stopRequested) {
        task->current = p.parent;
        p.parent.promise().wait = {};
        return p.parent;
    }
    if (task) task->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown error";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Frame routine stopped by an error: " + what);
    // Set before final_suspend runs, where FinalAwaiter reads it.
    if (task) task->failed = true;
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    auto& cp = child.promise();
    cp.parent = parent;
    // Sharing the parent's task lets the scheduler find the child's waits.
    cp.task = parent.promise().task;
    if (cp.task) cp.task->current = child;
    return child;
}

bool RoutineHandle::Running() const {
    auto t = task_.lock();
    return t && !t->done;
}

bool RoutineHandle::Awaiter::await_ready() const noexcept {
    auto t = task.lock();
    return !t || t->done;
}

void RoutineHandle::Awaiter::await_suspend(Routine::Handle h) noexcept {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Task;
    w.task = task;
    routine_detail::Suspend(h, std::move(w));
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineWait w;
    w.kind = RoutineWait::Kind::ScaledSeconds;
    // Compared in float, as frame time is read by the game.
    w.until = static_cast<double>(Time::time() + seconds);
    routine_detail::Suspend(h, std::move(w));
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealSeconds;
    w.until = Time::realtimeSinceStartupAsDouble() + seconds;
    routine_detail::Suspend(h, std::move(w));
}

namespace {
void SuspendUntil(Routine::Handle h, const std::function<bool()>& predicate) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    // Ready compares this with the current frame, so the predicate is not tested in the frame that
    // began the wait.
    w.frame = Time::frameCount();
    w.predicate = predicate;
    routine_detail::Suspend(h, std::move(w));
}
}  // namespace

void WaitUntil::await_suspend(Routine::Handle h) const { SuspendUntil(h, predicate); }
// The constructor already negated the predicate, so both waits share one path.
void WaitWhile::await_suspend(Routine::Handle h) const { SuspendUntil(h, predicate); }

namespace routine_detail {
void Suspend(Routine::Handle h, RoutineWait wait) { h.promise().wait = std::move(wait); }
int CurrentFrame() { return Time::frameCount(); }
}  // namespace routine_detail

}  // namespace engine
