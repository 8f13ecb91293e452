// Two servers' databases over one PostgreSQL store, in one test program, with the other's
// commit made to land at the moments a batch of writes is most exposed to it.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "PostgresCluster.h"
#include "backend/Database.h"
#include "backend/PostgresStore.h"
#include "backend/ServerOptions.h"

namespace snortlock::backend::testing {
namespace {

// A store whose next batch commit runs `beforeWrite` first, and whose next read of the log runs
// `afterLogRead` after it: what another process commits just then.
class RacedStore : public PostgresStore {
public:
    using PostgresStore::PostgresStore;
    std::function<void()> beforeWrite;
    std::function<void()> afterLogRead;

    CommittedBatch CommitBatch(const std::vector<BatchWrite>& writes) override {
        if (beforeWrite) std::exchange(beforeWrite, {})();
        return PostgresStore::CommitBatch(writes);
    }
    std::vector<Change> ChangesAfter(int64_t seq) override {
        auto changes = PostgresStore::ChangesAfter(seq);
        if (afterLogRead) std::exchange(afterLogRead, {})();
        return changes;
    }
};

class SharedStoreWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string database = "w_" + std::to_string(getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (auto& c : database) c = std::isalnum(static_cast<unsigned char>(c)) ? std::tolower(c) : '_';
        PostgresCluster::Shared().CreateDatabase(database);
        const std::string target = PostgresCluster::Shared().Target(database);
        storeA = std::make_unique<RacedStore>(target);
        storeB = std::make_unique<RacedStore>(target);
        a = std::make_unique<Database>(*storeA, ServerOptions().compactAfter);
        b = std::make_unique<Database>(*storeB, ServerOptions().compactAfter);
    }
    static Database::Outcome Put(Database& at, const Json& value, const std::optional<std::string>& ifMatch,
                                 const std::string& id = "") {
        return at.Put(tally, value, ifMatch, {}, {"player", id});
    }
    static Json Value(Database& at) {
        at.CatchUp();
        return at.Read(tally).value;
    }

    static inline const DbPath tally = *DbPath::Parse("/votes/c/k");
    std::unique_ptr<RacedStore> storeA, storeB;
    std::unique_ptr<Database> a, b;
};

// Both decide on the same value; the one decided before the other's commit landed (at, above
// or below its location) is decided again, and finds the value moved on. Neither is lost,
// neither counts twice.
TEST_F(SharedStoreWriteTest, AWriteDecidedBeforeAnotherProcessCommittedIsDecidedAgain) {
    struct Case {
        const char* name;
        const char* bPath;  // where B's commit lands
        Json bValue;
        const char* aPath;  // A's conditional write
        Json aValue;
    };
    const Case cases[] = {
        {"at", "/votes/c/k", 1, "/votes/c/k", 1},
        {"above", "/votes/c", {{"k", 1}}, "/votes/c/k", 1},
        {"below", "/votes/c/k", 1, "/votes/c", {{"k", 1}}},
        {"at the root", "/", {{"votes", {{"c", {{"k", 1}}}}}}, "/votes/c/k", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Put(*a, 0, std::nullopt).status, Database::Status::Written);
        ASSERT_EQ(Value(*b), 0);
        const DbPath aPath = *DbPath::Parse(c.aPath);
        a->CatchUp();
        const std::string before = JsonTree::Etag(a->Read(aPath).value);
        Database::Outcome fromB{};
        storeA->beforeWrite = [&] { fromB = b->Put(*DbPath::Parse(c.bPath), c.bValue, std::nullopt, {}); };
        auto fromA = a->Put(aPath, c.aValue, before, {}, {"player", std::string("a-") + c.name});
        EXPECT_EQ(fromB.status, Database::Status::Written);
        EXPECT_EQ(fromA.status, Database::Status::EtagMismatch);
        EXPECT_EQ(Value(*a), 1);
        EXPECT_EQ(Value(*b), 1);
    }
}

// The retry of a write that landed on A reaches B, where it passes as new: it is answered as
// written, and what was written after the first landing stays.
TEST_F(SharedStoreWriteTest, ARetryOnAnotherProcessOfAWriteThatLandedIsARepeat) {
    struct Case {
        const char* name;
        bool landsDuringTheBatch;  // else before B decides
    };
    for (const auto& c : {Case{"before", false}, Case{"during the batch", true}}) {
        SCOPED_TRACE(c.name);
        const std::string id = std::string("w") + (c.landsDuringTheBatch ? "1" : "0");
        auto land = [&] {
            ASSERT_EQ(Put(*a, 5, std::nullopt, id).status, Database::Status::Written);
            ASSERT_EQ(Put(*a, 7, std::nullopt).status, Database::Status::Written);
        };
        if (c.landsDuringTheBatch) storeB->beforeWrite = land;
        else land();
        auto retry = Put(*b, 5, std::nullopt, id);
        EXPECT_EQ(retry.status, Database::Status::Written);
        EXPECT_TRUE(retry.repeated);
        EXPECT_EQ(retry.current.value, 7);
        EXPECT_EQ(Value(*a), 7);
        EXPECT_EQ(Value(*b), 7);
    }
}

// A read that comes while a read of the log is under way, which began before a write was
// acknowledged, waits for one of its own: it sees the write.
TEST_F(SharedStoreWriteTest, AReadAfterAnAcknowledgedWriteSeesItThoughACatchUpWasUnderWay) {
    Put(*a, 1, std::nullopt);
    ASSERT_EQ(Value(*b), 1);
    std::thread late;
    storeB->afterLogRead = [&] {
        ASSERT_EQ(Put(*a, 2, std::nullopt).status, Database::Status::Written);
        late = std::thread([&] { EXPECT_EQ(Value(*b), 2); });
        // The late read finds this read of the log under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    b->CatchUp();
    late.join();
}

}  // namespace
}  // namespace snortlock::backend::testing
