#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

const std::string kCatalogue = "/flamelink/environments/production/content/database/en-US/c/videos";
const std::string kPromotion = "/flamelink/environments/production/content/crossPromotion/en-US";
const std::string kVersions = "/flamelink/environments/production/content/gameVersion/en-US";

enum class Who { Anonymous, Player, ForgedToken };

struct RuleCase {
    Who who;
    std::string method;
    std::string path;  // "{uid}" stands for the player's uid
    std::string body;
    int status;
};

class RulesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        AdminPut(kCatalogue, {{"k", {{"uniqueKey", "k"}, {"url", "http://x/k.mp4"}}}});
        AdminPut(kPromotion, {{"g", {{"title", "G"}}}});
        AdminPut(kVersions, {{"g", {{"minAndroidVersion", "1.0.0.1"}}}});
        AdminPut("/votes/c/k", {{"laughers", 5}, {"notLaughers", 2}});
        AdminPut("/private", {{"x", 1}});
        session = server->SignUp();
        uid = session["localId"];
    }

    httplib::Result Send(const RuleCase& c, const std::string& path) {
        std::string target = Address(path);
        if (c.who == Who::Player) target += "?auth=" + session["idToken"].get<std::string>();
        if (c.who == Who::ForgedToken) target += "?auth=" + session["idToken"].get<std::string>() + "x";
        if (c.method == "GET") return client->Get(target.c_str());
        if (c.method == "PUT") return client->Put(target.c_str(), c.body, "application/json");
        if (c.method == "PATCH") return client->Patch(target.c_str(), c.body, "application/json");
        return client->Delete(target.c_str());
    }

    Json session;
    std::string uid;
};

TEST_F(RulesTest, PlayersReadTheContentAndWriteOnlyWellFormedTallies) {
    const std::string tally = "/votes/c/k";
    const std::vector<RuleCase> cases = {
        {Who::Anonymous, "GET", kPromotion, "", 200},
        {Who::Anonymous, "GET", kVersions, "", 200},
        {Who::Anonymous, "GET", kCatalogue, "", 403},
        {Who::Anonymous, "GET", tally, "", 403},
        {Who::Anonymous, "GET", "/", "", 403},
        {Who::Player, "GET", kCatalogue, "", 200},
        {Who::Player, "GET", tally, "", 200},
        {Who::Player, "GET", "/private", "", 403},
        {Who::Player, "GET", "/", "", 403},
        {Who::ForgedToken, "GET", kCatalogue, "", 401},
        {Who::Player, "PUT", tally, R"({"laughers":6,"notLaughers":2})", 200},
        {Who::Player, "PUT", tally + "/notLaughers", "3", 200},
        {Who::Player, "PATCH", "/votes/c", R"({"k2":{"laughers":0,"notLaughers":1}})", 200},
        {Who::Player, "PATCH", "/votes/c/k4", R"({"laughers":2,"notLaughers":0})", 200},
        {Who::Player, "PATCH", "/votes/c/k4", R"({"laughers":3,"extra":0})", 403},
        {Who::Player, "PUT", tally, R"({"laughers":-1,"notLaughers":2})", 403},
        {Who::Player, "PUT", tally, R"({"laughers":1.5,"notLaughers":2})", 403},
        {Who::Player, "PUT", tally, R"({"laughers":1,"notLaughers":2,"extra":1})", 403},
        {Who::Player, "PUT", tally, R"({"laughers":1})", 403},
        {Who::Player, "PUT", tally, R"({"laughers":"1","notLaughers":2})", 403},
        {Who::Player, "PUT", tally, R"({"laughers":2147483648,"notLaughers":2})", 403},
        {Who::Player, "PUT", tally + "/laughers", R"("many")", 403},
        {Who::Player, "DELETE", tally, "", 403},
        {Who::Player, "PUT", "/votes/c", R"({"k":{"laughers":0,"notLaughers":0}})", 403},
        {Who::Player, "PATCH", "/votes/c", R"({"k3":{"laughers":"a","notLaughers":0}})", 403},
        {Who::Player, "PUT", kCatalogue + "/k/url", R"("http://evil/")", 403},
        {Who::Player, "PUT", kPromotion + "/g/title", R"("X")", 403},
        {Who::Anonymous, "PUT", tally, R"({"laughers":9,"notLaughers":9})", 403},
        {Who::ForgedToken, "PUT", tally, R"({"laughers":9,"notLaughers":9})", 401},
        {Who::Player, "PUT", "/gameServices/{uid}/achievements/first_win", "true", 200},
        {Who::Player, "PUT", "/gameServices/{uid}/leaderboards/wins", "12", 200},
        {Who::Player, "GET", "/gameServices/{uid}", "", 200},
        {Who::Player, "PUT", "/gameServices/someone-else/achievements/first_win", "true", 403},
        {Who::Player, "GET", "/gameServices/someone-else", "", 403},
        {Who::Player, "PUT", "/gameServices/{uid}/leaderboards/wins", "-4", 403},
        {Who::Player, "PUT", "/gameServices/{uid}/leaderboards/wins", "11", 403},
        {Who::Player, "PUT", "/gameServices/{uid}/leaderboards/wins", "13", 200},
        {Who::Player, "PUT", "/gameServices/{uid}/achievements/first_win", R"("yes")", 403},
        {Who::Player, "PUT", "/gameServices/{uid}/coins", "100", 403},
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        if (auto at = path.find("{uid}"); at != std::string::npos) path.replace(at, 5, uid);
        SCOPED_TRACE(c.method + " " + path + " " + c.body);
        Json before = AdminGet("");
        auto result = Send(c, path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << result->body;
        if (c.status != 200) {
            EXPECT_TRUE(Json::parse(result->body).contains("error"));
            EXPECT_EQ(AdminGet(""), before) << "a refused request changed the tree";
        }
    }
    EXPECT_EQ(AdminGet("/votes/c"), (Json{{"k", {{"laughers", 6}, {"notLaughers", 3}}},
                                         {"k2", {{"laughers", 0}, {"notLaughers", 1}}},
                                         {"k4", {{"laughers", 2}, {"notLaughers", 0}}}}));
}

TEST_F(RulesTest, StreamsFollowTheReadRules) {
    auto refused = Listen("/private", session["idToken"]);
    EXPECT_EQ(refused->Status(), 403);
    auto allowed = Listen(kPromotion, session["idToken"]);
    auto first = allowed->Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data["data"], (Json{{"g", {{"title", "G"}}}}));
}

}  // namespace
}  // namespace snortlock::backend::testing
