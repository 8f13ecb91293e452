/*
 * Checks the server's services outside the database rules over HTTP: remote config, analytics,
 * push messages, file downloads, house ads and the request log. The fixture gives each
 * ServicesTest a fresh server, so expected totals such as the number of stored events count only
 * what that test sent. Analytics go in through Collect and are read back through the admin's event
 * list, which is how the tests see what was stored and for whom. The log test starts its own
 * process instead, because it needs the server's error output in a file.
 */
#include <gtest/gtest.h>

#include <regex>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "RawConnection.h"
#include "tests/support/ChildProcess.h"
#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

namespace fs = std::filesystem;

class ServicesTest : public ServerFixture {
protected:
    // Without an etag the request carries no condition and gets the full state. With one, the
    // server can answer that nothing changed since that template.
    httplib::Result Fetch(const std::string& etag = {}) {
        httplib::Headers headers;
        if (!etag.empty()) headers.emplace("If-None-Match", etag);
        return client->Post("/v1/projects/snortlock/namespaces/firebase:fetch?key=test", headers,
                            R"({"appId":"app","appInstanceId":"i1","sdkVersion":"1"})", "application/json");
    }
    // Wraps the entries in the envelope the endpoint expects and returns only the status. A null
    // value stands for removing that entry.
    int PutConfig(const Json& entries) {
        return client->Put("/admin/config", server->AdminHeaders(), Json{{"entries", entries}}.dump(), "application/json")
            ->status;
    }
    httplib::Result Collect(const Json& body, const httplib::Headers& headers = {}) {
        return client->Post("/v1/analytics:collect?key=test", headers, body.dump(), "application/json");
    }
    // Headers that send a request as the signed-up player. Leaving them out makes Collect
    // anonymous.
    static httplib::Headers As(const Json& session) {
        return {{"Authorization", "Bearer " + session["idToken"].get<std::string>()}};
    }
    // The stored events in the order they were accepted, which the tests rely on when they index
    // into the list.
    Json Events() { return Json::parse(client->Get("/admin/events", server->AdminHeaders())->body); }
};

// Walks one template through its states in order: none yet, filled, unchanged for a client that
// has it, changed, and emptied. Each step builds on the configuration left by the one before.
TEST_F(ServicesTest, RemoteConfigAnswersEachTemplateState) {
    EXPECT_EQ(Json::parse(Fetch()->body), (Json{{"state", "NO_TEMPLATE"}}));
    EXPECT_EQ(PutConfig({{"a", "1"}}), 204);
    EXPECT_EQ(PutConfig({{"a", "1"}}), 204);
    // Values must be strings, so the number is refused. The fetch that follows still finds "1",
    // which shows the refused write left the template alone.
    EXPECT_EQ(PutConfig({{"a", 1}}), 400);
    auto update = Fetch();
    EXPECT_EQ(Json::parse(update->body), (Json{{"entries", {{"a", "1"}}}, {"state", "UPDATE"}}));
    std::string etag = update->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    // The etag of the last answer is sent back, and the reply is the state alone, without entries.
    EXPECT_EQ(Json::parse(Fetch(etag)->body), (Json{{"state", "NO_CHANGE"}}));
    EXPECT_EQ(PutConfig({{"b", "x"}}), 204);
    // The old etag no longer matches after b is put, so the client gets the update together with a
    // different etag for its next fetch.
    auto changed = Fetch(etag);
    EXPECT_EQ(Json::parse(changed->body)["state"], "UPDATE");
    EXPECT_NE(changed->get_header_value("ETag"), etag);
    // Removing the last entries leaves a template that exists but is empty. The server tells this
    // apart from NO_TEMPLATE, the state before the first PUT.
    EXPECT_EQ(PutConfig({{"a", nullptr}, {"b", nullptr}}), 204);
    EXPECT_EQ(Json::parse(Fetch()->body), (Json{{"state", "EMPTY_CONFIG"}}));
    EXPECT_EQ(client->Put("/admin/config", R"({"entries":{}})", "application/json")->status, 401);
}

