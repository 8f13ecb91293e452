#pragma once
#include <cstdint>
#include <string>

#include "Assets/_Content/__Scripts/SingletonSerialized.h"
#include "engine/json/Dictionary.h"
#include "engine/json/JsonCodec.h"

namespace com::Brackenlow::Snortlock {

// The component that runs the challenge. This part keeps the records it handles and the
// per-clip watched flags (the category stats) in the preference store.
class GameController : public SingletonSerialized<GameController> {
public:
    // One clip of the online catalogue as the controller handles it. Two records are the same
    // clip when category and key match, whatever their url and cache path.
    struct Prank {
        std::string category;
        std::string video;
        std::string url;
        std::string cachePath;

        friend bool operator==(const Prank& a, const Prank& b) {
            return a.category == b.category && a.video == b.video;
        }
    };

    struct VideoStats {
        bool watched = false;  // began playing since its category was last reset
    };

    struct CategoryStats {
        engine::Dictionary<std::string, VideoStats> videoStats;  // by clip key
    };

    // The cause shown on the error panel.
    enum class ErrorType : std::int32_t { Connection = 0, Loading = 1, Video = 2 };

    using Stats = engine::Dictionary<std::string, CategoryStats>;

    // Reads the stored category stats; on a first run (or stored text that cannot be read,
    // which is reported once) starts empty and stores that at once.
    void LoadStats();
    // Writes the whole category stats under PLAYERPREFS_VIDEOSTATS and saves the store.
    void SaveStats();
    // Registers a clip the catalogue reported, unwatched when new, and saves the stats.
    void RefreshStats(const std::string& category, const std::string& video);

    Stats stats;  // by category name, in the order the catalogue reported them
};

SNORTLOCK_JSON_RECORD(GameController::VideoStats, watched)
SNORTLOCK_JSON_RECORD(GameController::CategoryStats, videoStats)

}  // namespace com::Brackenlow::Snortlock
