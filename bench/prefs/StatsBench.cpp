// The category stats at catalogue size: one SaveStats (serialise + store save) and one
// RefreshStats of a known clip with 5,000 clips registered, and the LoadStats of start-up.
#include <string>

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

}  // namespace

BENCHMARK(game_controller_save_stats_5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(game_controller_refresh_stats_5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(game_controller_load_stats_5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return RunFigures(argc, argv); }
