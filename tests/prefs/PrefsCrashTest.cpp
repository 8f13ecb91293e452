#include <random>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/prefs/CrashBurst.h"
#include "tests/prefs/CrashWriter.h"
#include "tests/prefs/PrefsTestSupport.h"

using engine::PreferenceStore;

namespace {

// Every key must hold the values of one round: the last one reported committed or the next.
void ExpectRound(const PreferenceStore& store, int round) {
    EXPECT_EQ(store.GetFloat("half", -1.0f), round == 0 ? -1.0f : static_cast<float>(round) * 0.5f);
    for (int k = 0; k < crashburst::kTextKeys; ++k) {
        const std::string key = crashburst::TextKey(k);
        if (round == 0) {
            EXPECT_FALSE(store.HasKey(key));
        } else {
            EXPECT_TRUE(store.GetString(key, "absent") == crashburst::Text(round, k)) << key << " round " << round;
        }
    }
    if (round > 0 && round % 3 != 0)
        EXPECT_EQ(store.GetInt("gone", -1), round);
    else
        EXPECT_FALSE(store.HasKey("gone"));
}

}  // namespace

class PrefsCrash : public TempFolder {};

TEST_F(PrefsCrash, WriterKilledAtRandomMomentsLeavesEveryKeyOldOrNew) {
    const std::string path = File("prefs.db");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    int committed = 0;
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int reported = committed;
        // Odd runs are killed inside the burst of saves; even runs at any moment, also while opening.
        ASSERT_NO_FATAL_FAILURE(KillCrashWriterAtRandom(PREFS_CRASH_WRITER, path, run % 2 == 1, random, reported));

        engine::LogCapture log;
        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(log.Lines().size(), 0u) << log.Lines().front().text;
        const int round = store.GetInt("round");
        EXPECT_TRUE(round == reported || round == reported + 1) << "round " << round << ", reported " << reported;
        ExpectRound(store, round);
        committed = round;
    }
    EXPECT_GE(committed, 20);  // each odd run saw a round committed
}
