/*
 * Checks who may read and write which locations of the database, through plain requests and
 * through event streams. SetUp seeds the tree as admin and signs up one player, whose token and
 * uid the tests then use. The larger tests are tables of cases: Query turns the requester into a
 * query string, and Send or Open makes the request. The cases of a table share one server and run
 * in order, so an accepted write is the starting point of the rows after it.
 */
#include "backend/Rules.h"

#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

const std::string kCatalogue = "/flamelink/environments/production/content/database/en-US/c/videos";
const std::string kPromotion = "/flamelink/environments/production/content/crossPromotion/en-US";
const std::string kVersions = "/flamelink/environments/production/content/gameVersion/en-US";
const std::string kClosed = "/.settings/closed.json";

// Whose credentials a request carries. On database paths a missing token is answered by the rules,
// with 200 or 403, while a forged one gets 401 before any rule could grant or refuse the request.
enum class Who { Anonymous, Player, ForgedToken, Admin };

struct RuleCase {
    Who who;
    std::string method;
    std::string path;  // "{uid}" stands for the player's uid
    std::string body;
    int status;
    bool conditional = false;  // sent with an if-match that does not match
};

class RulesTest : public ServerFixture {
protected:
    // The base SetUp comes first because it starts the server and makes the client that AdminPut
    // uses.
    void SetUp() override {
        ServerFixture::SetUp();
        Json catalogue = {{"k", {{"uniqueKey", "k"}, {"url", "http://x/k.mp4"}}}};
        // Adds k2 to k9 beside k, so that the patches below name clips the catalogue holds. A
        // refusal of k3 or k7 is then due to the tally sent and not to an unknown clip.
        for (int i = 2; i <= 9; ++i) catalogue["k" + std::to_string(i)] = {{"uniqueKey", "k" + std::to_string(i)}};
        catalogue["record-of-u"] = {{"uniqueKey", "u"}};  // a clip named by its uniqueKey alone
        AdminPut(kCatalogue, catalogue);
        AdminPut(kPromotion, {{"g", {{"title", "G"}}}});
        AdminPut(kVersions, {{"g", {{"minAndroidVersion", "1.0.0.1"}}}});
        // The starting tally is 5 and 2. The first table raises laughers to 6 with a whole record
        // and then notLaughers to 3 through the child path.
        AdminPut("/votes/c/k", {{"laughers", 5}, {"notLaughers", 2}});
        AdminPut("/private", {{"x", 1}});
        session = server->SignUp();
        uid = session["localId"];
    }

    std::string Query(Who who) const {
        switch (who) {
            case Who::Player: return "?auth=" + session["idToken"].get<std::string>();
            // The player's real token with one character appended: well formed up to its end, but
            // no longer the string the server issued.
            case Who::ForgedToken: return "?auth=" + session["idToken"].get<std::string>() + "x";
            case Who::Admin: return "?auth=" + server->AdminCredential();
            case Who::Anonymous: break;
        }
        return "";
    }

    // Sends one case with the credentials of its requester. `path` is passed separately because
    // the caller has already put the real uid into it. A method other than GET, PUT or PATCH goes
    // out as DELETE.
    httplib::Result Send(const RuleCase& c, const std::string& path) {
        // kClosed already ends in .json, so it must not go through Address, which would append the
        // suffix again.
        std::string target = (path == kClosed ? path : Address(path)) + Query(c.who);
        httplib::Headers headers;
        if (c.conditional) headers.emplace("if-match", "stale");
        if (c.method == "GET") return client->Get(target.c_str(), headers);
        if (c.method == "PUT") return client->Put(target.c_str(), headers, c.body, "application/json");
        if (c.method == "PATCH") return client->Patch(target.c_str(), headers, c.body, "application/json");
        return client->Delete(target.c_str(), headers);
    }

    int Status(Who who, const std::string& path) { return client->Get((Address(path) + Query(who)).c_str())->status; }
    std::unique_ptr<EventStreamReader> Open(Who who, const std::string& path) {
        return std::make_unique<EventStreamReader>(server->Url(), Address(path) + Query(who));
    }
    // Closes (true) or reopens (null) locations; the closed ones afterwards.
    Json ChangeClosed(const Json& changes) {
        auto result = client->Patch(kClosed.c_str(), server->AdminHeaders(), changes.dump(), "application/json");
        EXPECT_TRUE(result && result->status == 200) << (result ? result->body : "no answer");
        // Parsing with exceptions off turns a malformed body into a discarded value, and a missing
        // answer gives null. Either way the caller's comparison fails and the test reports it
        // instead of ending in an exception.
        return result ? Json::parse(result->body, nullptr, false) : Json();
    }

    Json session;
    std::string uid;
};

