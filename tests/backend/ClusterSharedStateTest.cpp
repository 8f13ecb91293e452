// What the processes of a cluster share besides the tree: push messages, closed locations, and
// a log that a process cut off for long finds shortened.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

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

}  // namespace
}  // namespace snortlock::backend::testing
