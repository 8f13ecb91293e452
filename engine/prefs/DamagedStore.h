#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// What one attempt to load an SQLite store file gave: SQLITE_OK, or the failing result code
// and why.
struct StoreLoad {
    int code;
    std::string reason;
};

// Loads the store at path with `load`. A file that is there but is not a readable store (any
// failure but another process holding it) is never deleted: it is renamed aside, with its log,
// as path + ".corrupt" (".corrupt.1" and on when taken), and `load` makes a fresh store. One
// error line, "{owner} -> ...", says what happened; `otherwise` ends the line when no store could
// be made. True when a store is loaded.
bool LoadOrSetAside(const std::string& path, const std::function<StoreLoad(const std::string&)>& load,
                    std::string_view owner, std::string_view otherwise);

}  // namespace engine