// Runs every row against the same tree and compares the whole tree before and after each refusal,
// so a partly applied write would show even when the status is right.
TEST_F(RulesTest, PlayersReadTheContentAndWriteOnlyWellFormedTallies) {
    const std::string tally = "/votes/c/k";
    // Row order matters: wins is set to 12, then 11 is refused and 13 accepted, because a lower
    // score may not replace a higher one. A patch key may be a path: k5/laughers and
    // k5/notLaughers together make a complete tally, while k7/laughers alone leaves half of one
    // and takes the valid k6 entries down with it. The count 2147483648 is one more than a signed
    // 32-bit integer holds. The clip u is accepted although its catalogue key is record-of-u,
    // since its uniqueKey matches.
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
        {Who::Player, "PATCH", "/votes/c", R"({"k5/laughers":1,"k5/notLaughers":0})", 200},
        // One bad entry refuses the whole patch, wherever it stands among good ones.
        {Who::Player, "PATCH", "/votes/c", R"({"k6/laughers":1,"k6/notLaughers":0,"k7/laughers":1})", 403},
        {Who::Player, "PATCH", "/votes/c", R"({"a":{"laughers":1,"notLaughers":0},"k/notLaughers":-1})", 403},
        {Who::Player, "PATCH", "/", R"({"votes/c/k8":{"laughers":1,"notLaughers":0},"private/x":2})", 403},
        {Who::Player, "PATCH", "/votes", R"({"c/k9/laughers":1,"c/k9/notLaughers":1,"c/k9/more":1})", 403},
        // A tally only of a clip the catalogue of its category holds.
        {Who::Player, "PUT", "/votes/c/unknown", R"({"laughers":1,"notLaughers":0})", 403},
        {Who::Player, "PUT", "/votes/c/u", R"({"laughers":1,"notLaughers":0})", 200},
        {Who::Player, "PUT", "/votes/other/k", R"({"laughers":1,"notLaughers":0})", 403},
        {Who::Player, "PATCH", "/votes/c", R"({"k2/laughers":1,"unknown":{"laughers":1,"notLaughers":0}})", 403},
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
        // A mismatch would answer the current value: no condition where the player cannot read.
        {Who::Player, "PUT", "/private", "1", 403, true},
        {Who::Player, "DELETE", "/gameServices/someone-else", "", 403, true},
        {Who::Player, "PUT", tally, R"({"laughers":9,"notLaughers":9})", 412, true},
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        // The 5 is the length of "{uid}". One replacement is enough because no path holds the
        // placeholder twice.
        if (auto at = path.find("{uid}"); at != std::string::npos) path.replace(at, 5, uid);
        SCOPED_TRACE(c.method + " " + path + " " + c.body);
        // The empty path reads the root, so the snapshot covers locations the request did not name
        // as well.
        Json before = AdminGet("");
        auto result = Send(c, path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << result->body;
        if (c.status != 200) {
            // A mismatch answers the current value; a refusal only an error.
            EXPECT_EQ(Json::parse(result->body).contains("error"), c.status != 412);
            EXPECT_EQ(AdminGet(""), before) << "a refused request changed the tree";
        }
    }
    // What the accepted writes add up to: k from two PUTs, k2, k4, k5 and u from one request each.
    // The absence of k3, k6, k7, k8 and k9 shows that no refused patch left a part behind.
    EXPECT_EQ(AdminGet("/votes/c"), (Json{{"k", {{"laughers", 6}, {"notLaughers", 3}}},
                                         {"k2", {{"laughers", 0}, {"notLaughers", 1}}},
                                         {"k4", {{"laughers", 2}, {"notLaughers", 0}}},
                                         {"k5", {{"laughers", 1}, {"notLaughers", 0}}},
                                         {"u", {{"laughers", 1}, {"notLaughers", 0}}}}));
}

// Shows that something did not happen without waiting for a timeout. Events arrive in the order of
// the writes, so an event caused by the refused patch would come before that of the marker.
TEST_F(RulesTest, ARefusedPatchReachesNoListener) {
    auto stream = Listen("/votes");
    // The first event is the state at the time of connecting. It is taken off here so that the
    // next one must come from a write.
    ASSERT_TRUE(stream->Next());
    std::string target = "/votes/c.json" + Query(Who::Player);
    // k6 is a valid tally and k7 is not. A server that announced entries while still checking them
    // would already have sent k6.
    auto refused = client->Patch(target.c_str(), R"({"k6":{"laughers":1,"notLaughers":0},"k7":{"laughers":-1}})",
                                 "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    // An accepted write after the refused one. The listener is on /votes, so the path in its event
    // is /marker, relative to that location.
    AdminPut("/votes/marker", true);
    auto event = stream->Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->data, (Json{{"path", "/marker"}, {"data", true}}));
}

// Uses the same player token for both streams, so the location alone decides. The refusal is an
// HTTP status on opening; the allowed stream starts with an event whose data field holds the whole
// value of the location.
TEST_F(RulesTest, StreamsFollowTheReadRules) {
    auto refused = Listen("/private", session["idToken"]);
    EXPECT_EQ(refused->Status(), 403);
    auto allowed = Listen(kPromotion, session["idToken"]);
    auto first = allowed->Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data["data"], (Json{{"g", {{"title", "G"}}}}));
}

