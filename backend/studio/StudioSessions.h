#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "backend/Store.h"

namespace snortlock::backend {

// Signed-in studio sessions. The cookie holds a random token; the store holds only its hash
// (and the user and expiry), so any process of a scale-out knows the session and a copy of the
// store opens none. The CSRF token of a session is derived from its token.
class StudioSessions {
public:
    static constexpr int64_t kLifetimeSeconds = 8 * 60 * 60;

    struct Session {
        std::string user;
        std::string csrf;
    };

    explicit StudioSessions(Store& store) : store_(store) {}
    // A new session for `user`: its token. Expired sessions are dropped on the way.
    std::string Start(const std::string& user);
    std::optional<Session> Find(const std::string& token);
    void End(const std::string& token);
    static std::string Csrf(const std::string& token);

private:
    Store& store_;
};

// Slows the guessing of a password: after five wrong passwords for a name, the next try waits
// 30 s, and each further wrong one doubles the wait (up to 15 min). Kept per process.
class SignInThrottle {
public:
    static constexpr int kFreeTries = 5;
    using Clock = std::chrono::steady_clock;

    // Seconds before `name` may try again; 0 when it may now.
    int64_t Wait(const std::string& name, Clock::time_point now = Clock::now());
    void Failed(const std::string& name, Clock::time_point now = Clock::now());
    void Succeeded(const std::string& name);

private:
    struct Record {
        int failures = 0;
        Clock::time_point until;
    };
    std::mutex mutex_;
    std::map<std::string, Record> records_;
};

}  // namespace snortlock::backend
