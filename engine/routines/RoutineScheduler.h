#pragma once
#include <memory>
#include <vector>

#include "engine/routines/Routine.h"

namespace engine {

struct RoutineTask {
    Routine::Handle root;
    Routine::Handle current;  // the innermost routine of the chain, where the wait is
    const void* owner = nullptr;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
    bool failed = false;
};

// Runs the frame routines of one runtime, in the order they were started.
class RoutineScheduler {
public:
    enum class Phase { Update, EndOfFrame };

    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine at once up to its first wait.
    RoutineHandle Start(Routine routine, const void* owner);
    void Stop(const RoutineHandle& handle);
    void StopAll(const void* owner);
    void Clear();

    // Resumes every routine whose wait is over in this phase.
    void Tick(Phase phase);
    std::size_t Count() const;

private:
    bool Ready(const RoutineTask& task, Phase phase) const;
    void Resume(const std::shared_ptr<RoutineTask>& task);
    void Finish(RoutineTask& task);

    std::vector<std::shared_ptr<RoutineTask>> tasks_;
};

}  // namespace engine
