#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "tests/prefs/PrefsTestSupport.h"

using engine::PreferenceStore;

namespace {

// size bytes that differ from those of another seed at every position.
std::string Text(std::size_t size, int seed = 0) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed)) % 26);
    return text;
}

// Runs sql on the file at path, outside any store.
void Exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A blob literal of text's bytes.
std::string Blob(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string blob = "x'";
    for (unsigned char c : text) (blob += digits[c >> 4]) += digits[c & 15];
    return blob + "'";
}

void ExpectSameKey(const PreferenceStore& expected, const PreferenceStore& actual, const std::string& key) {
    ASSERT_EQ(actual.HasKey(key), expected.HasKey(key)) << key;
    EXPECT_EQ(actual.GetInt(key, -1), expected.GetInt(key, -1)) << key;
    EXPECT_TRUE(actual.GetString(key, "absent") == expected.GetString(key, "absent")) << key;
}

}  // namespace

class PreferenceStoreLargeValue : public TempFolder {};

// After every save a second store on the file must read exactly what the writer holds: the
// value's pieces that a save leaves alone and those it rewrites must add up to the new value.
TEST_F(PreferenceStoreLargeValue, EveryChangeOfALargeValueReadsBackExactly) {
    using Step = std::function<void(PreferenceStore&)>;
    auto set = [](std::string text) { return Step([text](PreferenceStore& s) { s.SetString("big", text); }); };
    auto withByte = [](std::size_t size, std::size_t at, char byte) {
        std::string text = Text(size);
        text[at] = byte;
        return text;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"grows a little at a time, as the stats do",
         {set(Text(3000)), set(Text(3839)), set(Text(3840)), set(Text(3841)), set(Text(7680)), set(Text(7681)),
          set(Text(200000)), set(Text(200007))}},
        {"shrinks to fewer pieces, to one and to nothing",
         {set(Text(200000)), set(Text(50000)), set(Text(7681)), set(Text(3841)), set(Text(100)), set("")}},
        {"one byte changes, the length stays",
         {set(Text(100000)), set(withByte(100000, 50000, '!')), set(withByte(100000, 0, '!')),
          set(withByte(100000, 99999, '!'))}},
        {"zero bytes where the old value ended",
         {set(Text(5000)), set(Text(5000) + std::string(3000, '\0')), set(Text(5000) + std::string(3001, '\0')),
          set(Text(5000) + std::string(2000, '\0'))}},
        {"every byte changes", {set(Text(90000, 1)), set(Text(90000, 2)), set(Text(90001, 3))}},
        {"changes kind, is deleted, comes back",
         {set(Text(200000)), [](PreferenceStore& s) { s.SetInt("big", 7); }, set(Text(200000)),
          [](PreferenceStore& s) { s.DeleteKey("big"); }, set(Text(9000, 4)),
          [](PreferenceStore& s) {
              s.DeleteAll();
              s.SetString("big", Text(9001, 5));
          },
          [](PreferenceStore& s) { s.DeleteAll(); }, set("small")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(std::string(c.name) + ".db");
        PreferenceStore writer;
        ASSERT_TRUE(writer.Open(path));
        writer.SetString("other", Text(20000, 9));
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            c.steps[step](writer);
            ASSERT_TRUE(writer.Save());
            PreferenceStore reader;
            ASSERT_TRUE(reader.Open(path));
            ExpectSameKey(writer, reader, "big");
            ExpectSameKey(writer, reader, "other");
        }
    }
}

// The category stats grow by one clip per save during start-up: the log must grow by a few
// pages, not by the whole value.
TEST_F(PreferenceStoreLargeValue, SmallChangeToALargeValueWritesLittle) {
    const std::string path = File("prefs.db");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    std::string stats = Text(200000);
    store.SetString("PLAYERPREFS_VIDEOSTATS", stats);
    ASSERT_TRUE(store.Save());
    const auto before = std::filesystem::file_size(path + "-wal");
    stats.insert(stats.size() - 2, R"(,"clip5001":{"watched":false})");
    store.SetString("PLAYERPREFS_VIDEOSTATS", stats);
    ASSERT_TRUE(store.Save());
    EXPECT_LT(std::filesystem::file_size(path + "-wal") - before, 64u << 10);
}

// Files written before large values were cut into pieces, or cut another way, or with pieces
// left behind by a key since made small, still read as they were and save correctly.
TEST_F(PreferenceStoreLargeValue, ValuesStoredOtherwiseReadAndSaveAsTheyShould) {
    const std::string path = File("prefs.db");
    const std::string whole = Text(100000, 1);
    const std::string odd = Text(5000, 2) + Text(100, 3) + Text(5000, 4);
    Exec(path,
         "CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
         "CREATE TABLE chunks(key BLOB NOT NULL, seq INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, seq)) "
         "WITHOUT ROWID;"
         "INSERT INTO prefs VALUES(x'77686f6c65', 2, " + Blob(whole) + ");"  // "whole", in its row
         "INSERT INTO prefs VALUES(x'6f6464', 3, NULL);"                     // "odd", in uneven pieces
         "INSERT INTO chunks VALUES(x'6f6464', 0, " + Blob(Text(5000, 2)) + "), (x'6f6464', 1, " +
             Blob(Text(100, 3)) + "), (x'6f6464', 2, " + Blob(Text(5000, 4)) + ");"
         "INSERT INTO prefs VALUES(x'736d616c6c', 2, x'73');"  // "small", with stale pieces
         "INSERT INTO chunks VALUES(x'736d616c6c', 0, x'7a7a'), (x'736d616c6c', 99, x'7a7a');");
    PreferenceStore writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_TRUE(writer.GetString("whole") == whole);
    EXPECT_TRUE(writer.GetString("odd") == odd);
    EXPECT_EQ(writer.GetString("small"), "s");

    writer.SetString("whole", whole + "!");
    writer.SetString("odd", odd.substr(0, 9000) + "?");
    writer.SetString("small", Text(20000, 5));
    ASSERT_TRUE(writer.Save());
    PreferenceStore reader;
    ASSERT_TRUE(reader.Open(path));
    for (const char* key : {"whole", "odd", "small"}) ExpectSameKey(writer, reader, key);
}

// A save that fails halfway (here the disk refuses to grow the log) leaves the file as it was;
// the next save must still write every piece that differs from the file, not from the failed try.
TEST_F(PreferenceStoreLargeValue, SaveAfterAFailedSaveWritesEverythingThatChanged) {
    const std::string path = File("prefs.db");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead
        PreferenceStore store;
        if (!store.Open(path)) _exit(10);
        store.SetString("PLAYERPREFS_VIDEOSTATS", Text(200000, 1));
        if (!store.Save()) _exit(11);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit tight{std::filesystem::file_size(path + "-wal") + (32 << 10), limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tight);
        store.SetString("PLAYERPREFS_VIDEOSTATS", Text(200000, 2));
        if (store.Save()) _exit(12);
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!store.Save()) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10 open, 11 first save, 12 the limited save worked, 13 the last save";
    PreferenceStore reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.GetString("PLAYERPREFS_VIDEOSTATS") == Text(200000, 2));
}
