#include <random>

#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/Utils.h"
#include "engine/json/JsonConvert.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/prefs/CrashWriter.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/prefs/StatsCrash.h"

using com::Brackenlow::Snortlock::Consts;
using com::Brackenlow::Snortlock::GameController;
using com::Brackenlow::Snortlock::Utils;

class StatsCrash : public TempFolder {};

// The clips registered in a frame are committed together when it ends: after a kill the store
// holds every clip of the frames reported ended, and of the frame after them all or none.
TEST_F(StatsCrash, KilledWriterLeavesTheClipsOfWholeFramesInOrder) {
    const std::string path = File("prefs.db");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    int committed = 0;
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int reported = committed;
        // Odd runs are killed among the frames; even runs at any moment, also while starting.
        ASSERT_NO_FATAL_FAILURE(KillCrashWriterAtRandom(STATS_CRASH_WRITER, path, run % 2 == 1, random, reported));

        engine::PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        auto stats = engine::JsonConvert::DeserializeObject<GameController::Stats>(
            store.GetString(Consts::PLayerPrefs_VideoStats));
        ASSERT_EQ(stats.error, "");  // a writer killed before its first save leaves none
        const auto* category = stats.value ? stats.value->Find(statscrash::kCategory) : nullptr;
        const int count = category ? static_cast<int>(category->videoStats.Count()) : 0;
        EXPECT_TRUE(count == reported || count == reported + statscrash::kClipsPerFrame)
            << count << " clips stored, " << reported << " reported";
        int index = 0;
        if (category)
            for (const auto& [key, entry] : category->videoStats) {
                ASSERT_EQ(key, Utils::GetPrankKey(index++));
                EXPECT_FALSE(entry.watched);
            }
        committed = count;
    }
    EXPECT_GE(committed, 15 * statscrash::kClipsPerFrame);  // each odd run saw a frame end
}
