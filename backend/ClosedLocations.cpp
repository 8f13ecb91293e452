#include "backend/ClosedLocations.h"

namespace snortlock::backend {

namespace {

constexpr const char* kSetting = "closed_locations";

}  // namespace

ClosedLocations::ClosedLocations(Store& store) : store_(store), closed_(Stored()) {}

ClosedLocations::Locations ClosedLocations::Stored() const {
    Locations closed;
    auto stored = store_.GetSetting(kSetting);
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
    // Under the lock, so that it reads no older set than the last Update stored.
    std::lock_guard lock(mutex_);
    Locations stored = Stored();
    if (stored == closed_) return false;
    closed_ = std::move(stored);
    return true;
}

Json ClosedLocations::ToJson(const Locations& locations) {
    Json list = Json::array();
    for (const auto& [text, location] : locations) list.push_back(text);
    return list;
}

bool ClosedLocations::Covers(const DbPath& path) const {
    std::lock_guard lock(mutex_);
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
    Locations next = closed_;
    change(next);
    store_.SetSetting(kSetting, ToJson(next).dump());
    closed_ = std::move(next);
    return closed_;
}

}  // namespace snortlock::backend
