// Figures of the backend client against the real server on a loopback port:
//   catalogue_N_mirrored: from the mirrors' creation until every clip of an N-clip first
//     snapshot (20,000, 60,000 and 100,000, the last two past a stream's 8 MiB queue) is
//     mirrored and registered in the stored category stats;
//   catalogue_N_longest_frame: the longest frame meanwhile (both also without the stats, to
//     show the backend client's own share);
//   idle_two_streams_main_thread_per_frame: main-thread work per frame of a client whose two
//     streams only get keep-alives (mean and worst).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/PushNotificationManager.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/Database.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "tests/net/BackendServer.h"
#include "tests/net/GameData.h"
#include "tests/net/TestSupport.h"

using namespace com::Brackenlow::Snortlock;
using Clock = std::chrono::steady_clock;
using nettest::Catalogue;
using nettest::kSpecials;
using nlohmann::json;

namespace {

constexpr int kSizes[] = {20000, 60000, 100000};
const std::string& kVideos = nettest::kDefaultVideos;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// In parts, as a write is limited in size while a snapshot is not.
void PublishCatalogue(nettest::BackendServer& server, int size) {
    constexpr int kPart = 10000;
    for (int first = 0; first < size; first += kPart) {
        json clips = json::object();
        for (int i = first; i < std::min(size, first + kPart); ++i) {
            std::string key = engine::Format("prank_{0,12:000000000000}", i + 1);
            clips[key] = {{"uniqueKey", key}, {"url", server.Url() + "/files/clips/" + key + ".mp4"}, {"title", "Clip"}};
        }
        if (first == 0)
            server.Put(Catalogue(kVideos), clips);
        else
            server.Send("PATCH", "/" + Catalogue(kVideos) + ".json", clips.dump());
    }
    server.Put(Catalogue(kSpecials), {{"s1", {{"uniqueKey", "s1"}, {"url", "u"}}}});
}

// withStats: a GameController registers each clip in the stored category stats (the real
// flow); without it the figure is the backend client's own share.
void CatalogueSnapshot(nettest::BackendServer& server, const nettest::TempFolder& folder, int size, bool withStats) {
    std::string name = (withStats ? "player-" : "player-no-stats-") + std::to_string(size);
    std::ofstream(folder.File("settings.json")) << server.Settings();
    engine::realtime::App::SetDefaultPaths({folder.File("settings.json"), folder.File(name)});
    engine::realtime::App::ResetDefaultInstance();
    engine::PlayerPrefs::Open(folder.File(name + "-prefs.sqlite"));

    engine::Runtime runtime;
    auto* services = engine::GameObject::Create("Services");
    auto* controller = withStats ? services->AddComponent<GameController>() : nullptr;
    if (controller) {
        // The stats registration is measured, not the clip queue and rounds that start beside it.
        controller->SetEnabled(false);
        controller->LoadStats();
    }
    services->AddComponent<PushNotificationManager>();
    auto* manager = services->AddComponent<FirebaseManager>();
    std::optional<Clock::time_point> mirrorsCreated;
    auto id = FirebaseManager::OnConfigCompleted.Subscribe([&] {
        if (!mirrorsCreated) mirrorsCreated = Clock::now();
    });
    auto registered = [&] {
        if (manager->GetVideos(kVideos).size() != static_cast<std::size_t>(size)) return false;
        if (!controller) return true;
        const auto* category = controller->stats.Find(kVideos);
        return category && category->videoStats.Count() == static_cast<std::size_t>(size);
    };
    Clock::duration longest{};
    auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!registered() && Clock::now() < deadline) {
        auto start = Clock::now();
        runtime.RunFrame();
        auto frame = Clock::now() - start;
        if (mirrorsCreated) longest = std::max(longest, frame);
    }
    auto done = Clock::now();
    FirebaseManager::OnConfigCompleted.Unsubscribe(id);
    if (!registered() || !mirrorsCreated) {
        std::fprintf(stderr, "the catalogue never arrived whole\n");
        return;
    }
    const char* suffix = withStats ? "" : "_without_stats";
    std::printf("catalogue_%d_mirrored%s: %.1f ms\n", size, suffix, Ms(done - *mirrorsCreated));
    std::printf("catalogue_%d_longest_frame%s: %.2f ms\n", size, suffix, Ms(longest));
    engine::PlayerPrefs::Close();
}

void IdleClient(nettest::BackendServer& server, const nettest::TempFolder& folder) {
    std::ofstream(folder.File("idle.json")) << server.Settings();
    engine::realtime::App app({folder.File("idle.json"), folder.File("idle")});
    auto signIn = app.GetAuth().SignInAnonymouslyAsync();
    nettest::PumpUntil([&] { return signIn.IsDone(); });
    int added = 0;
    auto count = [&](const engine::realtime::ChildChangedEventArgs&) { ++added; };
    app.GetDatabase().GetReference(Catalogue(kSpecials)).SubscribeChildAdded(count);
    app.GetDatabase().GetReference("votes/" + kSpecials).SubscribeChildAdded(count);
    nettest::PumpUntil([&] { return added == 1; });
    nettest::PumpFor(std::chrono::milliseconds(200));

    // Frames at 60 Hz for three seconds: the client's main-thread share is what Drain runs.
    constexpr int kFrames = 180;
    Clock::duration total{}, worst{};
    for (int i = 0; i < kFrames; ++i) {
        auto start = Clock::now();
        engine::MainThread::Drain();
        auto spent = Clock::now() - start;
        total += spent;
        worst = std::max(worst, spent);
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    std::printf("idle_two_streams_main_thread_per_frame: %.4f ms\n", Ms(total) / kFrames);
    std::printf("idle_two_streams_main_thread_worst_frame: %.4f ms\n", Ms(worst));
}

// The server binary sits in the same build tree as this program (<build>/bench/net_bench), so
// the benchmark runs from any working directory.
void FindServerBinary() {
    std::error_code error;
    const auto self = std::filesystem::canonical("/proc/self/exe", error);
    if (!error) ::setenv("SNORTLOCK_BINARY_DIR", self.parent_path().parent_path().c_str(), 0);
}

}  // namespace

int main() {
    FindServerBinary();
    engine::Log::SetStderrEnabled(false);
    engine::MainThread::MarkCurrent();
    nettest::TempFolder folder;
    nettest::BackendServer server(folder.File("server"), {"--keep-alive", "1"});
    for (int size : kSizes) {
        PublishCatalogue(server, size);
        CatalogueSnapshot(server, folder, size, true);
        CatalogueSnapshot(server, folder, size, false);
    }
    IdleClient(server, folder);
    engine::realtime::App::ResetDefaultInstance();
    return 0;
}
