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

// The value the record at depth `depth` of `at` would hold after the write.
Json RecordAfter(const DbPath& at, size_t depth, const Json& value, const JsonTree& tree) {
    DbPath record = at.Prefix(depth);
    return JsonTree::Replaced(tree.Get(record), record.RelativePathOf(at), value);
}

}  // namespace

bool Rules::CanRead(const Auth& auth, const DbPath& path) {
    if (auth.kind == Auth::Kind::Admin) return true;
    if (ContentPath("crossPromotion").IsAtOrAbove(path) || ContentPath("gameVersion").IsAtOrAbove(path)) return true;
    if (auth.kind != Auth::Kind::Player) return false;
    if (ContentPath("database").IsAtOrAbove(path) || Under(path, "votes")) return true;
    return Under(path, "gameServices") && path.Depth() >= 2 && path[1] == auth.uid;
}

bool Rules::CanWrite(const Auth& auth, const DbPath& at, const Json& value, const JsonTree& tree) {
    if (auth.kind == Auth::Kind::Admin) return true;
    if (auth.kind != Auth::Kind::Player) return false;
    // votes/<category>/<video>: the tally record as a whole must stay well formed.
    if (Under(at, "votes") && at.Depth() >= 3) return IsTally(RecordAfter(at, 3, value, tree));
    // gameServices/<uid>/<achievements|leaderboards>/<id>
    if (Under(at, "gameServices") && at.Depth() >= 4 && at[1] == auth.uid)
        return IsGameServicesRecord(at[2], RecordAfter(at, 4, value, tree), tree.Get(at.Prefix(4)));
    return false;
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