// Sends two good batches, then several bad ones, and only afterwards reads the store. Events from
// a refused batch would show up as extra entries.
TEST_F(ServicesTest, AnalyticsStoresWholeValidBatchesWithUserAndTime) {
    Json session = server->SignUp();
    Json batch = {{"client_id", "install-1"},
                  {"events",
                   {{{"name", "custom_prank"}, {"params", {{"reaction", "laughed"}}}},
                    {{"name", "custom_time"}, {"params", {{"show_delay", 1.25}}}}}}};
    EXPECT_EQ(Collect(batch, {{"Authorization", "Bearer " + session["idToken"].get<std::string>()}})->status, 204);
    // No token and no params: the event is filed under "client:" plus the client id, and its
    // params are stored as an empty object.
    EXPECT_EQ(Collect({{"client_id", "install-2"}, {"events", {{{"name", "custom_lang"}}}}})->status, 204);

    Json tooMany = {{"client_id", "c"}, {"events", Json::array()}};
    // 26 events are one more than the 25 per batch that the rate test below sends with success.
    for (int i = 0; i < 26; ++i) tooMany["events"].push_back({{"name", "e"}});
    // Each body has one thing wrong: too many events, a name of 41 characters, a dash in a name, a
    // leading digit, a nested parameter, no events, no client_id. The second one starts with a
    // valid event, so it also shows that a batch is not stored up to its first error.
    const std::vector<Json> refused = {
        tooMany,
        {{"client_id", "c"}, {"events", {{{"name", "ok"}}, {{"name", std::string(41, 'a')}}}}},
        {{"client_id", "c"}, {"events", {{{"name", "bad-name"}}}}},
        {{"client_id", "c"}, {"events", {{{"name", "1starts_with_digit"}}}}},
        {{"client_id", "c"}, {"events", {{{"name", "ok"}, {"params", {{"p", {{"nested", 1}}}}}}}}},
        {{"client_id", "c"}, {"events", Json::array()}},
        {{"events", {{{"name", "ok"}}}}},
    };
    for (const auto& body : refused) {
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(Collect(body)->status, 400);
    }
    // A bad token is refused outright. The batch is not accepted as anonymous, although the same
    // body without a token would pass.
    EXPECT_EQ(Collect(batch, {{"Authorization", "Bearer forged"}})->status, 401);

    Json events = Events();
    // Two events from the first batch and one from the second; the refused batches added nothing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["name"], "custom_prank");
    EXPECT_EQ(events[0]["params"], (Json{{"reaction", "laughed"}}));
    EXPECT_EQ(events[0]["user"], session["localId"]);
    EXPECT_EQ(events[1]["params"], (Json{{"show_delay", 1.25}}));
    EXPECT_EQ(events[2]["user"], "client:install-2");
    EXPECT_EQ(events[2]["params"], Json::object());
    EXPECT_TRUE(events[2]["time"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(client->Get("/admin/events")->status, 401);
}

// A game killed after sending a batch sends it again at the next start: an event it named is
// stored once per installation, whatever batch it comes in and whether or not the player had
// signed in by then. Only a token names a player.
TEST_F(ServicesTest, ANamedAnalyticsEventIsStoredOncePerInstallation) {
    Json me = server->SignUp(), other = server->SignUp();
    // Builds an event, leaving the id out when it is empty. Such an unnamed event cannot be
    // recognised as a repeat and is stored each time it arrives.
    auto event = [](const std::string& id, const std::string& reaction) {
        Json named = {{"name", "custom_prank"}, {"params", {{"reaction", reaction}}}};
        if (!id.empty()) named["id"] = id;
        return named;
    };
    Json batch = {{"client_id", "install-1"}, {"events", {event("e-1", "laughed"), event("e-2", "held"), event("", "x")}}};
    ASSERT_EQ(Collect(batch, As(me))->status, 204);
    // Overlaps the first batch: e-2 is known and dropped, e-3 is new, and the unnamed x counts
    // again. For this player the reactions become laughed, held, x, laughed, x.
    Json again = {{"client_id", "install-1"}, {"events", {event("e-2", "held"), event("e-3", "laughed"), event("", "x")}}};
    ASSERT_EQ(Collect(again, As(me))->status, 204);
    Json elsewhere = again;
    // The same ids from another installation are other events, so all three are stored: held,
    // laughed, x.
    elsewhere["client_id"] = "install-2";
    ASSERT_EQ(Collect(elsewhere, As(other))->status, 204);
    // Sent before sign-in finished, then again as the player: one event.
    Json early = {{"client_id", "install-1"}, {"events", {event("e-5", "held")}}};
    ASSERT_EQ(Collect(early)->status, 204);
    // The repeat is answered with 204 like a new batch, so the game can stop resending. The event
    // stays under client:install-1, where it was first stored, and does not move to the player.
    ASSERT_EQ(Collect(early, As(me))->status, 204);
    // Signed out, a client id that names a player does not file events under that player.
    Json claimed = {{"client_id", me["localId"]}, {"events", {event("e-4", "laughed")}}};
    ASSERT_EQ(Collect(claimed)->status, 204);
    // An id that is empty, 65 characters long, contains a space or is not a string makes the
    // server refuse the batch, rather than store the event without its id.
    for (const Json& bad : {Json(""), Json(std::string(65, 'i')), Json("a b"), Json(7)}) {
        Json named = event("", "x");
        named["id"] = bad;
        EXPECT_EQ(Collect({{"client_id", "c"}, {"events", {named}}}, As(me))->status, 400) << bad.dump();
    }

    std::map<std::string, std::vector<std::string>> stored;  // user -> reactions, in order
    for (const Json& e : Events()) stored[e["user"]].push_back(e["params"]["reaction"]);
    EXPECT_EQ(stored[me["localId"]], (std::vector<std::string>{"laughed", "held", "x", "laughed", "x"}));
    EXPECT_EQ(stored[other["localId"]], (std::vector<std::string>{"held", "laughed", "x"}));
    EXPECT_EQ(stored["client:" + me["localId"].get<std::string>()], (std::vector<std::string>{"laughed"}));
    EXPECT_EQ(stored["client:install-1"], (std::vector<std::string>{"held"}));
}

// One player cannot flood the event store: past its allowance a batch is refused whole with
// 429 and a Retry-After, while other players go on.
TEST_F(ServicesTest, AnalyticsAreBoundedInSizeAndRatePerPlayer) {
    Json me = server->SignUp(), other = server->SignUp();
    Json params = Json::object();
    for (int i = 0; i < 26; ++i) params["p" + std::to_string(i)] = i;
    Json wide = {{"client_id", "c"}, {"events", {{{"name", "custom_wide"}, {"params", params}}}}};
    EXPECT_EQ(Collect(wide, As(me))->status, 400) << "26 params";

    Json full = {{"client_id", "c"}, {"events", Json::array()}};
    // A batch of 25 events reaches the allowance in few requests.
    for (int i = 0; i < 25; ++i) full["events"].push_back({{"name", "custom_prank"}});
    int stored = 0;
    std::string retryAfter;
    // The loop ends at the first 429. Its bound of 60 batches, or 1500 events, makes a server
    // without a limit fail the assertion below instead of looping forever.
    for (int sent = 0; sent < 60 && retryAfter.empty(); ++sent) {
        auto answer = Collect(full, As(me));
        ASSERT_TRUE(answer);
        if (answer->status == 429) retryAfter = answer->get_header_value("Retry-After");
        else ASSERT_EQ(answer->status, 204);
        if (retryAfter.empty()) stored += 25;
    }
    ASSERT_FALSE(retryAfter.empty()) << "no limit after " << stored << " events";
    // 48 batches of 25 are accepted and the 49th is refused.
    EXPECT_EQ(stored, 1200);
    EXPECT_GE(std::stoi(retryAfter), 1);
    // The other player uses the same client_id "c", so the allowance is counted by the signed-in
    // player and not by the installation.
    EXPECT_EQ(Collect(full, As(other))->status, 204);
    // 1200 from the first player and 25 from the second. Neither the refused batch nor the wide
    // event left anything in the store.
    EXPECT_EQ(Events().size(), 1225u);
}

// Follows one device through connecting, going away and coming back, then connects a device the
// server has not seen. The first event of a stream is the device's token; messages come after it.
TEST_F(ServicesTest, PushStreamsDeliverTokenThenMessagesAlsoThoseSentWhileAway) {
    auto send = [&](const Json& message) {
        return client->Post("/admin/push", server->AdminHeaders(), message.dump(), "application/json")->status;
    };
    // Declared outside the block because the second connection is compared with them.
    std::string token, firstId;
    {
        // Lives only inside this block. Its destruction closes the stream, so the sends after the
        // block happen while phone-1 is away.
        EventStreamReader device(server->Url(), "/v1/push/stream?key=test&device=phone-1");
        auto first = device.Next();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->name, "token");
        token = first->data["token"];
        EXPECT_FALSE(token.empty());
        EXPECT_EQ(send({{"title", "Hi"}, {"body", "There"}, {"data", {{"k", "v"}}}}), 200);
        auto message = device.Next();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->name, "message");
        // Title and body arrive together under notification, while data stays a separate object.
        EXPECT_EQ(message->data["notification"], (Json{{"title", "Hi"}, {"body", "There"}}));
        EXPECT_EQ(message->data["data"], (Json{{"k", "v"}}));
        EXPECT_EQ(message->data["from"], "snortlock-backend");
        firstId = message->data["message_id"];
    }
    EXPECT_EQ(send({{"data", {{"only", "data"}}}}), 200);
    // Addressed to phone-2 and sent between two messages for everyone. If it reached phone-1, it
    // would turn up where "second" is expected.
    EXPECT_EQ(send({{"title", "to someone else"}, {"device", "phone-2"}}), 200);
    EXPECT_EQ(send({{"title", "second"}}), 200);
    // Data values must be strings; the number is refused and so adds nothing to the backlog.
    EXPECT_EQ(send({{"data", {{"k", 1}}}}), 400);

    EventStreamReader again(server->Url(), "/v1/push/stream?key=test&device=phone-1");
    auto first = again.Next();
    ASSERT_TRUE(first);
    // The token belongs to the device and not to the connection, so a reconnect gets the same one.
    EXPECT_EQ(first->data["token"], token);
    // At least once: the first message may come again when its stream closed before a later
    // write confirmed it; its id tells.
    auto dataOnly = again.Next();
    // Skips at most one repeat, recognised by its message_id. A second copy would fail the checks
    // below.
    if (dataOnly && dataOnly->data["message_id"] == firstId) dataOnly = again.Next();
    ASSERT_TRUE(dataOnly);
    EXPECT_FALSE(dataOnly->data.contains("notification"));
    EXPECT_EQ(dataOnly->data["data"], (Json{{"only", "data"}}));
    auto second = again.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data["notification"]["title"], "second");

    // phone-3 connects for the first time after all the messages were sent.
    EventStreamReader other(server->Url(), "/v1/push/stream?key=test&device=phone-3");
    ASSERT_TRUE(other.Next());
    // Nothing at all may arrive within the wait; only a message would be wrong.
    auto next = other.Next(false, std::chrono::milliseconds(300));
    EXPECT_TRUE(!next || next->name != "message") << "new devices get no backlog";
}

