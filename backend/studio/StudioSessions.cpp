/*
 * Keeps sign-in sessions in the store's settings and counts failed sign-ins in memory. Start
 * returns a random token but stores only its SHA-256 as the key, so Find and End hash the token
 * again to reach the record. The throttle is separate: Wait tells how long a name is locked, and
 * Failed and Succeeded update its record under one mutex.
 */
#include "backend/studio/StudioSessions.h"

#include <algorithm>

#include "backend/Crypto.h"
#include "backend/JsonTree.h"
#include "backend/UtcTime.h"

namespace snortlock::backend {

namespace {

constexpr const char* kPrefix = "studio_session:";
constexpr size_t kMaxThrottled = 10000;

std::string KeyOf(const std::string& token) { return kPrefix + Crypto::Sha256Hex(token); }

}  // namespace

std::string StudioSessions::Start(const std::string& user) {
    int64_t now = UtcTime::UnixSeconds();
    // Each sign-in also empties expired or unreadable sessions. An empty value marks an ended one.
    for (const auto& [key, value] : store_.SettingsWithPrefix(kPrefix)) {
        if (value.empty()) continue;
        Json session = Json::parse(value, nullptr, false);
        if (session.is_discarded() || session.value("expires", int64_t{0}) <= now) store_.SetSetting(key, "");
    }
    std::string token = Crypto::RandomToken(32);
    store_.SetSetting(KeyOf(token), Json{{"user", user}, {"expires", now + kLifetimeSeconds}}.dump());
    return token;
}

std::optional<StudioSessions::Session> StudioSessions::Find(const std::string& token) {
    if (token.empty() || token.size() > 200) return std::nullopt;
    auto stored = store_.GetSetting(KeyOf(token));
    if (!stored || stored->empty()) return std::nullopt;
    Json session = Json::parse(*stored, nullptr, false);
    if (session.is_discarded() || session.value("expires", int64_t{0}) <= UtcTime::UnixSeconds()) return std::nullopt;
    return Session{session.value("user", ""), Csrf(token)};
}

void StudioSessions::End(const std::string& token) { store_.SetSetting(KeyOf(token), ""); }

// Derived from the token, so it needs no storage; the prefix makes it differ from the hash in the
// stored key.
std::string StudioSessions::Csrf(const std::string& token) { return Crypto::Sha256Hex("csrf:" + token); }

int64_t SignInThrottle::Wait(const std::string& name, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = records_.find(name);
    if (it == records_.end() || it->second.until <= now) return 0;
    // Rounds up: 29.4 s left gives 30, and a locked name never gets 0.
    return std::chrono::duration_cast<std::chrono::seconds>(it->second.until - now).count() + 1;
}

void SignInThrottle::Failed(const std::string& name, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (records_.size() >= kMaxThrottled)
        std::erase_if(records_, [now](const auto& entry) { return entry.second.until <= now && entry.second.failures < kFreeTries; });
    if (records_.size() >= kMaxThrottled) records_.erase(records_.begin());
    Record& record = records_[name];
    ++record.failures;
    if (record.failures < kFreeTries) return;
    // The failure that reaches kFreeTries locks for 30 s, the next for 60, up to 30 << 5 = 960 s.
    int doublings = std::min(record.failures - kFreeTries, 5);
    record.until = now + std::chrono::seconds(30LL << doublings);
}

void SignInThrottle::Succeeded(const std::string& name) {
    std::lock_guard lock(mutex_);
    records_.erase(name);
}

}  // namespace snortlock::backend
