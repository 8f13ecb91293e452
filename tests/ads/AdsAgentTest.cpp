/*
 * Checks the agent that starts advertising: its first frame gives consent, starts the ad network
 * and, in one mode, sets the test devices, after which it raises a heartbeat each frame. The
 * network's state is static, so the tests set the values they compare with beforehand. The last
 * test leaves the agent out and looks at what the network puts into a request slot.
 */
#include "kit/Ad Management/Scripts/AdsAgent.h"

#include <gtest/gtest.h>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/MediationConsent.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using Tessarin::AdManagement::AdsAgent;
using Mode = AdsAgent::AdMobMode;

namespace {

class AdsAgentTest : public ads_test::AdsFixture {};

TEST_F(AdsAgentTest, StartGivesConsentStartsTheClientAndConfiguresTestDevicesOnlyInDeviceTest) {
    struct Case {
        Mode mode;
        std::vector<std::string> devices;
        std::optional<std::vector<std::string>> configured;
    } cases[] = {{Mode::Release, {"A1"}, std::nullopt},
                 {Mode::DeviceTest, {"A1", "B2"}, std::vector<std::string>{"A1", "B2"}},
                 {Mode::DeviceTest, {}, std::vector<std::string>{}},
                 {Mode::Test, {"A1"}, std::nullopt}};
    for (const auto& c : cases) {
        ads::AdNetwork::Reset();
        // A marker that shows whether the agent wrote the configuration. Release and Test leave it
        // alone, while DeviceTest replaces it even when its own list is empty.
        ads::AdNetwork::SetRequestConfiguration({{"untouched"}});
        auto* agent = Agent(c.mode);
        agent->adMobTestDeviceIdsAndroid = c.devices;
        Frames(1);
        EXPECT_TRUE(ads::MediationConsent::MetaData("gdpr.consent"));
        EXPECT_TRUE(ads::AdNetwork::RaiseAdEventsOnMainThread());
        EXPECT_TRUE(ads::AdNetwork::IsInitialized());
        EXPECT_EQ(ads::AdNetwork::GetRequestConfiguration().testDeviceIds,
                  c.configured.value_or(std::vector<std::string>{"untouched"}));
        Destroy(&agent->gameObject());
        Frames(1);
    }
}

TEST_F(AdsAgentTest, TheHeartbeatBeatsOnceAtStartThenOncePerFrame) {
    int beats = 0;
    // Subscribed before the agent exists so that the beat inside its start is counted: 1 + 1 after
    // one frame, 1 + 11 = 12 after eleven.
    auto id = AdsAgent::OnAdFetched.Subscribe([&beats] { ++beats; });
    Agent(Mode::Test);
    Frames(1);
    EXPECT_EQ(beats, 2) << "once inside start, once at the end of the first frame";
    Frames(10);
    EXPECT_EQ(beats, 12);
    // The handler refers to a local variable and must not outlive this function.
    AdsAgent::OnAdFetched.Unsubscribe(id);
}

TEST_F(AdsAgentTest, ASecondAgentGivesWayToTheFirst) {
    auto* first = Agent(Mode::Release);
    Agent(Mode::Test);
    Frames(1);
    EXPECT_EQ(AdsAgent::Instance(), first);
    // The modes differ on purpose: had the second agent taken over, its Test mode would make this
    // true.
    EXPECT_FALSE(AdsAgent::UsesSampleUnits());
}

TEST_F(AdsAgentTest, ConsentTravelsWithEveryRequestAndTestDevicesAreKnownByThisDevicesId) {
    ads::AdNetwork::SetRequestConfiguration({{ads::AdNetwork::DeviceId()}});
    EXPECT_FALSE(ads::AdNetwork::Slot(ads::AdFormat::Banner, "u", {}).consent);
    ads::MediationConsent::SetMetaData("gdpr.consent", true);
    auto slot = ads::AdNetwork::Slot(ads::AdFormat::Banner, "u", {});
    EXPECT_TRUE(slot.consent);
    EXPECT_TRUE(slot.testDevice);
    // The device is matched against the configuration when the slot is built, so a changed list
    // applies to the next request.
    ads::AdNetwork::SetRequestConfiguration({{"SOMEONE-ELSE"}});
    EXPECT_FALSE(ads::AdNetwork::Slot(ads::AdFormat::Banner, "u", {}).testDevice);
}

}  // namespace
