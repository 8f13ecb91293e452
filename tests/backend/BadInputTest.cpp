/*
 * Sends the server malformed, oversized, badly encoded or abandoned requests and checks that it
 * answers with the right status, stores nothing from them and keeps serving. Requests that a
 * client library would tidy up or refuse to send go over a RawConnection; the rest use the
 * fixture's client. Most tests end with an admin read, because an error status alone does not show
 * that the data was left alone. Tests that need other limits stop the fixture's server and start
 * one with their own options.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RawConnection.h"
#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

namespace fs = std::filesystem;

// Writes the request by hand so that the target reaches the server exactly as given, with its
// "..", bad escapes or full address. ReadUntil may return more than the line, so the result is cut
// at the first line end.
std::string StatusOf(const std::string& url, const std::string& target) {
    RawConnection connection(url);
    connection.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string response = connection.ReadUntil("\r\n");
    return response.substr(0, response.find("\r\n"));
}

class BadInputTest : public ServerFixture {};

TEST_F(BadInputTest, MalformedWritesAreRefusedAndChangeNothing) {
    AdminPut("/keep", {{"a", 1}});
    // In order: a cut-off object, text that is not JSON, a key with a dot, a nested key with "$",
    // arrays nested 40 deep, and a path whose %23 decodes to "#". The arrays are refused although
    // they are far below the 256 levels that the next test allows for JSON in general.
    const std::vector<std::pair<std::string, std::string>> bodies = {
        {"/keep.json", "{\"a\":"},
        {"/keep.json", "not json"},
        {"/keep.json", R"({"a.b":1})"},
        {"/keep.json", R"({"a":{"$x":1}})"},
        {"/keep.json", std::string(40, '[') + std::string(40, ']')},
        {"/ke%23ep.json", "1"},
    };
    for (const auto& [path, body] : bodies) {
        SCOPED_TRACE(path + " " + body);
        auto result = client->Put(path.c_str(), server->AdminHeaders(), body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        EXPECT_TRUE(Json::parse(result->body).contains("error"));
    }
    // A PATCH names the children to change, so its body must be an object; an array is refused.
    auto patch = client->Patch("/keep.json", server->AdminHeaders(), "[1,2]", "application/json");
    EXPECT_EQ(patch->status, 400);
    // The value from before the attempts, whole and unchanged.
    EXPECT_EQ(AdminGet("/keep"), (Json{{"a", 1}}));
}

// A body nested deeper than 256 levels is refused at every endpoint that reads JSON, before
// anything walks it; a 60,000-level one (361 KB) too, and the server goes on.
TEST_F(BadInputTest, BodiesNestedDeeperThan256LevelsAreRefused) {
    // Alternates objects and arrays, starting with an object: nested(3) is {"k":[{"k":1}]}. The
    // second loop runs backwards so that each closing bracket matches its opening one.
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += i % 2 ? "[" : "{\"k\":";
        text += "1";
        for (int i = levels - 1; i >= 0; --i) text += i % 2 ? "]" : "}";
        return text;
    };
    struct Case {
        std::string method, target;
        bool admin;
    };
    const std::vector<Case> cases = {
        {"PUT", "/deep.json", true},
        {"PATCH", "/deep.json", true},
        {"POST", "/v1/accounts:signUp?key=k", false},
        {"POST", "/v1/analytics:collect?key=k", false},
        {"POST", "/v1/ads/events", false},
        {"PUT", "/admin/config", true},
        {"POST", "/admin/push", true},
        {"PUT", "/.settings/closed.json", true},
    };
    // 257 is the first depth over the limit; 60000 is deep enough to trouble code that recurses
    // per level.
    for (int levels : {257, 60000}) {
        const std::string body = nested(levels);
        for (const auto& [method, target, admin] : cases) {
            SCOPED_TRACE(method + " " + target + " " + std::to_string(levels));
            // The request is built by hand because the method differs from case to case.
            httplib::Request request;
            request.method = method;
            request.path = target;
            request.body = body;
            request.headers = admin ? server->AdminHeaders() : httplib::Headers{};
            request.set_header("Content-Type", "application/json");
            auto result = client->send(request);
            // An empty result would mean that the connection broke instead of being answered.
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 400) << result->body;
        }
    }
    // A string of brackets is no nesting, and 256 levels are within the limit.
    EXPECT_EQ(client->Post("/v1/accounts:signUp?key=k", "{\"a\":\"" + std::string(300, '[') + "\"}", "application/json")
                  ->status,
              200);
    // Exactly at the limit, so together with 257 above it pins the boundary.
    EXPECT_EQ(client->Post("/v1/accounts:signUp?key=k", nested(256), "application/json")->status, 200);
    // Neither the PUT nor the PATCH cases left anything at their target.
    EXPECT_TRUE(AdminGet("/deep").is_null());
}

TEST_F(BadInputTest, KeysAndTextThatAreNotUtf8AreRefusedAndBreakNothing) {
    const std::string tally = R"({"laughers":1,"notLaughers":0})";
    std::string token = server->SignUp()["idToken"];
    // %C3 opens a two-byte sequence that never gets its second byte. A player gets 400 for it, as
    // the admin does below.
    auto asPlayer = client->Put(("/votes/1709378831993/%C3.json?auth=" + token).c_str(), tally, "application/json");
    ASSERT_TRUE(asPlayer);
    EXPECT_EQ(asPlayer->status, 400) << asPlayer->body;

    struct Case {
        std::string method, target, body;
    };
    // The paths cover a lead byte on its own, an overlong form of "/" (C0 AF), a surrogate (ED A0
    // 80), a code point past U+10FFFF (F4 90 80 80) and FF, which UTF-8 never uses. The bodies put
    // a lone C3 into a key, into a key that is itself a path, and into a string value. DELETE and
    // GET show that reading and removing check the key too.
    const std::vector<Case> cases = {
        {"PUT", "/votes/1/%C3.json", tally},
        {"PUT", "/a%C0%AF.json", "1"},
        {"PUT", "/a%ED%A0%80.json", "1"},
        {"PUT", "/a%F4%90%80%80.json", "1"},
        {"PUT", "/a/%FF/b.json", "1"},
        {"PATCH", "/a%C3.json", R"({"b":1})"},
        {"PATCH", "/a.json", "{\"b\xC3\":1}"},
        {"PATCH", "/a.json", "{\"b/\xC3\":1}"},
        {"PUT", "/a.json", "{\"b\":\"\xC3\"}"},
        {"DELETE", "/a%C3.json", ""},
        {"GET", "/a%C3.json", ""},
    };
    auto headers = server->AdminHeaders();
    for (const auto& c : cases) {
        // PrintToString escapes the invalid bytes, so the trace itself stays readable.
        SCOPED_TRACE(c.method + " " + c.target + " " + ::testing::PrintToString(c.body));
        auto result = c.method == "PUT"     ? client->Put(c.target.c_str(), headers, c.body, "application/json")
                      : c.method == "PATCH" ? client->Patch(c.target.c_str(), headers, c.body, "application/json")
                      : c.method == "DELETE" ? client->Delete(c.target.c_str(), headers)
                                             : client->Get(c.target.c_str(), headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << result->body;
        EXPECT_TRUE(Json::parse(result->body).contains("error"));
    }
    AdminPut("/caf\xC3\xA9", 1);  // well-formed UTF-8 is a key like any other
    auto votes = client->Get(("/votes.json?auth=" + token).c_str());
    ASSERT_TRUE(votes);
    EXPECT_EQ(votes->status, 200);
    // Reads the whole root: the one valid key is there, and nothing from the refused requests.
    EXPECT_EQ(AdminGet(""), (Json{{"caf\xC3\xA9", 1}}));
}

// A target in absolute form, as sent through a proxy, names the same resource as its path.
TEST_F(BadInputTest, AbsoluteFormTargetsAreServedAsTheirPath) {
    AdminPut("/pub", 1);
    const std::string admin = "?auth=" + server->AdminCredential();
    const std::string at = server->Url();
    // The second target has an upper-case scheme and a foreign host with a port; it still has to
    // be served by its path alone.
    for (const std::string& target : {at + "/pub.json" + admin, "HTTP://other.example:80/pub.json" + admin}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(StatusOf(server->Url(), target), "HTTP/1.1 200 OK");
    }
    EXPECT_EQ(StatusOf(server->Url(), "http://x/no/such/endpoint"), "HTTP/1.1 404 Not Found");
    // A scheme other than HTTP is an error, not a path to look up.
    EXPECT_EQ(StatusOf(server->Url(), "ftp://x/pub.json"), "HTTP/1.1 400 Bad Request");
}

// HEAD of a stream answers the stream's head and nothing after it; the connection serves on.
TEST_F(BadInputTest, HeadOfAStreamSendsNoBody) {
    RawConnection connection(server->Url(), 3);
    const std::string target = "/s.json?auth=" + server->AdminCredential();
    connection.Send("HEAD " + target + " HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
    // Keep-alives come every 0.2 s on a stream: a moment shows whether one started.
    std::string head = connection.ReadUntil("\r\n\r\n");
    // 600 ms spans about three keep-alive intervals, so a stream started by mistake would show up
    // in `head`.
    head += connection.ReadFor(std::chrono::milliseconds(600));
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_NE(head.find("text/event-stream"), std::string::npos) << head;
    ASSERT_TRUE(head.ends_with("\r\n\r\n")) << "the head alone: " << head;
    // Sent on the same connection. Stray stream bytes would come before this answer's status line
    // and fail the check below.
    connection.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string rest = connection.ReadAll();
    EXPECT_TRUE(rest.starts_with("HTTP/1.1 200 OK\r\n")) << "no event before the next answer: " << rest;
    // Nothing is stored at the location, so the plain read's body is "null" directly after the
    // blank line.
    EXPECT_TRUE(rest.ends_with("\r\n\r\nnull")) << rest;
}

TEST_F(BadInputTest, UnknownEndpointsAndBadEscapesGetClearErrors) {
    EXPECT_EQ(StatusOf(server->Url(), "/no/such/endpoint"), "HTTP/1.1 404 Not Found");
    // %zz is not hexadecimal, %4 in the query stops after one digit, and %00 is a valid escape for
    // a byte that a key may not hold.
    EXPECT_EQ(StatusOf(server->Url(), "/a%zzb.json"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(StatusOf(server->Url(), "/a.json?auth=%4"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(StatusOf(server->Url(), "/a%00b.json?auth=" + server->AdminCredential()), "HTTP/1.1 400 Bad Request");
    auto unknown = client->Get("/v9/nothing");
    EXPECT_EQ(unknown->status, 404);
    EXPECT_TRUE(Json::parse(unknown->body).contains("error"));
}

TEST_F(BadInputTest, OversizedBodiesAreAnswered413) {
    // The running server is stopped first, so the requests below reach the one with the 4096-byte
    // limit.
    server.reset();
    Start({"--max-body", "4096"});
    AdminPut("/small", 1);
    // With its quotes the body is 8194 bytes of valid JSON, so size is the sole reason to refuse
    // it.
    auto result = client->Put("/small.json", server->AdminHeaders(), "\"" + std::string(8192, 'x') + "\"",
                              "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    EXPECT_EQ(AdminGet("/small"), 1);
}

TEST_F(BadInputTest, LargeChunkedBodiesAreRefusedWithoutBeingReadWhole) {
    server.reset();
    Start({"--max-body", "4096"});
    // A chunk starts with its length in hexadecimal: 2000 is 8192 bytes, twice the limit. The
    // spaces are legal JSON whitespace, so the content gives no earlier cause for an error.
    const std::string chunk = "2000\r\n" + std::string(8192, ' ') + "\r\n";
    struct Case {
        const char* name;
        std::string credentials;
        std::string chunks;  // sent without the last chunk: the body never ends
        const char* status;
    };
    // The first case sends 16384 bytes of data. The second sends the length line and 994 spaces,
    // well under the limit, so its 401 comes from the credentials while the body is still
    // incomplete.
    const std::vector<Case> cases = {
        {"over the limit", "Authorization: Admin " + server->AdminCredential(), chunk + chunk, "HTTP/1.1 413 "},
        {"bad credentials", "Authorization: Bearer forged", chunk.substr(0, 1000), "HTTP/1.1 401 "},
    };
    for (const auto& [name, credentials, chunks, status] : cases) {
        SCOPED_TRACE(name);
        RawConnection connection(server->Url());
        connection.Send("PUT /big.json HTTP/1.1\r\nHost: x\r\n" + credentials +
                        "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        // The server may answer and close before it has taken everything, so a send that fails
        // here is no test failure.
        connection.TrySend(chunks);
        EXPECT_TRUE(connection.ReadUntil("\r\n").starts_with(status));
    }
    EXPECT_TRUE(AdminGet("/big").is_null());
}

TEST_F(BadInputTest, DatabaseBodiesAreJsonWhateverTheirContentType) {
    // curl -d sends a form content type; the body is still the JSON of the write.
    Json tallies = Json::object();
    // The keys are paths, "clip0/laughers" to "clip2499/laughers", so a single PATCH reaches a
    // child inside each clip.
    for (int i = 0; i < 2500; ++i) tallies["clip" + std::to_string(i) + "/laughers"] = i;
    std::string body = tallies.dump();
    // Guards the test's own premise: the 2500 entries come to about 60,000 bytes, over the 57,344
    // asked for here. Fewer entries could drop below that.
    ASSERT_GT(body.size(), 56u * 1024);
    auto result = client->Patch("/votes.json", server->AdminHeaders(), body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << result->body;
    // Reading the last entry by its path shows that the body was taken to its end and the key was
    // split at the slash.
    EXPECT_EQ(AdminGet("/votes/clip2499/laughers"), 2499);
}

TEST_F(BadInputTest, FileRequestsNeverLeaveTheFilesFolder) {
    fs::path files = data.Path() / "files";
    std::ofstream(files / "clip.mp4") << "0123456789";
    fs::create_directories(data.Path() / "outside");
    std::ofstream(data.Path() / "outside" / "secret.txt") << "secret";
    // Links inside the folder that lead out of it, one to a file and one to a directory; a check
    // of the path's text alone would let both through.
    fs::create_symlink(data.Path() / "admin-credential", files / "link-out");
    fs::create_directory_symlink(data.Path() / "outside", files / "dir-out");

    // A plain file is served, so the 404s below are not just a files endpoint that finds nothing.
    EXPECT_EQ(StatusOf(server->Url(), "/files/clip.mp4"), "HTTP/1.1 200 OK");
    // Covers "..", plain and escaped, absolute paths with a bare and an escaped slash, both links,
    // a missing file and the folder itself. They share one answer, so a refusal looks the same as
    // an absent file.
    for (const char* target : {"/files/../admin-credential", "/files/%2e%2e/admin-credential",
                               "/files/a/../../admin-credential", "/files//etc/passwd", "/files/%2Fetc%2Fpasswd",
                               "/files/link-out", "/files/dir-out/secret.txt", "/files/missing.mp4", "/files/"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(StatusOf(server->Url(), target), "HTTP/1.1 404 Not Found");
    }
}

TEST_F(BadInputTest, ClientsThatLeaveMidRequestOrMidStreamDoNotHurtOthers) {
    auto watcher = Listen("/shared");
    ASSERT_TRUE(watcher->Next());
    {
        // Promises 1000 bytes, sends 8 and closes at the end of the block. The unfinished write
        // must not be stored.
        RawConnection partial(server->Url());
        partial.Send("PUT /shared/x.json?auth=" + server->AdminCredential() +
                     " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{\"half\":");
    }
    {
        RawConnection leaving(server->Url());
        leaving.Send("GET /shared.json?auth=" + server->AdminCredential() +
                     " HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
        // Waits for the first event, so the stream is certainly open when the connection is
        // dropped.
        EXPECT_NE(leaving.ReadUntil("event: put").find("event: put"), std::string::npos);
    }
    AdminPut("/shared/y", 2);
    // The next event must be the write to /y; an event for the abandoned /x would arrive first and
    // fail the comparison.
    auto event = watcher->Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->data, (Json{{"path", "/y"}, {"data", 2}}));
    EXPECT_TRUE(AdminGet("/shared/x").is_null());
}

TEST_F(BadInputTest, ASlowStreamReaderDoesNotHoldUpWritersOrOtherReaders) {
    // Opens the stream and then never reads from it, while the other watcher keeps up.
    RawConnection slow(server->Url());
    slow.Send("GET /bulk.json?auth=" + server->AdminCredential() +
              " HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
    auto watcher = Listen("/bulk");
    ASSERT_TRUE(watcher->Next());
    // About 16 MiB of changes: more than the slow reader's socket buffers and queue can hold.
    const std::string blob(64 * 1024, 'z');
    for (int i = 0; i < 256; ++i) {
        AdminPut("/bulk/item", blob + std::to_string(i));
        // Each change is read before the next is written, so this watcher never falls behind, and
        // a writer held up by the slow reader would stall the loop.
        auto event = watcher->Next();
        ASSERT_TRUE(event);
        // The number at the end makes each value distinct, so a lost, repeated or reordered event
        // is noticed.
        ASSERT_EQ(event->data["data"], blob + std::to_string(i));
    }
}

}  // namespace
}  // namespace snortlock::backend::testing
