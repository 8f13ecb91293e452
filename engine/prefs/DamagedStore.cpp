/*
 * Gives a store's loader up to two tries at one path: first on the file as found, then, if that
 * fails and the file can be renamed away, on the emptied path. PreferenceStore passes its Load,
 * which has closed its connection by the time a failure gets here, so the rename never moves a
 * database still open in this call.
 */
#include "engine/prefs/DamagedStore.h"

#include <sqlite3.h>

#include <filesystem>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The first free name beside path for a store that could not be read.
std::string AsideName(const std::string& path) {
    std::string name = path + ".corrupt";
    // With path.corrupt and path.corrupt.1 both taken, this stops at path.corrupt.2, so an earlier
    // damaged copy is not overwritten.
    for (int n = 1; std::filesystem::exists(name); ++n) name = path + ".corrupt." + std::to_string(n);
    return name;
}

}  // namespace

bool LoadOrSetAside(const std::string& path, const std::function<StoreLoad(const std::string&)>& load,
                    std::string_view owner, std::string_view otherwise) {
    std::error_code ignored;
    std::filesystem::path file(path);
    // Asked before load runs, because opening may itself create the file; the symlink test also
    // counts a link whose target is missing.
    const bool existed = std::filesystem::exists(file, ignored) || std::filesystem::is_symlink(file, ignored);
    const std::string prefix = std::string(owner) + " -> ";

    StoreLoad first = load(path);
    if (first.code == SQLITE_OK) return true;
    if (!existed || first.code == SQLITE_BUSY || first.code == SQLITE_LOCKED) {
        // Nothing there to set aside, or another process holds it: leave the file alone.
        Log::Error(prefix + Format("Cannot open the store {0}: {1}. {2}", path, first.reason, otherwise));
        return false;
    }

    const std::string aside = AsideName(path);
    std::error_code moved;
    std::filesystem::rename(file, aside, moved);
    if (moved) {
        Log::Error(prefix + Format("The store {0} cannot be read ({1}) nor set aside ({2}). {3}", path, first.reason,
                                   moved.message(), otherwise));
        return false;
    }
    // SQLite finds a log by the database's name, so it must move along; left here, it would sit
    // beside the fresh store.
    std::filesystem::rename(path + "-wal", aside + "-wal", ignored);
    std::filesystem::remove(path + "-shm", ignored);

    StoreLoad fresh = load(path);
    if (fresh.code != SQLITE_OK) {
        Log::Error(prefix + Format("The store {0} cannot be read ({1}); it was kept as {2}, and no new store can be "
                                   "made ({3}). {4}",
                                   path, first.reason, aside, fresh.reason, otherwise));
        return false;
    }
    Log::Error(prefix + Format("The store {0} cannot be read ({1}); it was kept as {2} and replaced by an empty store.",
                               path, first.reason, aside));
    return true;
}

}  // namespace engine
