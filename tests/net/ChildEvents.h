#pragma once
#include <string>
#include <vector>

#include "engine/net/backend/DatabaseReference.h"

namespace nettest {

// Subscribes to every child event of a reference and writes each down as "+key=json",
// "~key=json", "-key=json" or "!message", in the order they arrive.
inline void RecordChildEvents(const engine::backend::DatabaseReference& reference, std::vector<std::string>& seen) {
    auto add = [&seen](const char* sign) {
        return [&seen, sign](const engine::backend::ChildChangedEventArgs& e) {
            seen.push_back(e.databaseError ? "!" + e.databaseError->message
                                           : sign + e.snapshot.Key() + "=" + e.snapshot.GetRawJsonValue());
        };
    };
    reference.SubscribeChildAdded(add("+"));
    reference.SubscribeChildChanged(add("~"));
    reference.SubscribeChildRemoved(add("-"));
}

}  // namespace nettest
