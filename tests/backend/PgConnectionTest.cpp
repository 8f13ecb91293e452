// Statements sent together on one connection: their results, a failure midway, and a connection
// cut off while they run.
#include "backend/PgConnection.h"

#include <gtest/gtest.h>

#include "PostgresCluster.h"
#include "backend/Store.h"

namespace snortlock::backend::testing {
namespace {

class PgConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresCluster::Shared().CreateDatabase("pipeline");
        target = PostgresCluster::Shared().Target("pipeline");
        PgConnection(target).Exec("CREATE TABLE IF NOT EXISTS kept(n INTEGER)");
        PgConnection(target).Exec("DELETE FROM kept");
    }
    int64_t Kept() { return PgConnection(target).Exec("SELECT COUNT(*) FROM kept").Int(0, 0); }
    // A transaction of three inserts, the second with `second` as its value.
    static std::vector<PgConnection::Statement> Inserts(const std::string& second) {
        return {{"BEGIN", {}},
                {"INSERT INTO kept(n) VALUES($1)", {"1"}},
                {"INSERT INTO kept(n) VALUES($1)", {second}},
                {"INSERT INTO kept(n) VALUES($1) RETURNING n", {"3"}},
                {"COMMIT", {}}};
    }

    std::string target;
};

TEST_F(PgConnectionTest, StatementsSentTogetherAnswerInTheirOrderAndRunAgainPrepared) {
    PgConnection connection(target);
    for (int round = 0; round < 2; ++round) {
        auto results = connection.ExecTogether(Inserts("2"));
        ASSERT_EQ(results.size(), 5u);
        EXPECT_EQ(results[3].Text(0, 0), "3");
    }
    EXPECT_EQ(Kept(), 6);
}

// A statement that fails skips those after it and rolls its transaction back; the connection
// serves the next statements, together or alone.
TEST_F(PgConnectionTest, AFailureMidwayKeepsNothingAndLeavesTheConnectionUsable) {
    PgConnection connection(target);
    EXPECT_THROW(connection.ExecTogether(Inserts("not a number")), StoreError);
    EXPECT_EQ(Kept(), 0);
    EXPECT_EQ(connection.Exec("SELECT 1").Text(0, 0), "1");
    connection.ExecTogether(Inserts("2"));
    EXPECT_EQ(Kept(), 3);
}

// Cut off by the database server while its statements run: unavailable, nothing kept, and the
// next call reaches the database anew.
TEST_F(PgConnectionTest, AConnectionCutOffMidwayIsUnavailableAndReconnects) {
    PgConnection connection(target);
    const std::string pid = connection.Exec("SELECT pg_backend_pid()").Text(0, 0);
    auto cut = Inserts("2");
    cut.insert(cut.begin() + 2, {"SELECT pg_terminate_backend($1::int)", {pid}});
    EXPECT_THROW(connection.ExecTogether(cut), StoreUnavailable);
    EXPECT_EQ(Kept(), 0);
    connection.ExecTogether(Inserts("2"));
    EXPECT_EQ(Kept(), 3);
}

}  // namespace
}  // namespace snortlock::backend::testing
