#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <thread>

#include "ServerFixture.h"
#include "StoreFile.h"
#include "backend/PgConnection.h"

namespace snortlock::backend::testing {
namespace {

class ConditionalWriteTest : public ServerFixture {
protected:
    httplib::Result PutIfMatch(const std::string& path, const std::string& etag, const Json& value,
                               const httplib::Headers& auth) {
        httplib::Headers headers = auth;
        headers.emplace("if-match", etag);
        headers.emplace("X-Firebase-ETag", "true");
        return client->Put(path.c_str(), headers, value.dump(), "application/json");
    }
    // A conditional write named as the game's client names its verdicts.
    httplib::Result NamedPut(const std::string& path, const std::string& id, const std::string& etag,
                             const Json& value, httplib::Headers auth = {}) {
        auth.emplace("X-Write-Id", id);
        return PutIfMatch(path, etag, value, auth);
    }
};

TEST_F(ConditionalWriteTest, WritesOnlyWhenTheEtagMatches) {
    auto admin = server->AdminHeaders();
    httplib::Headers withEtag = admin;
    withEtag.emplace("X-Firebase-ETag", "true");

    // An absent location reads as null with a fixed tag, so "create only if nothing is there" is
    // an ordinary conditional write with `null_etag`.
    auto empty = client->Get("/t.json", withEtag);
    EXPECT_EQ(empty->get_header_value("ETag"), "null_etag");
    EXPECT_EQ(empty->body, "null");

    auto created = PutIfMatch("/t.json", "null_etag", {{"n", 1}}, admin);
    ASSERT_EQ(created->status, 200);
    std::string etag = created->get_header_value("ETag");
    EXPECT_NE(etag, "null_etag");
    // The tag returned by a write equals the one a read gives, so a client can chain writes
    // without reading in between.
    EXPECT_EQ(client->Get("/t.json", withEtag)->get_header_value("ETag"), etag);

    // A stale ETag: refused with the current value and its ETag.
    auto stale = PutIfMatch("/t.json", "null_etag", {{"n", 99}}, admin);
    EXPECT_EQ(stale->status, 412);
    EXPECT_EQ(Json::parse(stale->body), (Json{{"n", 1}}));
    EXPECT_EQ(stale->get_header_value("ETag"), etag);
    EXPECT_EQ(AdminGet("/t"), (Json{{"n", 1}}));

    httplib::Headers deleteWrong = admin;
    deleteWrong.emplace("if-match", "not-the-etag");
    EXPECT_EQ(client->Delete("/t.json", deleteWrong)->status, 412);
    httplib::Headers deleteRight = admin;
    deleteRight.emplace("if-match", etag);
    EXPECT_EQ(client->Delete("/t.json", deleteRight)->status, 200);
    EXPECT_TRUE(AdminGet("/t").is_null());

    // The location was just deleted, so `null_etag` does match here. The 400 is thus for a patch
    // that has a condition at all, not for a stale tag.
    httplib::Headers patchMatch = admin;
    patchMatch.emplace("if-match", "null_etag");
    EXPECT_EQ(client->Patch("/t.json", patchMatch, R"({"a":1})", "application/json")->status, 400);
}

// Players racing on one tally with read / increment / conditional write: none lost, none doubled.
TEST_F(ConditionalWriteTest, ConcurrentTransactionsOnOneTallyAreExact) {
    server->AddToCatalogue("c1", {"k1"});
    AdminPut("/votes/c1/k1", {{"laughers", 0}, {"notLaughers", 0}});
    constexpr int kPlayers = 8, kVerdicts = 15;
    std::atomic<int> conflicts{0};
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p) {
        players.emplace_back([&] {
            Json session = server->SignUp();
            std::string path = "/votes/c1/k1.json?auth=" + session["idToken"].get<std::string>();
            auto player = server->Client();
            for (int v = 0; v < kVerdicts; ++v) {
                auto read = player->Get(path.c_str(), {{"X-Firebase-ETag", "true"}});
                Json value = Json::parse(read->body);
                std::string etag = read->get_header_value("ETag");
                for (;;) {
                    value["laughers"] = value["laughers"].get<int>() + 1;
                    auto write = player->Put(path.c_str(), {{"if-match", etag}, {"X-Firebase-ETag", "true"}},
                                             value.dump(), "application/json");
                    if (write->status == 200) break;
                    ASSERT_EQ(write->status, 412);
                    ++conflicts;
                    value = Json::parse(write->body);
                    etag = write->get_header_value("ETag");
                }
            }
        });
    }
    for (auto& player : players) player.join();
    EXPECT_EQ(AdminGet("/votes/c1/k1"), (Json{{"laughers", kPlayers * kVerdicts}, {"notLaughers", 0}}));
}

// A client that lost the answer to a named write sends it again, possibly on a value another
// writer moved on meanwhile: the repeat is answered as written and counts nothing, also after
// the server was killed and restarted. A name the server never applied is written as usual.
TEST_F(ConditionalWriteTest, ARepeatedWriteIdIsAnsweredAsWrittenWithoutApplyingAgain) {
    server->AddToCatalogue("c1", {"k1"});
    AdminPut("/votes/c1/k1", {{"laughers", 1}, {"notLaughers", 0}});
    Json session = server->SignUp();
    const std::string path = "/votes/c1/k1.json?auth=" + session["idToken"].get<std::string>();
    auto named = [&](const std::string& id) {
        return httplib::Headers{{"X-Firebase-ETag", "true"}, {"X-Write-Id", id}};
    };
    auto addLaugher = [&](const std::string& id) {
        auto read = client->Get(path.c_str(), named(id));
        EXPECT_EQ(read->get_header_value("X-Write-Id"), id) << "a read that names a write says the server keeps ids";
        Json value = Json::parse(read->body);
        value["laughers"] = value["laughers"].get<int>() + 1;
        httplib::Headers headers = named(id);
        headers.emplace("if-match", read->get_header_value("ETag"));
        return client->Put(path.c_str(), headers, value.dump(), "application/json");
    };

    auto first = addLaugher("verdict-a");
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("X-Write-Id"), "verdict-a");
    AdminPut("/votes/c1/k1/notLaughers", 1);  // another player's verdict lands before the repeat
    auto repeat = addLaugher("verdict-a");
    ASSERT_EQ(repeat->status, 200);
    EXPECT_EQ(Json::parse(repeat->body), (Json{{"laughers", 2}, {"notLaughers", 1}})) << "the value as it is";
    EXPECT_EQ(repeat->get_header_value("ETag"), client->Get(path.c_str(), named("x"))->get_header_value("ETag"));

