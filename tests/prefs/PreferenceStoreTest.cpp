/*
 * Checks the preference store by writing values of each kind, saving, and reading them back
 * through a second store or after reopening the same file. Writes are held in memory until Save or
 * closing puts them in the file, so most tests use an inner scope or a Close to make the later
 * reads come from disk. The last test drives the static PlayerPrefs front end, whose state is
 * shared by the whole process, through the same cycle.
 */
#include "engine/prefs/PreferenceStore.h"

#include <cmath>
#include <thread>
#include <vector>

#include "engine/prefs/PlayerPrefs.h"
#include "tests/prefs/PrefsTestSupport.h"

using engine::PreferenceStore;
using namespace std::string_literals;

class PreferenceStoreTest : public TempFolder {};

TEST_F(PreferenceStoreTest, ReadsGiveDefaultsForAbsentKeysAndOtherKinds) {
    PreferenceStore store;
    EXPECT_EQ(store.GetInt("PLAYERPREFS_WINS"), 0);
    EXPECT_EQ(store.GetInt("PLAYERPREFS_WINS", 7), 7);
    EXPECT_EQ(store.GetFloat("PLAYERPREFS_MUSICVOLUME", 0.5f), 0.5f);
    EXPECT_EQ(store.GetString("PLAYERPREFS_VIDEOSTATS"), "");
    // From here one key changes kind twice, and a read of a kind it does not hold gives the
    // caller's default without converting the value or removing it.
    store.SetString("k", "text");
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f);
    store.SetInt("k", 3);  // a write of another kind replaces the value
    EXPECT_EQ(store.GetInt("k"), 3);
    EXPECT_EQ(store.GetString("k", "none"), "none");
    EXPECT_TRUE(store.HasKey("k"));
    store.DeleteKey("k");
    EXPECT_FALSE(store.HasKey("k"));
}

TEST_F(PreferenceStoreTest, SavedValuesSurviveReopeningAndUnsavedOnesStayOutOfTheFile) {
    const std::string path = File("nested/folder/prefs.db");
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
        // its negation would not be an int literal.
        store.SetInt("PLAYERPREFS_WINS", -2147483647 - 1);
        store.SetFloat("PLAYERPREFS_SFXVOLUME", 0.1f);
        store.SetFloat("nan", NAN);
        store.SetFloat("inf", -INFINITY);
        store.SetString("PLAYERPREFS_LOCALIZAION_LOCAL", "ar");
        ASSERT_TRUE(store.Save());
        // Set after the Save, so it is only pending when the reader opens the file. At the end of
        // the scope the reader is destroyed first and then the store, whose closing writes this
        // value.
        store.SetInt("unsaved", 1);

        PreferenceStore reader;  // a second process would see the same
        ASSERT_TRUE(reader.Open(path));
        EXPECT_FALSE(reader.HasKey("unsaved"));
        EXPECT_EQ(reader.GetInt("PLAYERPREFS_WINS"), -2147483647 - 1);
    }
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("PLAYERPREFS_WINS"), -2147483647 - 1);
    EXPECT_EQ(store.GetFloat("PLAYERPREFS_SFXVOLUME"), 0.1f);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetFloat("inf"), -INFINITY);
    EXPECT_EQ(store.GetString("PLAYERPREFS_LOCALIZAION_LOCAL"), "ar");
    EXPECT_EQ(store.GetInt("unsaved"), 1) << "closing saves what is pending";
}

TEST_F(PreferenceStoreTest, DeletionsReachTheFileOnSave) {
    const std::string path = File("prefs.db");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    for (const char* key : {"a", "b", "c"}) store.SetInt(key, 1);
    ASSERT_TRUE(store.Save());
    store.DeleteKey("b");
    ASSERT_TRUE(store.Save());
    {
        PreferenceStore reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_TRUE(reader.HasKey("a"));
        EXPECT_FALSE(reader.HasKey("b"));
    }
    store.DeleteAll();
    store.SetInt("after", 2);  // a key written after DeleteAll in the same save survives it
    ASSERT_TRUE(store.Save());
    // Closing and opening the same object drops what it held in memory, so the checks below see
    // what DeleteAll did to the rows already in the file.
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 2);
}

TEST_F(PreferenceStoreTest, KeysAndValuesOfAnyContentComeBackByteForByte) {
    std::string megabytes(3 << 20, '\0');
    // The sum gives bytes from 1 to 255 and no NUL: i = 0 gives 1, i = 1 gives 132, i = 2 gives 1
    // + 262 % 255 = 8.
    for (std::size_t i = 0; i < megabytes.size(); ++i) megabytes[i] = static_cast<char>(1 + i * 131 % 255);
    // The s suffix makes a std::string of the literal's full length; a plain literal would end at
    // the embedded NUL and leave the rest untested.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"'; DROP TABLE prefs; --", "\"quoted\" and 'single' \\ back"},
        {"ключ 🔑 مفتاح", "ünïcødé ضحك 🎉 \u200f"},
        {"\x01\x7f\xff\xfe"s, "bytes \x80\xc0 not utf-8 \0 with a NUL"s},
        {"PLAYERPREFS_VIDEOSTATS", megabytes},
        {std::string(100000, 'k'), "long key"},
    };
    const std::string path = File("prefs.db");
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        for (const auto& [key, value] : cases) store.SetString(key, value);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(store.HasKey(key)) << key.substr(0, 40);
        // The default differs from each stored value, so a lost key cannot pass as the empty one.
        // EXPECT_TRUE keeps megabytes of text out of a failure message.
        EXPECT_TRUE(store.GetString(key, "absent") == value) << key.substr(0, 40);
    }
}

TEST_F(PreferenceStoreTest, ThreadsMayWriteAndSaveAtOnce) {
    const std::string path = File("prefs.db");
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&store, t] {
                for (int i = 0; i < 200; ++i) {
                    // Each thread writes its own 200 keys, such as "t2.15", so the final contents
                    // do not depend on how the threads interleave, though their saves overlap.
                    store.SetInt("t" + std::to_string(t) + "." + std::to_string(i), i);
                    if (i % 10 == 0) store.Save();
                }
            });
        for (auto& thread : threads) thread.join();
        // Saved again after the join, since the last save inside a thread comes at i = 190 and
        // leaves nine later keys pending.
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 200; ++i) ASSERT_EQ(store.GetInt("t" + std::to_string(t) + "." + std::to_string(i), -1), i);
}

TEST_F(PreferenceStoreTest, PlayerPrefsLivesInMemoryUntilOpened) {
    engine::PlayerPrefs::SetInt("PLAYERPREFS_SHARES", 4);
    EXPECT_TRUE(engine::PlayerPrefs::Save());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_SHARES"), 4);
    const std::string path = File("prefs.db");
    ASSERT_TRUE(engine::PlayerPrefs::Open(path));
    EXPECT_EQ(engine::PlayerPrefs::Path(), path);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("PLAYERPREFS_SHARES")) << "the file's contents replace memory";
    engine::PlayerPrefs::SetInt("PLAYERPREFS_SHARES", 5);
    engine::PlayerPrefs::Close();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("PLAYERPREFS_SHARES"));
    ASSERT_TRUE(engine::PlayerPrefs::Open(path));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_SHARES"), 5);
    // Leaves the shared store closed, so that it does not keep using this test's file afterwards.
    engine::PlayerPrefs::Close();
}