TEST_F(ServicesTest, FilesAreServedWithLengthAndRanges) {
    std::string bytes;
    // The content repeats every 26 bytes, so a slice that starts a few bytes off does not compare
    // equal.
    for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    // The file is put straight into the data folder while the server runs; what lies under files
    // there is served below /files.
    fs::create_directories(data.Path() / "files" / "clips");
    std::ofstream(data.Path() / "files" / "clips" / "c.mp4", std::ios::binary) << bytes;

    auto whole = client->Get("/files/clips/c.mp4");
    ASSERT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(bytes.size()));
    EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
    EXPECT_EQ(whole->body, bytes);

    // Both ends of a range are inclusive: 70000-70009 is ten bytes. Content-Range repeats them
    // with the full size of 100000.
    auto part = client->Get("/files/clips/c.mp4", {{"Range", "bytes=70000-70009"}});
    ASSERT_EQ(part->status, 206);
    EXPECT_EQ(part->body, bytes.substr(70000, 10));
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 70000-70009/100000");
    auto tail = client->Get("/files/clips/c.mp4", {{"Range", "bytes=99990-"}});
    EXPECT_EQ(tail->body, bytes.substr(99990));
    // The range starts past the last byte, 99999, so there is nothing to send and the answer is
    // 416 instead of an empty 206.
    EXPECT_EQ(client->Get("/files/clips/c.mp4", {{"Range", "bytes=200000-"}})->status, 416);
}

