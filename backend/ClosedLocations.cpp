#include "backend/ClosedLocations.h"

namespace snortlock::backend {

namespace {

constexpr const char* kSetting = "closed_locations";

}  // namespace

ClosedLocations::ClosedLocations(Store& store) : store_(store), closed_(Parse(store.GetSetting(kSetting))) {}

ClosedLocations::Locations ClosedLocations::Parse(const std::optional<std::string>& stored) {
    Locations closed;
    if (!stored) return closed;
    // A damaged setting must not quietly reopen what the studio closed.
    Json list = Json::parse(*stored, nullptr, false);
    if (!list.is_array()) throw StoreError("the stored closed locations are damaged: " + *stored);
    for (const auto& text : list) {
        auto path = text.is_string() ? DbPath::Parse(text.get<std::string>()) : std::nullopt;
        if (!path) throw StoreError("the stored closed locations are damaged: " + *stored);
        closed.emplace(path->ToString(), *path);
    }
    return closed;
}

bool ClosedLocations::Reload() {
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard lock(mutex_);
            seen = taken_;
        }
        // Read off the lock, which every read of the tree takes.
        Locations stored = Parse(store_.GetSetting(kSetting));
        std::lock_guard lock(mutex_);
        // A set taken meanwhile may be newer than this one: read again.
        if (taken_ != seen) continue;
        if (stored == closed_) return false;
        closed_ = std::move(stored);
        ++taken_;
        return true;
    }
}

Json ClosedLocations::ToJson(const Locations& locations) {
    Json list = Json::array();
    for (const auto& [text, location] : locations) list.push_back(text);
    return list;
}

bool ClosedLocations::Covers(const DbPath& path) const {
    std::lock_guard lock(mutex_);
    // With /a/b closed, reads of /a/b/c and of /a are covered, but /a/c is not.
    for (const auto& [text, location] : closed_)
        if (location.IsAtOrAbove(path) || path.IsAtOrAbove(location)) return true;
    return false;
}

ClosedLocations::Locations ClosedLocations::Current() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

ClosedLocations::Locations ClosedLocations::Update(const std::function<void(Locations&)>& change) {
    std::lock_guard lock(mutex_);
    // Changed as stored, with what other processes changed in it.
    Locations next;
    store_.UpdateSetting(kSetting, [&](const std::optional<std::string>& stored) {
        next = Parse(stored);
        change(next);
        return ToJson(next).dump();
    });
    closed_ = std::move(next);
    ++taken_;
    return closed_;
}

}  // namespace snortlock::backend
