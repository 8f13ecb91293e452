// The settings calls of the store the suite runs on, opened in the test's own process, and the
// tally history that reads and writes many of them at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BackendProcess.h"
#include "TestStore.h"
#include "backend/Database.h"
#include "backend/PostgresStore.h"
#include "backend/ServerOptions.h"
#include "backend/SqliteStore.h"
#include "backend/studio/TallyHistory.h"

namespace snortlock::backend::testing {
namespace {

// Over PostgreSQL each settings call of the store is one statement.
struct SettingCalls {
    // Atomic because a flush may call the store from another thread while the test polls and
    // resets these counts.
    std::atomic<int> reads{0};
    std::atomic<int> writes{0};
    std::atomic<int> failingReads{0};  // this many reads throw, as when the database is out of reach
    void Read() {
        ++reads;
        // The first check keeps the count from sinking below zero on ordinary reads: set to 1, the
        // next read throws and leaves 0, and later reads go through. A read is counted before it
        // throws.
        if (failingReads > 0 && failingReads-- > 0) throw StoreUnavailable("cannot reach the store");
    }
};

// Sits between the caller and either real store and counts calls, not keys: a GetSettings for 200
// keys adds one to reads.
template <class Base>
class CountingStore : public Base {
public:
    CountingStore(const std::string& where, SettingCalls& calls) : Base(where), calls_(calls) {}
    std::optional<std::string> GetSetting(const std::string& key) override {
        calls_.Read();
        return Base::GetSetting(key);
    }
    Store::Settings GetSettings(const std::vector<std::string>& keys) override {
        calls_.Read();
        return Base::GetSettings(keys);
    }
    void SetSetting(const std::string& key, const std::string& value) override {
        ++calls_.writes;
        Base::SetSetting(key, value);
    }
    void SetSettings(const Store::Settings& settings) override {
        ++calls_.writes;
        Base::SetSettings(settings);
    }

private:
    SettingCalls& calls_;
};

class StoreSettingsTest : public ::testing::Test {
protected:
    StoreSettingsTest() {
        const std::string target = StoreTarget(data.Path()), file = (data.Path() / "store.db").string();
        // An empty target selects a SQLite file inside the test's own directory; anything else is
        // handed to the PostgreSQL store.
        if (target.empty()) store = std::make_unique<CountingStore<SqliteStore>>(file, calls);
        else store = std::make_unique<CountingStore<PostgresStore>>(target, calls);
    }

    // Waits (a few seconds at most) for the tally history's next write.
    void AwaitWrite() {
        // Gives up after 500 sleeps of 20 ms without failing, so the caller's own checks must
        // notice a missing write. The write count must be zero beforehand, or this returns at
        // once.
        for (int wait = 0; wait < 500 && calls.writes == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    static void PutTally(Database& database, const std::string& path, const Json& tally) {
        // A failed ASSERT leaves only this helper, and the test carries on.
        ASSERT_EQ(database.Put(*DbPath::Parse(path), tally, std::nullopt, {}).status, Database::Status::Written);
    }
    static bool AnyReader(const Auth&, const DbPath&) { return true; }

    // Members are destroyed in reverse order: the store goes before the counts it holds by
    // reference and before the directory its file may lie in.
    TempDir data;
    SettingCalls calls;
    std::unique_ptr<Store> store;
};

TEST_F(StoreSettingsTest, SeveralAreReadAtOnceInTheOrderAskedWhateverTheirKeysHold) {
    // What could end an element of an array or a JSON string early, or read as a null.
    const std::vector<std::string> keys = {R"(a"b)", "c,d", "{e}", R"(f\g)", R"(\"},{"h)", "NULL", " spaced ", "", "ünï"};
    Store::Settings given;
    for (const auto& key : keys) given.emplace_back(key, "value of " + key);
    store->SetSettings(given);

    EXPECT_TRUE(store->GetSettings({}).empty());
    EXPECT_TRUE(store->GetSettings({"missing"}).empty());
    // Twelve keys are asked for and nine come back: missing ones are left out, not returned empty,
    // and the rest follow the asked order, here the reverse of the written one.
    std::vector<std::string> asked = {"missing", "f", R"(f\)"};  // near a stored key, not it
    asked.insert(asked.end(), keys.rbegin(), keys.rend());
    Store::Settings expected(given.rbegin(), given.rend());
    EXPECT_EQ(store->GetSettings(asked), expected);
    for (const auto& [key, value] : given) EXPECT_EQ(store->GetSetting(key), value) << key;
}

TEST_F(StoreSettingsTest, SeveralAreWrittenAtOnceAndAKeyGivenTwiceKeepsItsLastValue) {
    store->SetSetting("kept", "old");
    store->SetSettings({{"kept", "first"}, {"other", "1"}, {"kept", "last"}});
    // An empty list is accepted and leaves the stored values alone.
    store->SetSettings({});
    EXPECT_EQ(store->GetSettings({"kept", "other"}), (Store::Settings{{"kept", "last"}, {"other", "1"}}));
}

TEST_F(StoreSettingsTest, TallyHistoryFlushesAnyNumberOfClipsInOneReadAndOneWrite) {
    store->SetSetting("tally_history:c/k0", R"({"2026-12-31T23":[5,6]})");
    Database database(*store, ServerOptions().compactAfter);
    TallyHistory history(database, *store, AnyReader);
    Json tallies = Json::object();
    for (int i = 0; i < 200; ++i) tallies["k" + std::to_string(i)] = {{"laughers", i}, {"notLaughers", 1}};
    // The SetSetting above already counted as a write; without this reset AwaitWrite would return
    // before any flush.
    calls.reads = 0;
    calls.writes = 0;
    PutTally(database, "/votes/c", tallies);
    AwaitWrite();
    EXPECT_EQ(calls.reads, 1);
    EXPECT_EQ(calls.writes, 1);

    auto kept = history.Of("c", "k0");  // the stored history read back and added to
    // The seeded hour comes first with its 5 laughers, then the hour of this write with the 0 and
    // 1 put for k0.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].hour, "2026-12-31T23");
    EXPECT_EQ(kept[0].laughers, 5);
    EXPECT_EQ(kept[1].laughers, 0);
    EXPECT_EQ(kept[1].straight, 1);
    auto last = history.Of("c", "k199");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].laughers, 199);
}

TEST_F(StoreSettingsTest, TallyHistoryGoesOnAfterTheStoreFailedAFlush) {
    Database database(*store, ServerOptions().compactAfter);
    TallyHistory history(database, *store, AnyReader);
    // Set after both objects are built, so that a read during construction cannot use up the one
    // failure.
    calls.failingReads = 1;
    PutTally(database, "/votes/c/k", {{"laughers", 1}, {"notLaughers", 0}});
    // The count reaching 0 shows that a read was tried and failed.
    for (int wait = 0; wait < 500 && calls.failingReads > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(history.Of("c", "k").empty());
    calls.writes = 0;
    PutTally(database, "/votes/c/k", {{"laughers", 2}, {"notLaughers", 0}});
    AwaitWrite();
    auto kept = history.Of("c", "k");
    ASSERT_EQ(kept.size(), 1u);
    // The newer tally stands alone: 2, not 1 + 2 = 3.
    EXPECT_EQ(kept[0].laughers, 2);
}

}  // namespace
}  // namespace snortlock::backend::testing