// Sends Range headers at and beyond their limits. Each case ends in one of three ways: 206 with a
// single range, 200 with the whole file when the header is not a valid byte range, or 416 when no
// byte can be served.
TEST_F(ServicesTest, RangesAreClampedCoalescedOrIgnored) {
    constexpr size_t kSize = 1000;
    std::string bytes;
    for (size_t i = 0; i < kSize; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    fs::create_directories(data.Path() / "files" / "clips");
    std::ofstream(data.Path() / "files" / "clips" / "r.mp4", std::ios::binary) << bytes;
    // The same two bytes asked for a hundred times must come back once, as a body of 2 bytes and
    // not of 200.
    std::string hundredCopies = "bytes=0-1";
    for (int i = 1; i < 100; ++i) hundredCopies += ",0-1";
    struct Case {
        std::string range;
        int status;
        std::string contentRange;  // "" for a whole-file answer
        size_t first, length;      // of the body sent
    };
    // The file's last byte is 999, so an end of 1000 or 5000 is cut back to it. A suffix of 10
    // starts at 990, and one of 5000 covers the whole file. The ranges 0-9 and 5-19 overlap and
    // merge into 0-19, which is 20 bytes. One bad entry, as in "0-9,x", makes the server ignore
    // the whole header.
    const std::vector<Case> cases = {
        {"bytes=0-999", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=0-1000", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=990-5000", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=-10", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
        {hundredCopies, 206, "bytes 0-1/1000", 0, 2},
        {"bytes=0-9, 5-19", 206, "bytes 0-19/1000", 0, 20},
        {"bytes=abc", 200, "", 0, 1000},
        {"bytes=5-2", 200, "", 0, 1000},
        {"bytes=0-9,x", 200, "", 0, 1000},
        {"lines=0-9", 200, "", 0, 1000},
        {"bytes=1000-", 416, "bytes */1000", 0, 0},
        {"bytes=-0", 416, "bytes */1000", 0, 0},
    };
    for (const auto& [range, status, contentRange, first, length] : cases) {
        SCOPED_TRACE(range.substr(0, 40));
        RawConnection connection(server->Url());
        // The raw socket sends the header exactly as written. "Connection: close" has the server
        // end the connection after its answer; otherwise ReadAll would wait until its read
        // timeout.
        connection.Send("GET /files/clips/r.mp4 HTTP/1.1\r\nHost: x\r\nConnection: close\r\nRange: " + range +
                        "\r\n\r\n");
        std::string answer = connection.ReadAll();
        size_t headEnd = answer.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos);
        // The head keeps its last line break, so the lookup below finds an end for the final
        // header too.
        std::string head = answer.substr(0, headEnd + 2), body = answer.substr(headEnd + 4);
        auto header = [&head](const std::string& name) {
            size_t at = head.find("\r\n" + name + ": ");
            if (at == std::string::npos) return std::string();
            // Steps over the leading line break and the ": ", four characters besides the name
            // itself. Searching from the line break keeps a name from matching in the middle of
            // another header.
            at += name.size() + 4;
            return head.substr(at, head.find("\r\n", at) - at);
        };
        EXPECT_TRUE(head.starts_with("HTTP/1.1 " + std::to_string(status) + " ")) << head;
        EXPECT_EQ(header("Content-Range"), contentRange);
        // Compares the announced length with the bytes that arrived, for the 416 answers as well,
        // whose body is not compared otherwise.
        EXPECT_EQ(header("Content-Length"), std::to_string(body.size()));
        if (status != 416) {
            EXPECT_EQ(body, bytes.substr(first, length));
        }
    }
}

// Asks for an ad in each format, follows the creative's URL to the file, and then checks units
// that get no ad and requests that are invalid.
TEST_F(ServicesTest, HouseAdsFillSampleUnitsOnly) {
    fs::create_directories(data.Path() / "files" / "ads");
    for (const char* file : {"interstitial.png", "interstitial.mp4", "rewarded.mp4", "banner.png"})
        std::ofstream(data.Path() / "files" / "ads" / file) << "creative";
    const std::string sample = "ca-app-pub-3940256099942544/";
    // An empty type means that either is accepted: the interstitial exists both as an image and as
    // a video.
    for (const auto& [format, type] : std::vector<std::pair<std::string, std::string>>{
             {"rewarded", "video"}, {"banner", "image"}, {"interstitial", ""}}) {
        SCOPED_TRACE(format);
        // The unit stays the same in all three requests, so only the format can decide which
        // creative comes back.
        auto result = client->Get(("/v1/ads?unit=" + sample + "1033173712&keyword=Interstitial_a_b&format=" + format).c_str());
        Json ad = Json::parse(result->body);
        EXPECT_EQ(ad["fill"], true);
        if (!type.empty()) {
            EXPECT_EQ(ad["creative"]["type"], type);
        }
        EXPECT_GT(ad["valueMicros"].get<int64_t>(), 0);
        EXPECT_EQ(ad["currency"], "USD");
        std::string url = ad["creative"]["url"];
        ASSERT_TRUE(url.starts_with(server->Url() + "/files/ads/"));
        // The ad gives an absolute URL, while the client expects a path, so the server's own
        // address is cut off first. The content proves that the link leads to an existing file.
        EXPECT_EQ(client->Get(url.substr(server->Url().size()).c_str())->body, "creative");
    }
    // A unit outside the sample prefix is a valid request with no ad to give: 200-style JSON with
    // fill false and no creative, unlike the malformed requests below.
    auto production = client->Get("/v1/ads?unit=ca-app-pub-1111111111111111/2222&keyword=k&format=banner");
    EXPECT_EQ(Json::parse(production->body), (Json{{"fill", false}}));
    EXPECT_EQ(client->Get("/v1/ads?keyword=k")->status, 400);
    EXPECT_EQ(client->Get(("/v1/ads?unit=" + sample + "1&format=popup").c_str())->status, 400);
}

// The request log names what was asked and how it went, never the token that came with it.
TEST(RequestLog, OneLinePerRequestWithThePathButNotItsQuery) {
    TempDir folder;
    fs::path errors = folder.Path() / "server.err";
    // Port 0 lets the system choose a free port. The server reports it in its first output line,
    // which is where the client's URL comes from.
    testsupport::ChildProcess server({BackendProcess::Binary(), "serve", "--data", (folder.Path() / "data").string(), "--port",
                                      "0", "--log-requests"},
                                     {.captureStdout = true, .stderrFile = errors});
    std::string url = server.ReadLine().substr(std::string("listening on ").size());
    httplib::Client client(url);
    auto signUp = client.Post("/v1/accounts:signUp?key=test", R"({"returnSecureToken":true})", "application/json");
    ASSERT_TRUE(signUp);
    std::string token = Json::parse(signUp->body)["idToken"];
    // Puts a real token into the query, so that a log line copied from the full target would
    // contain it.
    ASSERT_TRUE(client.Get(("/votes.json?auth=" + token).c_str()));
    ASSERT_TRUE(client.Get("/no/such/place.json?auth=nonsense"));
    // The server is stopped before its log is read, so no line is still being written.
    server.Stop(SIGTERM);
    std::ifstream in(errors);
    std::string log((std::istreambuf_iterator<char>(in)), {});
    // Each line begins with the request's UTC time.
    const std::string stamp = R"(Server -> \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
    // These are regular expressions, hence the escaped dots. The status must follow directly after
    // the path, so a logged query would break the match. The refused request has to be logged as
    // well.
    for (const char* request : {"POST /v1/accounts:signUp 200 ", "GET /votes\\.json 200 ", "GET /no/such/place\\.json 401 "})
        EXPECT_TRUE(std::regex_search(log, std::regex(stamp + request))) << request << "\n" << log;
    EXPECT_EQ(log.find(token), std::string::npos);
    // Also catches a query logged with its token shortened or masked, which the search for the
    // full token would miss.
    EXPECT_EQ(log.find("auth="), std::string::npos);
}

}  // namespace
}  // namespace snortlock::backend::testing
