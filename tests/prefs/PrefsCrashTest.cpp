#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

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
    std::uniform_int_distribution<int> pauseMicros(0, 6000);

    int committed = 0;
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        CrashWriter writer = StartCrashWriter(PREFS_CRASH_WRITER, path);
        ASSERT_GT(writer.pid, 0);
        std::int32_t report = 0;
        int reported = committed;
        // Odd runs are killed inside the burst of saves; even runs at any moment, also while opening.
        if (run % 2 == 1 && read(writer.reports, &report, sizeof report) == sizeof report) reported = report;
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
        kill(writer.pid, SIGKILL);
        while (read(writer.reports, &report, sizeof report) == sizeof report) reported = report;
        close(writer.reports);
        int status = 0;
        waitpid(writer.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed by itself, exit code " << WEXITSTATUS(status);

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
