// The cadence gates between clips: interstitials and rate prompts at their positions, carried
// over a restart; the forced update; play going on when an interstitial cannot be shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/RateShareManager.h"
#include "engine/ads/AdNetwork.h"
#include "engine/net/DeepLinks.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "kit/Ad Management/Scripts/AdMobInterstitialManager.h"
#include "kit/Ad Management/Scripts/AdsAgent.h"
#include "studio/GameUpdate/Scripts/GameUpdateManager.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "tests/ads/ScriptedAdSource.h"
#include "tests/game/GameFlow.h"

using namespace com::Brackenlow::Snortlock;
using Tarn::GameUpdate::GameUpdateManager;
using Tessarin::AdManagement::AdMobInterstitialManager;
using Tessarin::AdManagement::AdsAgent;
using Tessarin::Localization::LocalizationManager;

namespace {

// Drives GameController from clip to clip and checks what each gate brings up: a forced update, a
// rate prompt, an interstitial or simply the next clip. BootCadence builds the scene, ClipBegins
// adds one clip to the ad and rate counts, Next asks for the next clip and names the outcome, and
// Dismiss closes a prompt or ad and tells whether play resumes. The spinner, wired up as the
// controller's loading indicator, is how the tests see that a clip is on its way. Ads come from a
// scripted source, so a test can choose a failure.
class GameControllerCadence : public gametest::GameFlow {
protected:
    // Answers queued here must be in place before BootCadence if they are to meet the first ad
    // request.
    std::shared_ptr<ads_test::ScriptedAdSource> adSource = std::make_shared<ads_test::ScriptedAdSource>();
    AdMobInterstitialManager* ads = nullptr;
    RateShareManager* prompt = nullptr;
    GameUpdateManager* update = nullptr;
    engine::GameObject* spinner = nullptr;

    void SetUp() override {
        GameFlow::SetUp();
        // The ad network is static, so it is reset before this test's source goes in and again
        // after the test.
        engine::ads::AdNetwork::Reset();
        engine::ads::AdNetwork::SetSource(adSource);
    }
    void TearDown() override {
        GameFlow::TearDown();
        engine::ads::AdNetwork::Reset();
    }

    // The challenge screen with a rate prompt, an interstitial manager and the update check;
    // the backend never becomes ready, so only the clips the test asks for begin.
    void BootCadence() {
        Boot(600);
        // Each boot replaces the spinner and component pointers, so a test that boots twice must
        // not keep the old ones.
        spinner = engine::GameObject::Create("Spinner");
        controller->loadingVideoIndicator = spinner;
        controller->transitionInUpdate = Marked("update in");
        engine::GameObject::Create("AdsAgent")->AddComponent<AdsAgent>()->adMobMode = AdsAgent::AdMobMode::Test;
        ads = engine::GameObject::Create("Interstitial")->AddComponent<AdMobInterstitialManager>();
        prompt = engine::GameObject::Create("RatePrompt")->AddComponent<RateShareManager>();
        prompt->transitionInOptions3Down = Marked("rate in");
        prompt->transitionOutOptions3Down = Marked("rate out");
        update = engine::GameObject::Create("GameUpdate")->AddComponent<GameUpdateManager>();
        // Gives the new components time to start. An interstitial still not loaded at the first
        // gate would turn an expected "ad" into "clip".
        RunFor(0.1);
    }

    // A clip begins playing, as the player reports it.
    void ClipBegins() {
        controller->currentPrank = GameController::Prank{"c", "v", "", ""};
        PrankVideoPlayer::OnVideoStart.Raise();
    }

    // What a call of NextPrank led to: "update", "rate", "ad" or "clip".
    std::string Next(bool skipAdRate) {
        // Cleared first, since a spinner left on by an earlier clip would read as a new one.
        spinner->SetActive(false);
        // Marks are running totals, so only a rise during this call shows that the gate opened
        // something.
        int updates = Marks("update in"), rates = Marks("rate in");
        controller->NextPrank(skipAdRate);
        RunFor(0.05);
        if (Marks("update in") > updates) return "update";
        if (Marks("rate in") > rates) return "rate";
        // The interstitial may be null, as when no ad has loaded.
        if (ads->interstitial && ads->interstitial->IsShowing()) return "ad";
        return spinner->activeSelf() ? "clip" : "nothing";
    }

    // The player dismisses what the gate brought up; true when a clip is then on its way.
    bool Dismiss(const std::string& what) {
        // Cleared so that a true result can only come from what closing the prompt or ad set off,
        // without another NextPrank from the test.
        spinner->SetActive(false);
        if (what == "rate") prompt->Close();
        if (what == "ad") ads->interstitial->ReportClosed();
        RunFor(0.05);
        return spinner->activeSelf();
    }

