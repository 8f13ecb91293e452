// The category stats at catalogue size: one SaveStats (serialise + store save) and one
// RefreshStats of a known clip with 5,000 clips registered, the LoadStats of start-up, and the
// catalogue start-up itself: 5,000 clips reported one by one, kClipsPerFrame a frame, each
// frame ending with the save of the stats, with the largest the store's write-ahead log grew
// meanwhile.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/Utils.h"
#include "bench/prefs/BenchFolder.h"
#include "bench/prefs/FigureReporter.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"

using com::Brackenlow::Snortlock::GameController;
using com::Brackenlow::Snortlock::Utils;

namespace {

constexpr int kClips = 5000;
constexpr int kClipsPerFrame = 500;  // about what a frame's budget of stream events delivers

// A controller whose stats hold kClips clips, over a store in a fresh folder.
class StatsFixture {
public:
    StatsFixture() {
        engine::PlayerPrefs::Open(folder.File("prefs.db"));
        controller = engine::GameObject::Create("GameController")->AddComponent<GameController>();
        controller->LoadStats();
        for (int i = 0; i < kClips; ++i) controller->stats["1"].videoStats[Utils::GetPrankKey(i)];
        controller->SaveStats();
    }
    ~StatsFixture() { engine::PlayerPrefs::Close(); }

    BenchFolder folder;
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    GameController* controller = nullptr;
};

void game_controller_save_stats_5000(benchmark::State& state) {
    StatsFixture fixture;
    auto& flag = fixture.controller->stats["1"].videoStats[Utils::GetPrankKey(kClips / 2)].watched;
    for (auto _ : state) {
        flag = !flag;  // a change, as each call follows one
        fixture.controller->SaveStats();
    }
}

void game_controller_refresh_stats_5000(benchmark::State& state) {
    StatsFixture fixture;
    const std::string known = Utils::GetPrankKey(kClips - 1);
    for (auto _ : state) fixture.controller->RefreshStats("1", known);
}

void game_controller_load_stats_5000(benchmark::State& state) {
    StatsFixture fixture;
    for (auto _ : state) fixture.controller->LoadStats();
}

BENCHMARK(game_controller_save_stats_5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(game_controller_refresh_stats_5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(game_controller_load_stats_5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every frame's own time, so that a stall hidden in a mean shows in the tail.
void CatalogueStartUp() {
    BenchFolder folder;
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    engine::PlayerPrefs::Open(folder.File("prefs.db"));
    auto* controller = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    controller->LoadStats();
    std::vector<double> frames;
    std::uintmax_t largestLog = 0;
    for (int first = 0; first < kClips; first += kClipsPerFrame) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = first; i < std::min(kClips, first + kClipsPerFrame); ++i)
            controller->RefreshStats("1", Utils::GetPrankKey(i));
        runtime.RunFrame();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::error_code absent;
        const std::uintmax_t log = std::filesystem::file_size(folder.File("prefs.db-wal"), absent);
        if (!absent) largestLog = std::max(largestLog, log);
    }
    engine::PlayerPrefs::Close();
    double total = 0;
    for (double frame : frames) total += frame;
    std::printf("catalogue_startup_refresh_5000_total: %.1f ms\n", total);
    std::printf("catalogue_startup_frame_max: %.3f ms\n", *std::max_element(frames.begin(), frames.end()));
    std::printf("catalogue_startup_log_largest: %.1f MB\n", static_cast<double>(largestLog) / (1 << 20));
}

}  // namespace

int main(int argc, char** argv) {
    const int status = RunFigures(argc, argv);
    CatalogueStartUp();
    return status;
}
