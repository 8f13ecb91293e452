#pragma once
#include <string>
#include <vector>

#include "engine/net/realtime/DatabaseReference.h"

namespace nettest {

// Subscribes to every child event of a reference and writes each down as "+key=json",
// "~key=json", "-key=json" or "!message", in the order they arrive; a snapshot whose document
// is missing or says other than its text is marked so.
inline void RecordChildEvents(const engine::realtime::DatabaseReference& reference, std::vector<std::string>& seen) {
    auto add = [&seen](const char* sign) {
        return [&seen, sign](const engine::realtime::ChildChangedEventArgs& e) {
            if (e.databaseError) return seen.push_back("!" + e.databaseError->message);
            const auto* value = e.snapshot.Value();
            const bool same = value && value->dump() == e.snapshot.GetRawJsonValue();
            seen.push_back(sign + e.snapshot.Key() + "=" + e.snapshot.GetRawJsonValue() + (same ? "" : " (document differs)"));
        };
    };
    reference.SubscribeChildAdded(add("+"));
    reference.SubscribeChildChanged(add("~"));
    reference.SubscribeChildRemoved(add("-"));
}

}  // namespace nettest
