/*
 * Carries the outcome of an asynchronous operation from a producer to its readers. Copies of a
 * Task and the TaskSource that made it share one State through a shared_ptr, and its mutex orders
 * finishing against registering continuations. Finish settles the state once and posts the waiting
 * continuations to the main thread. A source dropped without a Set* call leaves its task Running
 * and its continuations uncalled.
 */
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MainThread.h"

namespace engine::net {

// The value of a task that only reports completion.
struct Done {};

enum class TaskStatus { Running, Completed, Faulted, Canceled };

// The result of an asynchronous operation. It may be finished from any thread; continuations
// always run on the main thread, between frames.
template <class T = Done>
class Task {
public:
    using Continuation = std::function<void(const Task&)>;

    TaskStatus Status() const {
        std::lock_guard lock(state_->mutex);
        return state_->status;
    }
    bool IsDone() const { return Status() != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Completed; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // Valid once completed successfully.
    const T& Result() const { return *state_->value; }
    // The fault's text, once faulted.
    const std::string& Error() const { return state_->error; }

    void ContinueWith(Continuation next) const {
        std::unique_lock lock(state_->mutex);
        // The status test and the push happen under the lock that Finish holds while it swaps the
        // list, so a continuation is either in that swap or posted below, never lost or posted
        // twice.
        if (state_->status == TaskStatus::Running) {
            state_->continuations.push_back(std::move(next));
            return;
        }
        lock.unlock();
        PostContinuation(std::move(next));
    }

private:
    template <class>
    friend class TaskSource;

    struct State {
        mutable std::mutex mutex;
        TaskStatus status = TaskStatus::Running;
        std::optional<T> value;
        std::string error;
        std::vector<Continuation> continuations;
    };

    Task() : state_(std::make_shared<State>()) {}

    void PostContinuation(Continuation next) const {
        // The captured copy of the task keeps State alive until the continuation has run, even if
        // the other holders are gone.
        MainThread::Post([next = std::move(next), self = *this] { next(self); });
    }

    void Finish(TaskStatus status, std::optional<T> value, std::string error) const {
        std::vector<Continuation> continuations;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != TaskStatus::Running) return;
            state_->value = std::move(value);
            state_->error = std::move(error);
            state_->status = status;
            // Emptying the list also frees a task whose continuation captured it, which would
            // otherwise keep its own state alive. Posting waits until the lock is released.
            continuations.swap(state_->continuations);
        }
        for (auto& next : continuations) PostContinuation(std::move(next));
    }

    std::shared_ptr<State> state_;
};

// The producing side of a Task. Only the first Set* call counts.
template <class T = Done>
class TaskSource {
public:
    Task<T> GetTask() const { return task_; }
    // The Set* methods can be const because they change only the shared state, so a lambda that
    // captured the source by copy can call them without being mutable.
    void SetResult(T value) const { task_.Finish(TaskStatus::Completed, std::move(value), {}); }
    void SetError(std::string error) const { task_.Finish(TaskStatus::Faulted, std::nullopt, std::move(error)); }
    void SetCanceled() const { task_.Finish(TaskStatus::Canceled, std::nullopt, {}); }

    // The task is finished before anyone sees it, yet ContinueWith still posts and doesn't call
    // the continuation inline.
    static Task<T> FromResult(T value) {
        TaskSource source;
        source.SetResult(std::move(value));
        return source.GetTask();
    }
    static Task<T> FromError(std::string error) {
        TaskSource source;
        source.SetError(std::move(error));
        return source.GetTask();
    }

private:
    Task<T> task_;
};

}  // namespace engine::net
