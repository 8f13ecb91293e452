#include "backend/Rules.h"

#include <cstdint>
#include <limits>
#include <map>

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

bool Under(const DbPath& path, const char* first) { return path.Depth() >= 1 && path[0] == first; }

bool IsCount(const Json& value, int64_t max) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(max);
    return value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= max;
}

// The value `record` holds after every entry of the write at or below it.
Json RecordAfter(const DbPath& record, const std::vector<std::pair<DbPath, Json>>& entries, const JsonTree& tree) {
    Json value = tree.Get(record);
    for (const auto& [at, written] : entries)
        if (record.IsAtOrAbove(at)) value = JsonTree::Replaced(std::move(value), record.RelativePathOf(at), written);
    return value;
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
    for (const auto& [at, value] : entries) {
        // votes/<category>/<video>: the tally record as a whole must stay well formed.
        if (Under(at, "votes") && at.Depth() >= 3) {
            if (!IsTally(RecordAfter(at.Prefix(3), entries, tree))) return false;
            continue;
        }
        // gameServices/<uid>/<achievements|leaderboards>/<id>
        if (Under(at, "gameServices") && at.Depth() >= 4 && at[1] == auth.uid) {
            DbPath record = at.Prefix(4);
            if (!IsGameServicesRecord(at[2], RecordAfter(record, entries, tree), tree.Get(record))) return false;
            continue;
        }
        return false;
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
