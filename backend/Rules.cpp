#include "backend/Rules.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>

namespace snortlock::backend {

namespace {

const DbPath& ContentPath(const char* table) {
    static const std::map<std::string, DbPath> paths = [] {
        std::map<std::string, DbPath> all;
        for (const char* name : {"database", "crossPromotion", "gameVersion"})
            all[name] = DbPath::Parse(std::string(Rules::kContent) + "/" + name).value();
        return all;
    }();
    return paths.at(table);
}

struct PathOrder {
    bool operator()(const DbPath& a, const DbPath& b) const { return a.Segments() < b.Segments(); }
};

bool Under(const DbPath& path, const char* first) { return path.Depth() >= 1 && path[0] == first; }

bool IsCount(const Json& value, int64_t max) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(max);
    return value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= max;
}

// The record a player's entry writes (a tally, or one of the player's own game-services
// records), or nullopt when a player may not write there.
std::optional<DbPath> RecordOf(const DbPath& at, const std::string& uid) {
    // votes/<category>/<video>
    if (Under(at, "votes") && at.Depth() >= 3) return at.Prefix(3);
    // gameServices/<uid>/<achievements|leaderboards>/<id>
    if (Under(at, "gameServices") && at.Depth() >= 4 && at[1] == uid) return at.Prefix(4);
    return std::nullopt;
}

// Whether the catalogue of `category`, in some locale, holds the clip `video`: a record keyed
// by it, as the catalogue keys records by their uniqueKey. A lookup per locale, whatever the
// size of the catalogue.
bool CatalogueHolds(const JsonTree& tree, const std::string& category, const std::string& video) {
    const Json* locales = tree.Find(ContentPath("database"));
    if (!locales || !locales->is_object()) return false;
    for (const auto& [locale, categories] : locales->items()) {
        if (!categories.is_object()) continue;
        auto found = categories.find(category);
        if (found == categories.end() || !found->is_object()) continue;
        auto videos = found->find("videos");
        if (videos == found->end() || !videos->is_object()) continue;
        if (videos->contains(video)) return true;
    }
    return false;
}

}  // namespace

bool Rules::CanRead(const Auth& auth, const DbPath& path, const ClosedLocations& closed) {
    if (auth.kind == Auth::Kind::Admin) return true;
    if (closed.Covers(path)) return false;
    if (ContentPath("crossPromotion").IsAtOrAbove(path) || ContentPath("gameVersion").IsAtOrAbove(path)) return true;
    if (auth.kind != Auth::Kind::Player) return false;
    if (ContentPath("database").IsAtOrAbove(path) || Under(path, "votes")) return true;
    return Under(path, "gameServices") && path.Depth() >= 2 && path[1] == auth.uid;
}

bool Rules::CanWrite(const Auth& auth, const std::vector<std::pair<DbPath, Json>>& entries, const JsonTree& tree) {
    if (auth.kind == Auth::Kind::Admin) return true;
    if (auth.kind != Auth::Kind::Player) return false;
    // Each record is judged once, as the whole write leaves it: its entries in write order.
    std::map<DbPath, std::vector<const std::pair<DbPath, Json>*>, PathOrder> records;
    for (const auto& entry : entries) {
        auto record = RecordOf(entry.first, auth.uid);
        if (!record) return false;
        records[std::move(*record)].push_back(&entry);
    }
    for (const auto& [record, written] : records) {
        Json before = tree.Get(record);
        Json after = before;
        for (const auto* entry : written)
            after = JsonTree::Replaced(std::move(after), record.RelativePathOf(entry->first), entry->second);
        bool valid = record[0] == "votes" ? IsTally(after) && CatalogueHolds(tree, record[1], record[2])
                                          : IsGameServicesRecord(record[2], after, before);
        if (!valid) return false;
    }
    return true;
}

bool Rules::IsTally(const Json& value) {
    constexpr int64_t max = std::numeric_limits<int32_t>::max();
    return value.is_object() && value.size() == 2 && value.contains("laughers") && value.contains("notLaughers") &&
           IsCount(value["laughers"], max) && IsCount(value["notLaughers"], max);
}

bool Rules::IsGameServicesRecord(const std::string& kind, const Json& value, const Json& before) {
    // An achievement is its unlocked flag; a leaderboard entry is the player's best score,
    // which only rises.
    if (kind == "achievements") return value.is_boolean();
    if (kind != "leaderboards" || !IsCount(value, std::numeric_limits<int64_t>::max())) return false;
    return !before.is_number() || value.get<double>() >= before.get<double>();
}

}  // namespace snortlock::backend
