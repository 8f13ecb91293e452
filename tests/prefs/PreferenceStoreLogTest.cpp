#include <filesystem>
#include <string>

#include "engine/prefs/PreferenceStore.h"
#include "tests/prefs/PrefsTestSupport.h"

using engine::PreferenceStore;

namespace {

// About 200 KB that differ from those of the round before at every byte, so that every save
// rewrites all of the value's pages instead of the few that differ.
std::string LargeText(int round) {
    std::string text(200000 + round % 7, static_cast<char>('a' + round % 26));
    text.replace(0, std::to_string(round).size(), std::to_string(round));
    return text;
}

}  // namespace

class PreferenceStoreLogTest : public TempFolder {};

// Back-to-back saves never leave the background checkpoint a moment in which the whole log is
// copied, which SQLite needs before it starts the log over; the log must stay bounded anyway.
TEST_F(PreferenceStoreLogTest, BurstOfLargeSavesKeepsTheLogBoundedAndEveryValue) {
    const std::string path = File("prefs.db");
    // The limit, plus what one save of the text adds (its pages and their frame headers).
    const std::uintmax_t bound = PreferenceStore::kLogLimitBytes + (1 << 20);
    // Twice the limit's worth of log, had it never started over.
    const int rounds = 2 * PreferenceStore::kLogLimitBytes / 200000;
    std::uintmax_t largest = 0;
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        for (int round = 1; round <= rounds; ++round) {
            store.SetString("PLAYERPREFS_VIDEOSTATS", LargeText(round));
            store.SetInt("PLAYERPREFS_WINS", round);
            ASSERT_TRUE(store.Save());
            largest = std::max(largest, std::filesystem::file_size(path + "-wal"));
        }
        EXPECT_LE(largest, bound);
        EXPECT_EQ(store.GetString("PLAYERPREFS_VIDEOSTATS"), LargeText(rounds));
    }
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_TRUE(reopened.GetString("PLAYERPREFS_VIDEOSTATS") == LargeText(rounds));
    EXPECT_EQ(reopened.GetInt("PLAYERPREFS_WINS"), rounds);
}
