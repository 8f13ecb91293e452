#include "Assets/_Content/__Scripts/GameController.h"

#include "Assets/_Content/__Scripts/Consts.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/json/JsonConvert.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(GameController);

using engine::PlayerPrefs;

void GameController::LoadStats() {
    auto stored = engine::JsonConvert::DeserializeObject<Stats>(PlayerPrefs::GetString(Consts::PLayerPrefs_VideoStats));
    if (stored.value) {
        stats = std::move(*stored.value);
        return;
    }
    // Watched flags only steer which clip comes next, so unreadable ones are started afresh.
    if (!stored.error.empty())
        engine::Log::Error(engine::Format("GameController -> Stored video stats cannot be read ({0}); starting empty.",
                                          stored.error));
    stats = Stats();
    SaveStats();
}

void GameController::SaveStats() {
    PlayerPrefs::SetString(Consts::PLayerPrefs_VideoStats, engine::JsonConvert::SerializeObject(stats));
    PlayerPrefs::Save();
}

void GameController::RefreshStats(const std::string& category, const std::string& video) {
    // Indexing adds a missing category or clip with its defaults, keeping what is there.
    stats[category].videoStats[video];
    SaveStats();
}

}  // namespace com::Brackenlow::Snortlock
