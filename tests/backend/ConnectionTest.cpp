#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

TEST_F(ConnectionTest, AConnectionPastTheCapIsRefusedQuicklyWhileHeldOnesAreServed) {
    Start({"--max-connections", "3"});
    AdminPut("/held", 1);
    std::vector<std::unique_ptr<EventStreamReader>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(Listen("/held"));
        ASSERT_TRUE(held.back()->Next());
    }
    RawConnection refused(server->Url());
    EXPECT_TRUE(refused.ReadAll().starts_with("HTTP/1.1 503 "));
    // The streams it holds go on: their keep-alive events keep coming.
    for (auto& stream : held) {
        auto event = stream->Next(true);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->name, "keep-alive");
    }
    // And once one leaves, its place is taken.
    held.pop_back();
    auto client = server->Client();
    std::optional<int> status;
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        auto result = client->Get("/held.json", server->AdminHeaders());
        if (result) status = result->status;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace snortlock::backend::testing
