#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/DbPath.h"
#include "backend/JsonTree.h"
#include "backend/Store.h"

namespace snortlock::backend {

// Locations the admin has closed to every reader but the admin (for instance the catalogue
// while the studio replaces it). Kept in the Store, so they stay closed across restarts, and
// changed there in one transaction, so that concurrent changes by several processes all stay.
class ClosedLocations {
public:
    // Keyed by the location's text ("/a/b"), so the set is sorted and has no duplicates.
    using Locations = std::map<std::string, DbPath>;

    explicit ClosedLocations(Store& store);
    // ["/a/b", ...]: as stored and as the admin is answered.
    static Json ToJson(const Locations& locations);

    // True when a read of `path` would show something of a closed location: it is at, below or
    // above one.
    bool Covers(const DbPath& path) const;
    Locations Current() const;
    // Changes the set as stored; the new one is stored before it takes effect (a failed store
    // changes nothing). Returns the new set.
    Locations Update(const std::function<void(Locations&)>& change);
    // Takes the set as stored now (another process may have changed it); true when it changed.
    bool Reload();

private:
    static Locations Parse(const std::optional<std::string>& stored);

    Store& store_;
    mutable std::mutex mutex_;
    Locations closed_;
    uint64_t taken_ = 0;  // sets taken by Update and Reload, so that none replaces a newer one
};

}  // namespace snortlock::backend
