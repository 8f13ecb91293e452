/*
 * Tests the ad endpoints of a running server over HTTP: which outcome a unit gets, how creatives
 * rotate, and which reports are recorded. The fixture puts creative files into the data folder,
 * and its helpers turn an ad answer into one word, set outcomes as the admin and report events for
 * an ad id. What was recorded is read back through the admin's event list, so the tests see only
 * what a client or an admin could see.
 */
#include "backend/HouseAds.h"

#include <gtest/gtest.h>

#include <regex>

#include <filesystem>
#include <fstream>

#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

namespace fs = std::filesystem;

const std::string kProduction = "ca-app-pub-1111111111111111/2222";
const std::string kSample = "ca-app-pub-3940256099942544/1033173712";

// Adds creatives to the served folder, since an outcome counts as "fill" only when the creative's
// address can really be fetched.
class HouseAdsTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        fs::create_directories(data.Path() / "files" / "ads");
        for (const char* file : {"interstitial.png", "interstitial.mp4", "rewarded.mp4", "banner.png"})
            std::ofstream(data.Path() / "files" / "ads" / file) << "creative";
    }
    // The unit goes into the query as it is, so a caller can pass percent escapes such as %FF, and
    // `extra` must bring its own leading "&".
    httplib::Result Ask(const std::string& unit, const std::string& extra = {}) {
        return client->Get(("/v1/ads?format=banner&keyword=k&unit=" + unit + extra).c_str());
    }
    // "fill", "no-fill", "error" or "broken" as the answer shows it.
    std::string Outcome(const std::string& unit, const std::string& extra = {}) {
        auto result = Ask(unit, extra);
        if (!result) return "no answer";
        if (result->status == 503) return "error";
        Json ad = Json::parse(result->body);
        if (!ad["fill"].get<bool>()) return "no-fill";
        std::string url = ad["creative"]["url"];
        // The creative's address is absolute and starts with the server's own URL. Cutting that
        // prefix off leaves the path the client needs. A filled ad whose file does not answer 200
        // is "broken".
        return client->Get(url.substr(server->Url().size()).c_str())->status == 200 ? "fill" : "broken";
    }
    // A null unit sets the outcome of all units, a string that of one unit. The result is the HTTP
    // status, 204 when accepted.
    int SetOutcome(const Json& unit, const std::string& outcome) {
        return client->Put("/admin/ads/outcome", server->AdminHeaders(), Json{{"unit", unit}, {"outcome", outcome}}.dump(),
                           "application/json")
            ->status;
    }
    int Report(const std::string& adId, const std::string& event) {
        return client->Post("/v1/ads/events", Json{{"adId", adId}, {"event", event}}.dump(), "application/json")->status;
    }
};

// With nothing set, a sample unit fills, a production unit does not, and the same production unit
// fills for a test device.
TEST_F(HouseAdsTest, SampleUnitsAndTestDevicesFillAndTheAdminDecidesTheRest) {
    EXPECT_EQ(Outcome(kSample), "fill");
    EXPECT_EQ(Outcome(kProduction), "no-fill");
    EXPECT_EQ(Outcome(kProduction, "&testDevice=true"), "fill");

    // Each step changes one setting and then checks both units. The steps build on each other, so
    // their order matters: in the third, production goes back to "default" and shows "error"
    // because the second step's setting for all units is still in force.
    struct Step {
        Json unit;
        const char* outcome;
        const char* production;
        const char* sample;
    } steps[] = {{kProduction, "fill", "fill", "fill"},
                 {nullptr, "error", "fill", "error"},  // a unit's own outcome outranks the one of all
                 {kProduction, "default", "error", "error"},
                 {nullptr, "broken", "broken", "broken"},
                 {nullptr, "no-fill", "no-fill", "no-fill"},
                 {nullptr, "default", "no-fill", "fill"},
                 // Every unit back to default takes the units set one by one along.
                 {kProduction, "error", "error", "fill"},
                 {nullptr, "default", "no-fill", "fill"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.unit.dump() + " " + step.outcome);
        // A step that was not accepted would make every later expectation meaningless, so the test
        // stops here.
        ASSERT_EQ(SetOutcome(step.unit, step.outcome), 204);
        EXPECT_EQ(Outcome(kProduction), step.production);
        EXPECT_EQ(Outcome(kSample), step.sample);
    }
    // An unknown outcome word is refused with 400, and a request without the admin headers with
    // 401.
    EXPECT_EQ(SetOutcome(nullptr, "sometimes"), 400);
    EXPECT_EQ(client->Put("/admin/ads/outcome", Json{{"outcome", "fill"}}.dump(), "application/json")->status, 401);
}

