#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/json/Json.h"

namespace engine::realtime {

struct DatabaseError {
    std::string message;
};

// A child as an event reports it: its node name and its value as raw JSON text, and as the
// document the event was read into, so that a reader need not parse the text again.
class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string key, std::string rawJson, std::shared_ptr<const Json> value = nullptr)
        : key_(std::move(key)), rawJson_(std::move(rawJson)), value_(std::move(value)) {}

    const std::string& Key() const { return key_; }
    const std::string& GetRawJsonValue() const { return rawJson_; }
    bool Exists() const { return !rawJson_.empty() && rawJson_ != "null"; }
    // The value as a document; null for a snapshot made from text alone.
    const Json* Value() const { return value_.get(); }

private:
    std::string key_;
    std::string rawJson_;
    std::shared_ptr<const Json> value_;  // shared by the copies handed to each handler
};

// A child event: either a database error or the child's snapshot.
struct ChildChangedEventArgs {
    std::optional<DatabaseError> databaseError;
    DataSnapshot snapshot;
};

}  // namespace engine::realtime