    void RequireUpdate(bool required) {
        update->games["snortlock"] = {"Snortlock", Tarn::Shared::GameConfigManager::Running().Identifier(),
                                      required ? "99.0.0.0" : "0.0.0.1", "https://play.test/snortlock", "", "", ""};
        update->currentGameKey = "snortlock";
    }
};

// With the default sequences 7,2,3,5,3 and 13,17,19,23,29, each entry is the number of clips since
// the last ad or prompt, and the ad sequence wraps after its fifth entry.
TEST_F(GameControllerCadence, InterstitialsAndRatePromptsComeAtTheirPositionsAcrossARestart) {
    BootCadence();
    ASSERT_EQ(Next(true), "clip");
    std::vector<int> adsAt, ratesAt;
    for (int clip = 1; clip <= 60; ++clip) {
        if (clip == 30) {  // the player quits and comes back: the cadence goes on from the store
            // Clips 14 to 29 have brought the rate count to 16. Clip 30 is the 17th, so the prompt
            // comes there only if both the count and the sequence position survived the restart.
            BootCadence();
            ASSERT_EQ(Next(true), "clip");
        }
        ClipBegins();
        std::string next = Next(false);
        ASSERT_NE(next, "nothing") << clip;
        if (next == "clip") continue;
        (next == "ad" ? adsAt : ratesAt).push_back(clip);
        ASSERT_TRUE(Dismiss(next)) << next << " at clip " << clip;
    }
    // Ads fall at 7, 7+2=9, 12, 17 and 20, then wrap to 20+7=27. After 47 the next is due at 49,
    // but the rate prompt takes that gate and closing it leads straight to a clip, so the ad comes
    // at 50 and the count goes on from there: 53, 58.
    EXPECT_EQ(adsAt, (std::vector<int>{7, 9, 12, 17, 20, 27, 29, 32, 37, 40, 47, 50, 53, 58}));
    EXPECT_EQ(ratesAt, (std::vector<int>{13, 30, 49}));
}

TEST_F(GameControllerCadence, TheRatePromptOutranksADueInterstitialWhichWaitsForTheNextVerdict) {
    BootCadence();
    // Both are due: 13 meets the first rate entry and 9 is past the first ad entry, 7.
    controller->pranksShownRateWatcher = 13;
    controller->pranksShownAdWatcher = 9;
    EXPECT_EQ(Next(false), "rate");
    // The prompt is counted and stored as soon as it shows, before it is closed; an interstitial
    // counts only once closed.
    EXPECT_EQ(controller->pranksShownRateWatcher, 0);
    EXPECT_EQ(controller->rateSequenceIndex, 1);
    EXPECT_EQ(controller->pranksShownAdWatcher, 9);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Consts::PLayerPrefs_RateWatcher, -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Consts::PLayerPrefs_RateSequenceIndex, -1), 1);
    // Skipping the gates starts a clip but leaves the due ad pending for the next call.
    EXPECT_EQ(Next(true), "clip");
    EXPECT_EQ(Next(false), "ad");
    EXPECT_EQ(Lines("Showing Ad!"), 1);
}

// A double click: the stats screen, the rate prompt and the error panel each go once, so the
// second press neither brings a second gate nor a second clip.
TEST_F(GameControllerCadence, AScreenOnItsWayOutTakesNoSecondPress) {
    BootCadence();
    controller->probeUrl = "http://127.0.0.1:9/";  // nothing listens: each clip asked for brings the error panel
    withBackend = true;                             // the probe's answer comes in real time
    statsScreen->Show(1, 0);
    controller->pranksShownRateWatcher = 13;
    controller->pranksShownAdWatcher = 9;
    statsScreen->NextPrank();
    statsScreen->NextPrank();
    RunFor(0.05);
    EXPECT_EQ(Marks("stats out"), 1);
    EXPECT_EQ(Marks("rate in"), 1);
    EXPECT_EQ(Lines("Showing Ad!"), 0);

    prompt->Close();
    prompt->Close();
    ASSERT_TRUE(RunUntil([&] { return Marks("error in") == 1; }));
    RunFor(0.5);
    EXPECT_EQ(Marks("rate out"), 1);
    EXPECT_EQ(Marks("error in"), 1);

    controller->Retry();
    controller->Retry();
    ASSERT_TRUE(RunUntil([&] { return Marks("error in") == 2; }));
    RunFor(0.5);
    EXPECT_EQ(Marks("error out"), 1);
    EXPECT_EQ(Marks("error in"), 2);
}

