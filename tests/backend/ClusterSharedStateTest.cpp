// What the processes of a cluster share besides the tree: push messages, closed locations, and
// a log that a process cut off for long finds shortened.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>
#include <vector>

#include "BackendCluster.h"
#include "EventStreamReader.h"
#include "backend/PgConnection.h"

namespace snortlock::backend::testing {
namespace {

using namespace std::chrono_literals;

class ClusterSharedStateTest : public ::testing::Test {
protected:
    // An admin request with a JSON body to one process; its status.
    static int AdminSend(const BackendAddress& at, const std::string& method, const std::string& path,
                         const Json& body) {
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers = at.AdminHeaders();
        request.set_header("Content-Type", "application/json");
        request.body = body.dump();
        auto result = at.Client()->send(request);
        return result ? result->status : 0;
    }
    static Json Closed(const BackendAddress& at) {
        auto result = at.Client()->Get("/.settings/closed.json", at.AdminHeaders());
        return result && result->status == 200 ? Json::parse(result->body) : Json();
    }

    BackendCluster cluster;
};

// A message sent through one process reaches, without a reconnect, the devices streaming
// from the others: the one it was sent to, and every device for a message to all.
TEST_F(ClusterSharedStateTest, PushMessagesReachDevicesStreamingFromOtherProcesses) {
    EventStreamReader phone(cluster.Process(1).Url(), "/v1/push/stream?device=phone-1");
    EventStreamReader tablet(cluster.Process(2).Url(), "/v1/push/stream?device=tablet-1");
    ASSERT_EQ(phone.Next()->name, "token");
    ASSERT_EQ(tablet.Next()->name, "token");

    ASSERT_EQ(AdminSend(cluster.Process(0), "POST", "/admin/push", {{"title", "one"}, {"device", "phone-1"}}), 200);
    auto one = phone.Next(false, 3s);
    ASSERT_TRUE(one) << "the device's message did not arrive";
    EXPECT_EQ(one->data["notification"]["title"], "one");

    ASSERT_EQ(AdminSend(cluster.Process(2), "POST", "/admin/push", {{"title", "all"}}), 200);
    for (auto* device : {&phone, &tablet}) {
        auto all = device->Next(false, 3s);
        ASSERT_TRUE(all) << "the message to every device did not arrive";
        EXPECT_EQ(all->data["notification"]["title"], "all");
    }
    auto more = tablet.Next(false, 300ms);
    EXPECT_TRUE(!more || more->name != "message") << "the other device's message reached this one";
}

// Admins closing locations on every process at once: each close is kept, whatever process
// answered it, and every process lists them all.
TEST_F(ClusterSharedStateTest, ConcurrentClosesOnDifferentProcessesAllSurvive) {
    constexpr int kEach = 6;
    std::vector<std::thread> admins;
    Json expected = Json::array();
    for (int p = 0; p < BackendCluster::kProcesses; ++p) {
        for (int i = 0; i < kEach; ++i) expected.push_back("/p" + std::to_string(p) + "/l" + std::to_string(i));
        admins.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                const std::string location = "/p" + std::to_string(p) + "/l" + std::to_string(i);
                EXPECT_EQ(AdminSend(cluster.Process(p), "PATCH", "/.settings/closed.json", {{location, true}}), 200);
            }
        });
    }
    for (auto& admin : admins) admin.join();
    for (int p = 0; p < BackendCluster::kProcesses; ++p) EXPECT_EQ(Closed(cluster.Process(p)), expected) << p;
}

// A close acknowledged by one process is in force on the next request to another, and so is
// the reopening; the streams of the location on a third are cancelled.
TEST_F(ClusterSharedStateTest, AnAcknowledgedCloseIsInForceOnEveryProcessAtOnce) {
    const std::string auth = "?auth=" + cluster.Process(0).SignUp()["idToken"].get<std::string>();
    const std::string target = "/votes/c.json" + auth;
    auto status = [&](int process) {
        auto result = cluster.Process(process).Client()->Get(target.c_str());
        return result ? result->status : 0;
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int closer = round % BackendCluster::kProcesses, reader = (round + 1) % BackendCluster::kProcesses,
                  other = (round + 2) % BackendCluster::kProcesses;
        EventStreamReader stream(cluster.Process(other).Url(), target);
        ASSERT_EQ(stream.Next()->name, "put");
        ASSERT_EQ(AdminSend(cluster.Process(closer), "PATCH", "/.settings/closed.json", {{"/votes/c", true}}), 200);
        EXPECT_EQ(status(reader), 403);
        auto cancel = stream.Next(false, 2s);
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->name, "cancel");
        ASSERT_EQ(AdminSend(cluster.Process(reader), "PATCH", "/.settings/closed.json", {{"/votes/c", nullptr}}), 200);
        EXPECT_EQ(status(other), 200);
    }
}

// A process cut off for longer than the shared log is kept (frozen here, while another folds
// the log into the snapshot and drops what is older than a second) finds the changes it missed
// gone: it takes the tree anew and ends its streams, whose readers reconnect to a full put.
TEST_F(ClusterSharedStateTest, AProcessCutOffLongerThanTheLogIsKeptTakesTheTreeAnew) {
    PgConnection(cluster.Store()).Exec("INSERT INTO settings(key, value) VALUES('change_log_kept_seconds', '1')");
    const auto& writer = cluster.Process(0);
    const auto& late = cluster.Process(1);
    const std::string target = "/outage.json?auth=" + late.AdminCredential();
    ASSERT_EQ(AdminSend(writer, "PUT", "/outage.json", "before"), 200);
    EventStreamReader stream(late.Url(), target);
    ASSERT_EQ(stream.Next()->data["data"], "before");

    // Nothing may end the test while the process is frozen (its stop would wait for ever).
    cluster.Signal(1, SIGSTOP);
    EXPECT_EQ(AdminSend(writer, "PUT", "/outage.json", "missed"), 200);
    std::this_thread::sleep_for(1500ms);
    // Enough entries (20,000) for the writer to fold the log into the snapshot after this write.
    Json bulk = Json::object();
    for (int i = 0; i < 20000; ++i) bulk["k" + std::to_string(i)] = i;
    EXPECT_EQ(AdminSend(writer, "PATCH", "/bulk.json", bulk), 200);
    cluster.Signal(1, SIGCONT);

    auto read = late.Client()->Get(target.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(Json::parse(read->body), Json("missed"));
    EXPECT_TRUE(stream.WaitEnded(5s)) << "the stream went on as if it had missed nothing";
    EventStreamReader again(late.Url(), target);
    auto put = again.Next();
    ASSERT_TRUE(put);
    EXPECT_EQ(put->data["data"], Json("missed"));
}

}  // namespace
}  // namespace snortlock::backend::testing
