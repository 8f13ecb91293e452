/*
 * Exercises PreferenceStore::Open on files it cannot use as they are. Three tests put a damaged or
 * foreign file at the path and pass its exact bytes to ExpectReplaced, which checks the log, the
 * copy kept aside and that the new store can be saved and reopened. The other two do their own
 * checks: one starts with a kept copy already there, the other uses a path that cannot be opened.
 */
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/prefs/PrefsTestSupport.h"

using engine::PreferenceStore;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A store with enough data that cutting it in half breaks its pages.
void MakeStore(const std::string& path) {
    // The store is destroyed on return, so the caller reads and cuts the file only once its writer
    // is gone.
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    // 200 values of 900 bytes make 180000 bytes of text, far above the 8192 the truncation test
    // asks for.
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(900, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(store.Save());
}

}  // namespace

class PreferenceStoreCorrupt : public TempFolder {
protected:
    // Opens the damaged store: it must come up empty and usable, with one error naming the file,
    // and the damaged bytes kept aside.
    void ExpectReplaced(const std::string& path, const std::string& damaged) {
        // Must exist before Open, as the error is logged there; it also spans the reopening below,
        // so a second report would raise the count to 2.
        engine::LogCapture log;
        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(path + " cannot be read"), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find("replaced by an empty store"), std::string::npos);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary file.
        EXPECT_TRUE(ReadFile(path + ".corrupt") == damaged) << "the damaged bytes are kept as they were";
        // MakeStore writes "key1", so this also shows that nothing readable in a truncated store
        // is carried over.
        EXPECT_FALSE(store.HasKey("key1"));

        store.SetInt("PLAYERPREFS_WINS", 3);
        ASSERT_TRUE(store.Save());
        store.Close();
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(store.GetInt("PLAYERPREFS_WINS"), 3);
        EXPECT_EQ(log.Lines().size(), 1u) << "reported once";
    }
};

TEST_F(PreferenceStoreCorrupt, GarbageFileIsKeptAsideAndReplaced) {
    const std::string path = File("prefs.db");
    const std::string garbage = "this is not a database, just some player's bytes\n" + std::string(5000, '\x5a');
    WriteFile(path, garbage);
    ExpectReplaced(path, garbage);
}

TEST_F(PreferenceStoreCorrupt, TruncatedStoreIsKeptAsideAndReplaced) {
    const std::string path = File("prefs.db");
    MakeStore(path);
    std::string bytes = ReadFile(path);
    // With more than 8192 bytes, the half that stays is over 4096: the file still starts like a
    // real database and only its later part is lost.
    ASSERT_GT(bytes.size(), 8192u);
    bytes.resize(bytes.size() / 2);
    WriteFile(path, bytes);
    ExpectReplaced(path, bytes);
}

TEST_F(PreferenceStoreCorrupt, DatabaseOfAnotherShapeIsKeptAsideAndReplaced) {
    const std::string path = File("prefs.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // A valid SQLite file whose table has the expected name but other columns, so it is the
    // table's shape that must get it rejected.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data TEXT); INSERT INTO prefs VALUES('a','b')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ExpectReplaced(path, ReadFile(path));
}

TEST_F(PreferenceStoreCorrupt, SecondCorruptionKeepsTheFirstAside) {
    const std::string path = File("prefs.db");
    // The name for the kept copy is already taken; the new one must go to ".corrupt.1" and not
    // overwrite it.
    WriteFile(path + ".corrupt", "older damage");
    WriteFile(path, "newer damage, still not a database at all, long enough to have a header");
    engine::LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(ReadFile(path + ".corrupt"), "older damage");
    EXPECT_EQ(ReadFile(path + ".corrupt.1"), "newer damage, still not a database at all, long enough to have a header");
}

TEST_F(PreferenceStoreCorrupt, UnusablePathLeavesAWorkingStoreInMemory) {
    const std::string blocker = File("file");
    WriteFile(blocker, "x");
    const std::string path = blocker + "/prefs.db";  // a folder that cannot exist
    engine::LogCapture log;
    PreferenceStore store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_EQ(log.Count("PlayerPrefs -> Cannot open the store " + path), 1);
    EXPECT_FALSE(store.IsOpen());
    store.SetInt("k", 1);
    // With no file open, Save still reports success and the value stays readable from memory.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.GetInt("k"), 1);
    EXPECT_EQ(ReadFile(blocker), "x");
}
