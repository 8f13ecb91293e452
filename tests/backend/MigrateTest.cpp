// `migrate` moves a seeded, played SQLite folder into an empty PostgreSQL database: the same
// server on the same folder then answers from PostgreSQL exactly as before.
#include <gtest/gtest.h>
#include <signal.h>

#include "BackendProcess.h"
#include "PostgresCluster.h"

namespace snortlock::backend::testing {
namespace {

// The seeded list of videos; its first key names the video whose tally the test votes on.
const std::string kCatalogue = "/flamelink/environments/production/content/database/en-US/1709378831993/videos";

// Gives each test a data folder and an empty database of its own, and helpers to migrate, serve
// and read. The same folder can be served with or without the PostgreSQL store, which makes the
// answers before and after comparable.
class MigrateTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& cluster = PostgresCluster::Shared();
        // The process id and the test's name keep parallel runs apart. Characters other than
        // letters and digits become underscores and letters become lower case, so the name needs
        // no quoting in SQL.
        std::string database = "m_" + std::to_string(getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (auto& c : database) c = std::isalnum(static_cast<unsigned char>(c)) ? std::tolower(c) : '_';
        cluster.CreateDatabase(database);
        target = cluster.Target(database);
    }
    std::pair<int, std::string> Migrate() {
        return BackendProcess::Run({"migrate", "--data", data.Path().string(), "--store", target});
    }
    // Without arguments the server uses the folder's own store; with "--store" and the target it
    // uses the PostgreSQL database.
    std::unique_ptr<BackendProcess> Serve(const std::vector<std::string>& store = {}) {
        return std::make_unique<BackendProcess>(data.Path(), store);
    }
    // The tree as a server on another port hands it out: its file addresses moved with it.
    static Json Moved(const Json& tree, const std::string& from, const std::string& to) {
        std::string text = tree.dump();
        // The search goes on after the inserted text, so an address that contains the old one is
        // not replaced again and the loop ends.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return Json::parse(text);
    }
    static Json Config(const BackendProcess& server) {
        auto result = server.Client()->Post("/v1/projects/snortlock/namespaces/firebase:fetch?key=test", "{}",
                                            "application/json");
        // A missing answer is recorded as a failure and returned as null, so the test goes on
        // instead of dereferencing an empty result.
        EXPECT_TRUE(result);
        return result ? Json::parse(result->body)["entries"] : Json();
    }
    static Json Get(const BackendProcess& server, const std::string& target, const httplib::Headers& headers = {}) {
        auto result = server.Client()->Get(target.c_str(), headers);
        EXPECT_TRUE(result);
        return result ? Json::parse(result->body) : Json();
    }

    TempDir data;
    std::string target;
};

// Changes one thing of each kind on the first server (a vote, an event, the config, a closed
// location), records the answers, migrates, and asks a server on the new store the same questions.
TEST_F(MigrateTest, ASeededPlayedFolderRoundTripsAndANonEmptyDatabaseIsRefused) {
    ASSERT_EQ(BackendProcess::Run({"seed", "--data", data.Path().string(), "--media", SampleMedia().string()}).first, 0);
    auto server = Serve();
    const auto admin = server->AdminHeaders();
    Json player = server->SignUp();
    const std::string auth = "?auth=" + player["idToken"].get<std::string>();
    const std::string tally = "/votes/1709378831993/" + Get(*server, kCatalogue + ".json" + auth).begin().key() + ".json";
    // The header asks for the value's ETag, which the conditional write below has to send back.
    auto read = server->Client()->Get((tally + auth).c_str(), {{"X-Firebase-ETag", "true"}});
    Json verdict = Json::parse(read->body);
    verdict["laughers"] = verdict["laughers"].get<int>() + 1;
    // The same headers serve the first write and the later retry. By then the ETag is out of date,
    // so only the write id can make the retry succeed.
    const httplib::Headers named = {{"if-match", read->get_header_value("ETag")}, {"X-Write-Id", "verdict-1"}};
    ASSERT_EQ(server->Client()->Put((tally + auth).c_str(), named, verdict.dump(), "application/json")->status, 200);
    server->Client()->Post("/v1/analytics:collect?key=test",
                           R"({"client_id":"c","events":[{"name":"custom_lang","params":{"lang":"en"}}]})",
                           "application/json");
    ASSERT_EQ(server->Client()->Put("/admin/config", admin, R"({"entries":{"loading_period":"12"}})", "application/json")->status,
              204);
    ASSERT_EQ(server->Client()->Patch("/.settings/closed.json", admin, R"({"/promotion":true})", "application/json")->status,
              200);
    // Read after the last change and before the stop, as this is the state the migrated server
    // must reproduce.
    const Json tree = Get(*server, "/.json", admin), events = Get(*server, "/admin/events", admin);
    const std::string before = server->Url();
    const Json config = Config(*server);
    EXPECT_EQ(config["loading_period"], "12");
    // The server has to be down before the migration, so nothing is written to the folder while it
    // is copied. A clean end on SIGTERM gives status 0.
    EXPECT_EQ(server->Stop(SIGTERM), 0);

    auto [migrated, out] = Migrate();
    ASSERT_EQ(migrated, 0) << out;
    server = Serve({"--store", target});
    // The restarted server may listen on another port, and the tree contains addresses with the
    // old one, so the expected tree is rewritten before comparing.
    EXPECT_EQ(Get(*server, "/.json", server->AdminHeaders()), Moved(tree, before, server->Url()));
    EXPECT_EQ(Get(*server, "/admin/events", server->AdminHeaders()), events);
    EXPECT_EQ(Config(*server), config);
    // The same tokens, the same closed locations, the same ids applied.
    EXPECT_EQ(server->Client()->Get((tally + auth).c_str())->status, 200);
    // The refresh token was issued before the migration, so a 200 with the same user id shows that
    // accounts and their tokens came along.
    auto refreshed = server->Client()->Post("/v1/token?key=test",
                                            "grant_type=refresh_token&refresh_token=" +
                                                player["refreshToken"].get<std::string>(),
                                            "application/x-www-form-urlencoded");
    ASSERT_EQ(refreshed->status, 200);
    EXPECT_EQ(Json::parse(refreshed->body)["user_id"], player["localId"]);
    // The player's token is valid, as the tally read above shows, so the 403 comes from the
    // location closed before the migration.
    EXPECT_EQ(server->Client()->Get(("/promotion.json" + auth).c_str())->status, 403);
    // Sent with the old ETag and the old write id. The 200 shows that the new store knows the id
    // as already applied.
    auto retry = server->Client()->Put((tally + auth).c_str(), named, verdict.dump(), "application/json");
    ASSERT_EQ(retry->status, 200);
    EXPECT_EQ(Get(*server, tally, server->AdminHeaders()), verdict) << "not applied again";
    EXPECT_EQ(server->Stop(SIGTERM), 0);

    // The second run finds the data of the first and must refuse with exit status 1.
    EXPECT_EQ(Migrate().first, 1) << "the database is not empty now";
    server = Serve({"--store", target});
    // Still the tree recorded before the first migration, so neither the retried write nor the
    // refused run has altered it.
    EXPECT_EQ(Get(*server, "/.json", server->AdminHeaders()), Moved(tree, before, server->Url()))
        << "a refused migration changes nothing";
}

}  // namespace
}  // namespace snortlock::backend::testing
