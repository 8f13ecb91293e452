#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/RetryBackoff.h"
#include "engine/net/Lifetime.h"

namespace engine::realtime {

class App;

// Analytics events with one parameter. Each is stored first and sent later in batches, in
// order; while the backend is unreachable they wait in the store. Nobody waits for them.
class Analytics {
public:
    using Value = std::variant<std::string, std::int64_t, double>;
    static constexpr int kBatchSize = 25;

    explicit Analytics(App& app);
    static Analytics& DefaultInstance();

    void LogEvent(const std::string& name, const std::string& parameter, Value value);
    void LogEvent(const std::string& name, const std::string& parameter, const char* value) {
        LogEvent(name, parameter, Value(std::string(value)));
    }
    // Sends what is queued (the app calls it once the store is open).
    void Flush();
    std::int64_t QueuedCount() const;

    // 1..40 letters, digits and underscores, starting with a letter.
    static bool IsValidName(const std::string& name);

private:
    void ScheduleFlush();

    App& app_;
    bool sending_ = false;
    bool flushScheduled_ = false;
    RetryBackoff backoff_{1, 60, RetryBackoff::Spread::UpperHalf};
    net::Lifetime lifetime_;
};

}  // namespace engine::realtime