TEST_F(GameControllerCadence, ADueInterstitialThatIsNotLoadedLetsPlayGoOnAndComesOnceLoaded) {
    // Fails the first load, so no interstitial is ready at the first gate.
    adSource->queued.push_back(engine::ads::AdError{engine::ads::AdError::NoFill, "No fill"});
    BootCadence();
    controller->pranksShownAdWatcher = 8;
    EXPECT_EQ(Next(false), "clip");
    // An ad that was not shown keeps its count and position, so it stays due.
    EXPECT_EQ(controller->pranksShownAdWatcher, 8);
    EXPECT_EQ(controller->adSequenceIndex, 0);
    ClipBegins();
    EXPECT_EQ(Next(false), "ad") << "the readiness check asked for a new ad, which filled";
    ASSERT_TRUE(Dismiss("ad"));
    EXPECT_EQ(controller->pranksShownAdWatcher, 0);
    EXPECT_EQ(controller->adSequenceIndex, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Consts::PLayerPrefs_AdWatcher, -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Consts::PLayerPrefs_AdSequenceIndex, -1), 1);
}

TEST_F(GameControllerCadence, AnInterstitialThatFailsToShowLetsPlayGoOnWithoutCountingIt) {
    BootCadence();
    // Position 4 is the last entry of the default sequence, 3, so a count of 3 makes the ad due.
    controller->adSequenceIndex = 4;
    controller->pranksShownAdWatcher = 3;
    ASSERT_EQ(Next(false), "ad");
    spinner->SetActive(false);
    ads->interstitial->ReportFailedToShow(engine::ads::AdError{engine::ads::AdError::NotShowable, "No window"});
    RunFor(0.05);
    EXPECT_TRUE(spinner->activeSelf()) << "play is stuck behind an ad that never showed";
    EXPECT_EQ(controller->pranksShownAdWatcher, 3);
    EXPECT_EQ(controller->adSequenceIndex, 4);

    // Still due, it comes at the next gate; closing it at the last position wraps to the first.
    ClipBegins();
    ASSERT_EQ(Next(false), "ad");
    ASSERT_TRUE(Dismiss("ad"));
    EXPECT_EQ(controller->adSequenceIndex, 0);
    EXPECT_EQ(controller->pranksShownAdWatcher, 0);
}

TEST_F(GameControllerCadence, ARequiredUpdateStopsPlayAtEveryGateUntilItIsNoLongerRequired) {
    BootCadence();
    RequireUpdate(true);
    controller->pranksShownRateWatcher = 40;
    // The update gate comes before the skip flag, so even Next(true) is stopped.
    for (bool skip : {true, false, false}) EXPECT_EQ(Next(skip), "update") << skip;
    // The blocked calls leave the rate count alone, which is why the prompt appears once the
    // update is lifted.
    EXPECT_EQ(controller->pranksShownRateWatcher, 40);
    RequireUpdate(false);
    EXPECT_EQ(Next(false), "rate");
}

TEST_F(GameControllerCadence, TheHooksReportWhatThePlayerOpened) {
    // Unlike the other tests here, this one needs a backend with clips, because it waits for the
    // controller to become ready.
    UseBackend({"s1"}, {"v1"}, {{"loading_period", "600"}});
    engine::Application::SetUrlOpener({});
    Boot(600);
    gametest::AddGameIdentity();
    LocalizationManager::OnLocalizaionChanged.Raise("fr");  // before play has begun: nothing
    ASSERT_TRUE(RunUntil([&] { return controller->ready; }));
    engine::PlayerPrefs::SetString(LocalizationManager::PlayerPrefsKey, "ar");
    // The reported language is read from the stored preference, "ar", and not from the event's
    // argument.
    LocalizationManager::OnLocalizaionChanged.Raise("ignored");
    engine::net::DeepLinks::Raise("snortlock://open?clip=s1");
    controller->OpenMoreGames();
    controller->UpdateGame();
    controller->ReportShowingLeaderboards();
    controller->ReportShowingAchievements();
    RunFor(0.1);
    ASSERT_TRUE(RunUntilAnalyticsSent());
    // The opener is static, so it is put back for later tests.
    engine::Application::SetUrlOpener({"xdg-open"});

    struct Case {
        const char* event;
        std::vector<nlohmann::json> params;
    } cases[] = {{"custom_lang", {{{"lang", "ar"}}}},
                 {"custom_open", {{{"type", "dynamic_link"}}}},
                 {"custom_monetization", {{{"type", "more_games"}}}},
                 {"custom_update", {{{"action", "update"}}}},
                 {"custom_game_services", {{{"show", "leaderboard"}}, {{"show", "achievements"}}}}};
    // Whole lists are compared, so a surplus event fails too: a report for the early "fr" would
    // give custom_lang two entries.
    for (const auto& c : cases) EXPECT_EQ(Events(c.event), c.params) << c.event;
    EXPECT_EQ(Lines("Application -> Opening https://play.test/brackenlow"), 1);
}

}  // namespace
