#pragma once
#include <optional>
#include <string>

namespace engine::backend {

struct DatabaseError {
    std::string message;
};

// A child as an event reports it: its node name and its value as raw JSON text.
class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string key, std::string rawJson) : key_(std::move(key)), rawJson_(std::move(rawJson)) {}

    const std::string& Key() const { return key_; }
    const std::string& GetRawJsonValue() const { return rawJson_; }
    bool Exists() const { return !rawJson_.empty() && rawJson_ != "null"; }

private:
    std::string key_;
    std::string rawJson_;
};

// A child event: either a database error or the child's snapshot.
struct ChildChangedEventArgs {
    std::optional<DatabaseError> databaseError;
    DataSnapshot snapshot;
};

}  // namespace engine::backend
