#include "backend/Rules.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace snortlock::backend {

namespace {

// The paths are parsed once, on first use. Only the three names listed here are known; at() throws
// for another one.
const DbPath& ContentPath(const char* table) {
    static const std::map<std::string, DbPath> paths = [] {
        std::map<std::string, DbPath> all;
        for (const char* name : {"database", "crossPromotion", "gameVersion"})
            all[name] = DbPath::Parse(std::string(Rules::kContent) + "/" + name).value();
        return all;
    }();
    return paths.at(table);
}

// Gives the map in CanWrite an order by path segments, so entries of the same record meet under
// one key.
struct PathOrder {
    bool operator()(const DbPath& a, const DbPath& b) const { return a.Segments() < b.Segments(); }
};

bool Under(const DbPath& path, const char* first) { return path.Depth() >= 1 && path[0] == first; }

// The unsigned case comes first because a number above the int64_t range would turn negative if
// read as int64_t. Fractions such as 3.0 are not integers and fail.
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

// The clip records of `category` in every locale of the catalogue.
std::vector<const Json*> CategoryVideos(const JsonTree& tree, const std::string& category) {
    std::vector<const Json*> found;
    const Json* locales = tree.Find(ContentPath("database"));
    if (!locales || !locales->is_object()) return found;
    for (const auto& [locale, categories] : locales->items()) {
        if (!categories.is_object()) continue;
        auto at = categories.find(category);
        if (at == categories.end() || !at->is_object()) continue;
        auto videos = at->find("videos");
        if (videos != at->end() && videos->is_object()) found.push_back(&*videos);
    }
    return found;
}

// The uniqueKeys of a category's clips, gathered once per write: the game names a clip by its
// uniqueKey, which is mostly, not always, its record's key.
using UniqueKeys = std::map<std::string, std::set<std::string>>;

// Whether the catalogue of `category`, in some locale, holds the clip `video`.
bool CatalogueHolds(const JsonTree& tree, const std::string& category, const std::string& video, UniqueKeys& seen) {
    auto videos = CategoryVideos(tree, category);
    for (const Json* records : videos)
        if (records->contains(video)) return true;
    auto [keys, added] = seen.try_emplace(category);
    if (added)
        for (const Json* records : videos)
            for (const auto& [key, record] : records->items())
                if (record.is_object() && record.contains("uniqueKey") && record.at("uniqueKey").is_string())
                    keys->second.insert(record.at("uniqueKey").get<std::string>());
    return keys->second.contains(video);
}

}  // namespace

bool Rules::CanRead(const Auth& auth, const DbPath& path, const ClosedLocations& closed) {
    if (auth.kind == Auth::Kind::Admin) return true;
    // Asked before the public tables, so closing one of those hides it from everybody but the
    // admin.
    if (closed.Covers(path)) return false;
    // This covers a table and what lies below it, not its parents: reading "flamelink" as a whole
    // is not granted here.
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
    UniqueKeys uniqueKeys;
    for (const auto& [record, written] : records) {
        Json before = tree.Get(record);
        Json after = before;
        for (const auto* entry : written)
            after = JsonTree::Replaced(std::move(after), record.RelativePathOf(entry->first), entry->second);
        bool valid = record[0] == "votes" ? IsTally(after) && CatalogueHolds(tree, record[1], record[2], uniqueKeys)
                                          : IsGameServicesRecord(record[2], after, before);
        if (!valid) return false;
    }
    return true;
}

bool Rules::IsTally(const Json& value) {
    constexpr int64_t max = std::numeric_limits<int32_t>::max();
    // The size test refuses extra members, and the contains tests must precede the lookups, since
    // operator[] on a const object needs the key to exist. {"laughers":3} alone is refused.
    return value.is_object() && value.size() == 2 && value.contains("laughers") && value.contains("notLaughers") &&
           IsCount(value["laughers"], max) && IsCount(value["notLaughers"], max);
}

bool Rules::IsGameServicesRecord(const std::string& kind, const Json& value, const Json& before) {
    // An achievement is its unlocked flag; a leaderboard entry is the player's best score,
    // which only rises.
    if (kind == "achievements") return value.is_boolean();
    if (kind != "leaderboards" || !IsCount(value, std::numeric_limits<int64_t>::max())) return false;
    // With no number stored before, any count is accepted. After 50, a write of 50 or 60 passes
    // and 40 is refused.
    return !before.is_number() || value.get<double>() >= before.get<double>();
}

}  // namespace snortlock::backend
