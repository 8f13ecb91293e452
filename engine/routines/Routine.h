#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class RoutineScheduler;
struct RoutineTask;

// What a suspended frame routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, Task };
    Kind kind = Kind::None;
    int frame = 0;           // NextFrame: resume on a later frame than this one
    double until = 0;        // Seconds: resume once the clock reaches this
    std::function<bool()> predicate;  // Until: tested once per frame
    std::weak_ptr<RoutineTask> task;  // Task: resume once it has ended
};

// A frame routine: a coroutine that suspends at `co_await` of NextFrame, EndOfFrame,
// WaitForSeconds, WaitForSecondsRealtime, WaitUntil, WaitWhile, another Routine (run inline,
// resumed when it ends) or a RoutineHandle (a routine started separately). `co_yield` of any
// value waits one frame. A Routine does nothing until it is started or awaited.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> parent;
        RoutineTask* task = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        template <class T>
        std::suspend_always yield_value(T&&);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it inline as part of the caller's routine.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A started routine. Empty when the start failed or it already ended at once.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : task_(std::move(task)) {}
    bool Running() const;
    explicit operator bool() const { return Running(); }
    const std::weak_ptr<RoutineTask>& Task() const { return task_; }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
        return !a.task_.owner_before(b.task_) && !b.task_.owner_before(a.task_);
    }

    struct Awaiter {
        std::weak_ptr<RoutineTask> task;
        bool await_ready() const noexcept;
        void await_suspend(Routine::Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{task_}; }

private:
    std::weak_ptr<RoutineTask> task_;
};

namespace routine_detail {
void Suspend(Routine::Handle h, RoutineWait wait);
int CurrentFrame();
}  // namespace routine_detail

// Waits. Each is an awaitable: `co_await engine::WaitForSeconds(2.5f);`
template <RoutineWait::Kind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        RoutineWait w;
        w.kind = K;
        w.frame = routine_detail::CurrentFrame();
        routine_detail::Suspend(h, std::move(w));
    }
    void await_resume() const noexcept {}
};
using NextFrame = SimpleWait<RoutineWait::Kind::NextFrame>;
using EndOfFrame = SimpleWait<RoutineWait::Kind::EndOfFrame>;

// Seconds of scaled game time, counted from the frame in which the wait begins. The same
// object may be awaited again: each await starts a new wait of the same length.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// GCC 12 destroys the temporaries of a co_await expression twice (an awaitable class with a
// constructor is spared). A predicate lambda written inside `co_await WaitUntil(...)` is such a
// temporary, so its captures must need no destruction: capture by reference or pointer, never
// a shared_ptr or string by value, or the capture is freed twice.
template <class F>
concept RoutinePredicate = std::is_invocable_r_v<bool, F&> && std::is_trivially_destructible_v<std::decay_t<F>>;

// Tested once per frame, after the components' update, from the next frame on.
struct WaitUntil {
    std::function<bool()> predicate;
    template <RoutinePredicate F>
    explicit WaitUntil(F&& p) : predicate(std::forward<F>(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    template <RoutinePredicate F>
    explicit WaitWhile(F&& p) : predicate([p = std::forward<F>(p)]() mutable { return !p(); }) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

template <class T>
std::suspend_always Routine::promise_type::yield_value(T&&) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    w.frame = routine_detail::CurrentFrame();
    wait = std::move(w);
    return {};
}

}  // namespace engine