    server->Stop(SIGKILL);
    Start();
    EXPECT_EQ(addLaugher("verdict-a")->status, 200);
    EXPECT_EQ(AdminGet("/votes/c1/k1"), (Json{{"laughers", 2}, {"notLaughers", 1}}));
    EXPECT_EQ(addLaugher("verdict-b")->status, 200);
    EXPECT_EQ(AdminGet("/votes/c1/k1"), (Json{{"laughers", 3}, {"notLaughers", 1}}));

    // Outside input: a name that is no plain token is refused before anything is written.
    httplib::Headers bad = named(std::string(65, 'x'));
    bad.emplace("if-match", "null_etag");
    EXPECT_EQ(client->Put(path.c_str(), bad, "{}", "application/json")->status, 400);
}

// Other players' verdicts on the same clip do not push a landed write's id out: a retry long
// after it, on the stale ETag, still counts nothing. Ids are kept for 30 days, and per writer.
TEST_F(ConditionalWriteTest, AnAppliedWriteIdIsKeptWhateverTheTrafficOfItsPath) {
    server->AddToCatalogue("c1", {"k1"});
    AdminPut("/votes/c1/k1", {{"laughers", 0}, {"notLaughers", 0}});
    auto pathFor = [](const Json& session) {
        return "/votes/c1/k1.json?auth=" + session["idToken"].get<std::string>();
    };
    const std::string mine = pathFor(server->SignUp()), theirs = pathFor(server->SignUp());
    const Json verdict = {{"laughers", 1}, {"notLaughers", 0}};
    const std::string before = client->Get(mine.c_str(), {{"X-Firebase-ETag", "true"}})->get_header_value("ETag");
    auto first = NamedPut(mine, "verdict-a", before, verdict);
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("X-Write-Id-Retention"), "2592000");

    std::string etag = first->get_header_value("ETag");
    for (int i = 1; i <= 1200; ++i) {
        auto other = NamedPut(theirs, "other-" + std::to_string(i), etag, {{"laughers", 1}, {"notLaughers", i}});
        ASSERT_EQ(other->status, 200) << i;
        etag = other->get_header_value("ETag");
    }
    const Json landed = {{"laughers", 1}, {"notLaughers", 1200}};
    auto retry = NamedPut(mine, "verdict-a", before, verdict);
    ASSERT_EQ(retry->status, 200);
    EXPECT_EQ(Json::parse(retry->body), landed) << "answered as written, not applied again";
    EXPECT_EQ(retry->get_header_value("X-Write-Id"), "verdict-a");
    EXPECT_EQ(retry->get_header_value("X-Write-Id-Retention"), "2592000");
    // Another writer's id of the same name is a write of its own: judged by its ETag.
    EXPECT_EQ(NamedPut(theirs, "verdict-a", before, verdict)->status, 412);

    // Aged in the store: kept up to 30 days, forgotten once older and another write expires it.
    auto ageAndRetry = [&](int days) {
        if (ChosenStore() == TestStore::Sqlite)
            StoreFile(data.Path()).Run("UPDATE write_ids SET at = strftime('%s', 'now') - ? * 86400 WHERE id = 'verdict-a'",
                                       {std::to_string(days)});
        else
            PgConnection(StoreTarget(data.Path()))
                .Exec("UPDATE write_ids SET at = extract(epoch FROM now())::bigint - $1 * 86400 WHERE id = 'verdict-a'",
                      {std::to_string(days)});
        auto read = client->Get(theirs.c_str(), {{"X-Firebase-ETag", "true"}});
        EXPECT_EQ(NamedPut(theirs, "expiry-" + std::to_string(days), read->get_header_value("ETag"),
                           Json::parse(read->body))
                      ->status,
                  200);
        return NamedPut(mine, "verdict-a", before, verdict)->status;
    };
    EXPECT_EQ(ageAndRetry(29), 200);
    EXPECT_EQ(ageAndRetry(31), 412);
    EXPECT_EQ(AdminGet("/votes/c1/k1"), landed);
}

