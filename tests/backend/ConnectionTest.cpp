#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "RawConnection.h"
#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

// Sockets that send a request head one byte at a time, a byte every `interval`, never finishing.
class SlowSenders {
public:
    SlowSenders(const std::string& url, size_t count, std::chrono::milliseconds interval) {
        for (size_t i = 0; i < count; ++i) {
            sockets_.push_back(std::make_unique<RawConnection>(url));
            sockets_.back()->Send("GET /slow.json HTTP/1.1\r\n");
        }
        thread_ = std::thread([this, interval] {
            while (!stop_) {
                for (auto& socket : sockets_) socket->TrySend("X");
                std::this_thread::sleep_for(interval);
            }
        });
    }
    ~SlowSenders() {
        stop_ = true;
        thread_.join();
    }
    RawConnection& operator[](size_t i) { return *sockets_[i]; }

private:
    std::vector<std::unique_ptr<RawConnection>> sockets_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ConnectionTest : public ServerFixture {
protected:
    void SetUp() override {}
};

TEST_F(ConnectionTest, SlowHeaderSocketsDoNotBlockANormalRequest) {
    // As many slow senders as the server takes connections: a normal request still gets in.
    Start({"--max-connections", "16"});
    SlowSenders slow(server->Url(), 16, std::chrono::milliseconds(200));
    auto normal = server->Client();
    normal->set_read_timeout(5, 0);
    normal->set_connection_timeout(5, 0);
    auto result = normal->Get("/open.json", server->AdminHeaders());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

TEST_F(ConnectionTest, TheHeadDeadlineClosesASlowSender) {
    // Every byte arrives well within any per-read timeout; the head as a whole never does.
    Start({"--head-timeout", "0.5"});
    SlowSenders slow(server->Url(), 1, std::chrono::milliseconds(100));
    EXPECT_TRUE(slow[0].ClosedByServer());
}

// Streams take at most the cap less a reserve (here 3 - 1): one more is refused at once, the
// held ones go on, an ordinary request is served, and a place that frees is taken.
TEST_F(ConnectionTest, AStreamPastItsShareIsRefusedQuicklyWhileHeldOnesAreServed) {
    Start({"--max-connections", "3"});
    AdminPut("/held", 1);
    std::vector<std::unique_ptr<EventStreamReader>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(Listen("/held"));
        ASSERT_TRUE(held.back()->Next());
    }
    // Reads give up well before the server's head deadline (10 s) would close an idle connection.
    RawConnection refused(server->Url(), 3);
    refused.Send("GET /held.json?auth=" + server->AdminCredential() +
                 " HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
    std::string head = refused.ReadUntil("\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 503 ")) << head;
    // Its connection is not kept waiting for another request: at the cap it is one too many.
    EXPECT_NE(head.find("Connection: close\r\n"), std::string::npos) << head;
    EXPECT_TRUE(refused.ClosedByServer());
    refused.Close();
    // The streams it holds go on: their keep-alive events keep coming.
    for (auto& stream : held) {
        auto event = stream->Next(true);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->name, "keep-alive");
    }
    EXPECT_EQ(server->Client()->Get("/held.json", server->AdminHeaders())->status, 200);
    // And once one leaves, its place is taken.
    held.pop_back();
    std::optional<Json> first;
    for (int attempt = 0; attempt < 50 && !first; ++attempt) {
        auto again = Listen("/held");
        if (auto event = again->Next(); event && event->name == "put") first = event->data;
        else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(first);
}

// One client fills the connection cap with streams of a public table, or with bodies sent a
// byte at a time: a sign-up and a tally write still get in, and the slow bodies are closed.
TEST_F(ConnectionTest, OrdinaryRequestsAreServedWhenOneClientFillsTheCap) {
    Start({"--max-connections", "16"});
    server->AddToCatalogue("c", {"k"});
    AdminPut("/votes/c/k", {{"laughers", 0}, {"notLaughers", 0}});
    const std::string table = "/flamelink/environments/production/content/gameVersion/en-US.json";
    AdminPut("/flamelink/environments/production/content/gameVersion/en-US", {{"v", 1}});
    auto signUpAndVote = [&](int laughers) {
        auto player = server->Client();
        player->set_read_timeout(5, 0);
        player->set_connection_timeout(5, 0);
        auto session = player->Post("/v1/accounts:signUp?key=test", "{}", "application/json");
        ASSERT_TRUE(session);
        ASSERT_EQ(session->status, 200) << session->body;
        std::string token = Json::parse(session->body)["idToken"];
        auto vote = player->Put(("/votes/c/k.json?auth=" + token).c_str(),
                                Json{{"laughers", laughers}, {"notLaughers", 0}}.dump(), "application/json");
        ASSERT_TRUE(vote);
        EXPECT_EQ(vote->status, 200) << vote->body;
    };
    {
        std::vector<std::unique_ptr<RawConnection>> streams;
        for (int i = 0; i < 16; ++i) {
            streams.push_back(std::make_unique<RawConnection>(server->Url()));
            streams.back()->Send("GET " + table + " HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
            streams.back()->ReadUntil("\r\n\r\n");
        }
        signUpAndVote(1);
    }
    std::vector<std::unique_ptr<RawConnection>> bodies;
    for (int i = 0; i < 16; ++i) {
        bodies.push_back(std::make_unique<RawConnection>(server->Url()));
        bodies.back()->Send("PUT /slow.json HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    signUpAndVote(2);
    EXPECT_EQ(AdminGet("/votes/c/k"), (Json{{"laughers", 2}, {"notLaughers", 0}}));
    // Left alone, a body that stalls is closed after a short grace, long before the body deadline.
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(bodies.back()->ClosedByServer());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
}

// Connections that arrive together, each with its request sent before the server has taken
// any of them, are taken off the accept queue many at a time: every one is answered.
TEST_F(ConnectionTest, EveryConnectionOfABurstIsAnswered) {
    Start();
    AdminPut("/burst", 1);
    const std::string request = "GET /burst.json?auth=" + server->AdminCredential() +
                                " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> burst;
    for (int i = 0; i < 300; ++i) {
        burst.push_back(std::make_unique<RawConnection>(server->Url(), 5));
        burst.back()->Send(request);
    }
    int answered = 0;
    for (auto& connection : burst) answered += connection->ReadUntil("\r\n\r\n1").starts_with("HTTP/1.1 200 ");
    EXPECT_EQ(answered, 300);
}

}  // namespace
}  // namespace snortlock::backend::testing
