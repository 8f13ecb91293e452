/*
 * Holds a normalized path and hands reads, writes and transactions on to the Database, while Child
 * and Key work on the text alone. A default-made reference has a null Database, so it must be
 * replaced by a real one before subscribing, writing or running a transaction.
 */
#include "engine/net/realtime/DatabaseReference.h"

#include "engine/net/realtime/Database.h"
#include "engine/net/realtime/JsonPath.h"

namespace engine::realtime {

// Split and Join turn /a//b/ into a/b. Database keys its listeners by this text, so references to
// one node must have equal paths to share a listener.
DatabaseReference::DatabaseReference(Database* database, std::string path)
    : database_(database), path_(JsonPath::Join(JsonPath::Split(path))) {}

DatabaseReference DatabaseReference::Child(std::string_view path) const {
    // At the root this makes /x, whose leading slash the constructor drops.
    return DatabaseReference(database_, path_ + "/" + std::string(path));
}

std::string DatabaseReference::Key() const {
    auto segments = JsonPath::Split(path_);
    return segments.empty() ? std::string() : segments.back();
}

std::uint64_t DatabaseReference::SubscribeChildAdded(ChildHandler handler) const {
    return database_->Subscribe(path_, ChildEventType::Added, std::move(handler));
}
std::uint64_t DatabaseReference::SubscribeChildChanged(ChildHandler handler) const {
    return database_->Subscribe(path_, ChildEventType::Changed, std::move(handler));
}
std::uint64_t DatabaseReference::SubscribeChildRemoved(ChildHandler handler) const {
    return database_->Subscribe(path_, ChildEventType::Removed, std::move(handler));
}
void DatabaseReference::Unsubscribe(std::uint64_t id) const { database_->Unsubscribe(id); }

net::Task<TransactionOutcome> DatabaseReference::RunTransaction(TransactionHandler handler) const {
    return database_->RunTransaction(path_, std::move(handler));
}
void DatabaseReference::RunDurableTransaction(const std::string& kind, const std::string& argument) const {
    database_->RunDurableTransaction(path_, kind, argument);
}
net::Task<> DatabaseReference::SetRawJsonValueAsync(std::string json) const {
    return database_->SetRawJsonValue(path_, std::move(json));
}
}  // namespace engine::realtime