// A large table is read from a copy of the tree that writes reach a moment later: a read
// right after a write still shows it, and its ETag is the one a conditional write matches.
TEST_F(ConditionalWriteTest, ALargeTableReadRightAfterAWriteShowsIt) {
    Json table = Json::object();
    for (int i = 0; i < 300; ++i) table["k" + std::to_string(i)] = -1;
    AdminPut("/table", table);
    httplib::Headers withEtag = server->AdminHeaders();
    withEtag.emplace("X-Firebase-ETag", "true");
    for (int i = 0; i < 40; ++i) {
        AdminPut("/table/k" + std::to_string(i), i);
        auto read = client->Get("/table.json", withEtag);
        ASSERT_TRUE(read);
        ASSERT_EQ(Json::parse(read->body)["k" + std::to_string(i)], i);
        if (i % 10 == 0) {
            table = Json::parse(read->body);
            table["k0"] = i;
            EXPECT_EQ(PutIfMatch("/table.json", read->get_header_value("ETag"), table, server->AdminHeaders())->status, 200);
        }
    }
    EXPECT_EQ(AdminGet("/table")["k0"], 30);
}

// Ids an older server kept per path, without their writer, still count as applied.
TEST_F(ConditionalWriteTest, AWriteIdKeptByAnOlderServerStillCountsAsApplied) {
    SKIP_UNLESS_SQLITE_STORE();
    server->AddToCatalogue("c1", {"k1"});
    AdminPut("/votes/c1/k1", {{"laughers", 1}, {"notLaughers", 0}});
    const std::string path = "/votes/c1/k1.json?auth=" + server->SignUp()["idToken"].get<std::string>();
    EXPECT_EQ(server->Stop(SIGTERM), 0);
    {
        StoreFile store(data.Path());
        store.Run("DROP TABLE write_ids");
        store.Run("CREATE TABLE write_ids(seq INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL,"
                  " id TEXT NOT NULL, at INTEGER NOT NULL)");
        store.Run("INSERT INTO write_ids(path, id, at) VALUES('/votes/c1/k1', 'verdict-old', strftime('%s', 'now'))");
    }
    Start();
    auto repeat = NamedPut(path, "verdict-old", "null_etag", {{"laughers", 1}, {"notLaughers", 0}});
    ASSERT_EQ(repeat->status, 200);
    EXPECT_EQ(Json::parse(repeat->body), (Json{{"laughers", 1}, {"notLaughers", 0}}));
}

}  // namespace
}  // namespace snortlock::backend::testing
