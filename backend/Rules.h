#pragma once
#include "backend/Auth.h"
#include "backend/ClosedLocations.h"
#include "backend/DbPath.h"
#include "backend/JsonTree.h"

#include <utility>
#include <vector>

namespace snortlock::backend {

// Who may read and write where. Reads: the promotion and game-version tables are public; a
// signed-in player also reads the catalogue, the tallies and their own game-services data.
// Writes: a player sets only tally records {"laughers":n,"notLaughers":m} (n, m >= 0) of clips
// that the catalogue of their category holds, and their own game-services records (achievement flags, best scores that only rise); the admin
// reads and writes everything. A location the admin closed is read by nobody else.
class Rules {
public:
    static constexpr const char* kContent = "flamelink/environments/production/content";
    // The error of a refused request and the reason a cancelled stream is given.
    static constexpr const char* kPermissionDenied = "Permission denied";

    static bool CanRead(const Auth& auth, const DbPath& path, const ClosedLocations& closed);
    // `entries`: the locations one write sets and their stored values; `tree`: the tree before
    // it. Records are judged as the whole write leaves them.
    static bool CanWrite(const Auth& auth, const std::vector<std::pair<DbPath, Json>>& entries,
                         const JsonTree& tree);

    static bool IsTally(const Json& value);

private:
    static bool IsGameServicesRecord(const std::string& kind, const Json& value, const Json& before);
};

}  // namespace snortlock::backend
