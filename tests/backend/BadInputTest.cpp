#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

namespace fs = std::filesystem;

// A socket to the server, for requests no well-behaved client would send.
class RawConnection {
public:
    explicit RawConnection(const std::string& url) {
        int port = std::stoi(url.substr(url.rfind(':') + 1));
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "connect";
    }
    ~RawConnection() { Close(); }
    void Send(const std::string& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Reads until `text` shows up or the connection closes.
    std::string ReadUntil(const std::string& text) {
        std::string received;
        char buffer[4096];
        ssize_t n;
        while (received.find(text) == std::string::npos && (n = read(fd_, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<size_t>(n));
        return received;
    }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

std::string StatusOf(const std::string& url, const std::string& target) {
    RawConnection connection(url);
    connection.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string response = connection.ReadUntil("\r\n");
    return response.substr(0, response.find("\r\n"));
}

class BadInputTest : public ServerFixture {};

TEST_F(BadInputTest, MalformedWritesAreRefusedAndChangeNothing) {
    AdminPut("/keep", {{"a", 1}});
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
    auto patch = client->Patch("/keep.json", server->AdminHeaders(), "[1,2]", "application/json");
    EXPECT_EQ(patch->status, 400);
    EXPECT_EQ(AdminGet("/keep"), (Json{{"a", 1}}));
}

TEST_F(BadInputTest, KeysAndTextThatAreNotUtf8AreRefusedAndBreakNothing) {
    const std::string tally = R"({"laughers":1,"notLaughers":0})";
    std::string token = server->SignUp()["idToken"];
    auto asPlayer = client->Put(("/votes/1709378831993/%C3.json?auth=" + token).c_str(), tally, "application/json");
    ASSERT_TRUE(asPlayer);
    EXPECT_EQ(asPlayer->status, 400) << asPlayer->body;

    struct Case {
        std::string method, target, body;
    };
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
    EXPECT_EQ(AdminGet(""), (Json{{"caf\xC3\xA9", 1}}));
}

TEST_F(BadInputTest, UnknownEndpointsAndBadEscapesGetClearErrors) {
    EXPECT_EQ(StatusOf(server->Url(), "/no/such/endpoint"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(StatusOf(server->Url(), "/a%zzb.json"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(StatusOf(server->Url(), "/a.json?auth=%4"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(StatusOf(server->Url(), "/a%00b.json?auth=" + server->AdminCredential()), "HTTP/1.1 400 Bad Request");
    auto unknown = client->Get("/v9/nothing");
    EXPECT_EQ(unknown->status, 404);
    EXPECT_TRUE(Json::parse(unknown->body).contains("error"));
}

TEST_F(BadInputTest, OversizedBodiesAreAnswered413) {
    server.reset();
    Start({"--max-body", "4096"});
    AdminPut("/small", 1);
    auto result = client->Put("/small.json", server->AdminHeaders(), "\"" + std::string(8192, 'x') + "\"",
                              "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    EXPECT_EQ(AdminGet("/small"), 1);
}

TEST_F(BadInputTest, FileRequestsNeverLeaveTheFilesFolder) {
    fs::path files = data.Path() / "files";
    std::ofstream(files / "clip.mp4") << "0123456789";
    fs::create_directories(data.Path() / "outside");
    std::ofstream(data.Path() / "outside" / "secret.txt") << "secret";
    fs::create_symlink(data.Path() / "admin-credential", files / "link-out");
    fs::create_directory_symlink(data.Path() / "outside", files / "dir-out");

    EXPECT_EQ(StatusOf(server->Url(), "/files/clip.mp4"), "HTTP/1.1 200 OK");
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
        RawConnection partial(server->Url());
        partial.Send("PUT /shared/x.json?auth=" + server->AdminCredential() +
                     " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{\"half\":");
    }
    {
        RawConnection leaving(server->Url());
        leaving.Send("GET /shared.json?auth=" + server->AdminCredential() +
                     " HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
        EXPECT_NE(leaving.ReadUntil("event: put").find("event: put"), std::string::npos);
    }
    AdminPut("/shared/y", 2);
    auto event = watcher->Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->data, (Json{{"path", "/y"}, {"data", 2}}));
    EXPECT_TRUE(AdminGet("/shared/x").is_null());
}

TEST_F(BadInputTest, ASlowStreamReaderDoesNotHoldUpWritersOrOtherReaders) {
    RawConnection slow(server->Url());
    slow.Send("GET /bulk.json?auth=" + server->AdminCredential() +
              " HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
    auto watcher = Listen("/bulk");
    ASSERT_TRUE(watcher->Next());
    // About 16 MiB of changes: more than the slow reader's socket buffers and queue can hold.
    const std::string blob(64 * 1024, 'z');
    for (int i = 0; i < 256; ++i) {
        AdminPut("/bulk/item", blob + std::to_string(i));
        auto event = watcher->Next();
        ASSERT_TRUE(event);
        ASSERT_EQ(event->data["data"], blob + std::to_string(i));
    }
}

}  // namespace
}  // namespace snortlock::backend::testing
