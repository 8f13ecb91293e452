#pragma once
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/net/Lifetime.h"
#include "engine/net/Task.h"

namespace engine::realtime {

class App;

// A configuration value as text, readable as the types the game asks for.
class ConfigValue {
public:
    explicit ConfigValue(std::string text) : text_(std::move(text)) {}
    const std::string& StringValue() const { return text_; }
    // 0 when the text is not a decimal 64-bit integer.
    std::int64_t LongValue() const;

private:
    std::string text_;
};

// Remote configuration: defaults given by the game, values fetched from the backend and made
// active on request. Active values are stored, so a start without network uses the last ones.
class RemoteConfig {
public:
    using Value = std::variant<std::string, std::int64_t>;
    using Defaults = std::vector<std::pair<std::string, Value>>;

    explicit RemoteConfig(App& app);
    static RemoteConfig& DefaultInstance();

    net::Task<> SetDefaultsAsync(const Defaults& defaults);
    // Asks the backend unless the last successful fetch is younger than cacheExpiration.
    net::Task<> FetchAsync(std::chrono::seconds cacheExpiration);
    // Makes the fetched values active; true when that changed them.
    net::Task<bool> ActivateAsync();

    ConfigValue GetValue(const std::string& key) const;
    // The Unix epoch when no fetch ever succeeded.
    std::chrono::system_clock::time_point LastFetchTime() const;

    // Reads what earlier runs stored (the app calls it once the store is open).
    void Load();

private:
    void Save();

    App& app_;
    nlohmann::json defaults_ = nlohmann::json::object();
    nlohmann::json active_ = nlohmann::json::object();
    nlohmann::json fetched_;  // {"entries":{...},"etag":"..."} or null
    std::int64_t lastFetchMs_ = 0;
    net::Lifetime lifetime_;
};

}  // namespace engine::realtime