// The admin closes a location to every other reader: the streams that can no longer read theirs
// get cancel and end, the others go on; reopening restores the reads.
TEST_F(RulesTest, ClosingALocationCancelsTheStreamsThatCanNoLongerReadIt) {
    // The parent of kCatalogue, used to close a location from above the one being read.
    const std::string category = "/flamelink/environments/production/content/database/en-US/c";
    struct Case {
        std::string closed;
        Who who;
        std::string listened;
        // Whether the stream must end. When false, it has to stay open and deliver a later write.
        bool cancelled;
    };
    // A stream is cancelled when the closed location lies above, at or below the one it listens
    // to. Closing /votes/c/k therefore ends a stream on /votes/c, but closing /votes/c2 does not:
    // paths are compared by whole segments and not by leading characters. Closing the catalogue
    // leaves the votes readable, and the admin keeps reading what is closed.
    const std::vector<Case> cases = {
        {category, Who::Player, kCatalogue, true},
        {kCatalogue, Who::Player, kCatalogue + "/k", true},
        {"/votes/c/k", Who::Player, "/votes/c", true},  // the stream would show the closed record
        {kPromotion, Who::Anonymous, kPromotion, true},
        {kCatalogue, Who::Player, "/votes/c", false},
        {"/votes/c2", Who::Player, "/votes/c", false},  // a sibling whose name starts the same
        {kCatalogue, Who::Admin, kCatalogue, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed + " while reading " + c.listened);
        auto stream = Open(c.who, c.listened);
        // Taking the initial event proves the stream was established before the location closes,
        // so what follows is a cancellation and not a refusal on opening.
        ASSERT_TRUE(stream->Next());
        // The answer lists all closed locations. Exactly one entry also confirms that the previous
        // case reopened its own.
        EXPECT_EQ(ChangeClosed({{c.closed, true}}), Json::array({c.closed}));
        if (c.cancelled) {
            auto event = stream->Next();
            ASSERT_TRUE(event);
            EXPECT_EQ(event->name, "cancel");
            EXPECT_EQ(event->data, "Permission denied");
            EXPECT_TRUE(stream->WaitEnded());
            // The closure must hold for newcomers too, both for a new stream and for a plain read.
            EXPECT_EQ(Open(c.who, c.listened)->Status(), 403);
            EXPECT_EQ(Status(c.who, c.listened), 403);
        } else {
            // Written as admin because the player may not write here. It arrives as the next event
            // only if the stream survived and got no cancel before it.
            AdminPut(c.listened + "/marker", true);
            auto event = stream->Next();
            ASSERT_TRUE(event);
            EXPECT_EQ(event->data, (Json{{"path", "/marker"}, {"data", true}}));
            // Putting null deletes the marker, so the next case starts from the seeded tree again.
            AdminPut(c.listened + "/marker", nullptr);
        }
        EXPECT_EQ(ChangeClosed({{c.closed, nullptr}}), Json::array());
        // Reopening alone restores access; the same credentials work again without a new sign-in.
        EXPECT_EQ(Status(c.who, c.listened), 200);
    }
}

// The closed list has its own access rule: anyone but the admin gets 401, for reading as well as
// writing, where the database rules would say 403. PUT replaces the list with an array of paths,
// and PATCH takes an object of path to true, false or null.
TEST_F(RulesTest, OnlyTheAdminChangesTheClosedLocations) {
    // The PUT of "/x", "y/z/" and "/x" leaves /x and /y/z: slashes are normalised and the
    // duplicate is dropped. The PATCH then takes out /x with null, adds /w, and its false for /v
    // closes nothing.
    const Json afterwards = Json::array({"/w", "/y/z"});
    const std::vector<RuleCase> cases = {
        {Who::Admin, "PUT", kClosed, R"(["/x", "y/z/", "/x"])", 200},
        {Who::Admin, "PATCH", kClosed, R"({"/x": null, "w": true, "/v": false})", 200},
        {Who::Player, "PATCH", kClosed, R"({"/a": true})", 401},
        {Who::Player, "GET", kClosed, "", 401},
        {Who::Anonymous, "PUT", kClosed, "[]", 401},
        {Who::Admin, "PATCH", kClosed, R"({"/a.b": true})", 400},
        {Who::Admin, "PATCH", kClosed, R"({"/a": 1})", 400},
        {Who::Admin, "PATCH", kClosed, R"(["/a"])", 400},
        {Who::Admin, "PUT", kClosed, R"({"/a": true})", 400},
        {Who::Admin, "PUT", kClosed, R"(["/a", 3])", 400},
        {Who::Admin, "PUT", kClosed, "not json", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.body);
        auto result = Send(c, c.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << result->body;
        if (c.status != 200) {
            EXPECT_TRUE(Json::parse(result->body).contains("error"));
        }
    }
    // Read once after all cases. It checks the result of the two accepted changes and, at the same
    // time, that none of the refused requests altered the list.
    EXPECT_EQ(Json::parse(client->Get(kClosed.c_str(), server->AdminHeaders())->body), afterwards);
}

}  // namespace
}  // namespace snortlock::backend::testing