// One placement asks with the same keyword every time, and still gets images and videos.
TEST_F(HouseAdsTest, AnInterstitialPlacementGetsImagesAndVideosByTurns) {
    std::vector<std::string> kinds;
    for (int i = 0; i < 6; ++i) {
        auto result = client->Get(("/v1/ads?format=interstitial&keyword=Interstitial_Snortlock_Android&unit=" + kSample).c_str());
        ASSERT_TRUE(result && result->status == 200);
        Json ad = Json::parse(result->body);
        kinds.push_back(ad["creative"]["type"]);
        // The close delay follows the type of the creative: 5 for a video, 3 for an image.
        EXPECT_EQ(ad["closeDelay"].get<int>(), kinds.back() == "video" ? 5 : 3);
    }
    // Six identical requests must alternate strictly, starting with an image. The keyword stays
    // the same, so the change can't come from the request.
    EXPECT_EQ(kinds, (std::vector<std::string>{"image", "video", "image", "video", "image", "video"}));
}

TEST_F(HouseAdsTest, ImpressionsCountOncePerAdAndClicksEveryTime) {
    std::string adId = Json::parse(Ask(kSample, "&consent=true")->body)["adId"];
    EXPECT_EQ(Report(adId, "impression"), 200);
    // The repeated impression is answered 200 like the first, but the event list below holds only
    // one.
    EXPECT_EQ(Report(adId, "impression"), 200);
    EXPECT_EQ(Report(adId, "click"), 200);
    EXPECT_EQ(Report(adId, "click"), 200);
    // An unknown ad id gives 404, while an unknown event name on a known ad gives 400. Neither
    // leaves an entry in the list.
    EXPECT_EQ(Report("not-an-ad", "click"), 404);
    EXPECT_EQ(Report(adId, "view"), 400);

    Json events = Json::parse(client->Get("/admin/events", server->AdminHeaders())->body);
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"ad_impression", "ad_click", "ad_click"}));
    // The consent given when the ad was requested is recorded as the number 1 with the impression,
    // although the report itself carries only the ad id and the event.
    EXPECT_EQ(events[0]["params"], (Json{{"adId", adId}, {"unit", kSample}, {"format", "banner"}, {"consent", 1}}));
    for (const auto& e : events) EXPECT_TRUE(std::regex_match(e["time"].get<std::string>(), std::regex(R"(\d{4}-.*Z)"))) << e;
}

// A unit that is not UTF-8 is refused up front (its click was a 500), and one peer's clicks
// are limited to 60 a minute.
TEST_F(HouseAdsTest, UnitsAreTextAndClicksAreLimitedPerPeer) {
    EXPECT_EQ(Ask("ca-app-pub-3940256099942544/%FF")->status, 400);
    std::string adId = Json::parse(Ask(kSample)->body)["adId"];
    int recorded = 0, refused = 0;
    // Ten more clicks than the limit, all from one peer: the first 60 should be recorded and the
    // other 10 answered 429.
    for (int i = 0; i < 70; ++i) {
        int status = Report(adId, "click");
        if (status == 200) ++recorded;
        else if (status == 429) ++refused;
    }
    EXPECT_EQ(recorded, 60);
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(Report(adId, "impression"), 200) << "impressions are not clicks";
    // 60 accepted clicks and one impression make 61, so refused clicks leave no event.
    EXPECT_EQ(Json::parse(client->Get("/admin/events", server->AdminHeaders())->body).size(), 61u);
}

TEST_F(HouseAdsTest, TheAdminCommandSetsTheOutcomeOfARunningServer) {
    // The command runs as a separate process on the same data folder and store as the server. The
    // server must then answer with the new outcome without a restart.
    std::vector<std::string> args = {"ads-outcome", "--data", data.Path().string(), "--unit", kSample, "error"};
    auto store = StoreArguments(data.Path());
    args.insert(args.end(), store.begin(), store.end());
    auto [status, out] = BackendProcess::Run(args);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Outcome(kSample), "error");
    // An outcome word the command doesn't know must end in a nonzero exit status.
    EXPECT_NE(BackendProcess::Run({"ads-outcome", "--data", data.Path().string(), "rarely"}).first, 0);
}

}  // namespace
}  // namespace snortlock::backend::testing
