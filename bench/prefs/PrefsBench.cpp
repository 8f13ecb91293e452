// Costs of the preference store's saves: a small counter, and the category stats text of
// 5,000 clips (about 200 KB) that the catalogue start-up rewrites once per clip.
#include <string>

#include "bench/prefs/BenchFolder.h"
#include "bench/prefs/FigureReporter.h"
#include "engine/prefs/PreferenceStore.h"

namespace {

std::string StatsText(int clips) {
    std::string text = "{\"1\":{\"videoStats\":{";
    for (int i = 0; i < clips; ++i) {
        if (i > 0) text += ',';
        text += "\"prank_" + std::to_string(100000000000 + i) + "\":{\"watched\":false}";
    }
    return text + "}}}";
}

void prefs_save_int(benchmark::State& state) {
    BenchFolder folder;
    engine::PreferenceStore store;
    store.Open(folder.File("prefs.db"));
    std::int32_t wins = 0;
    for (auto _ : state) {
        store.SetInt("PLAYERPREFS_WINS", ++wins);
        store.Save();
    }
}

void prefs_save_stats_text_5000(benchmark::State& state) {
    BenchFolder folder;
    engine::PreferenceStore store;
    store.Open(folder.File("prefs.db"));
    std::string text = StatsText(5000);
    const std::size_t flag = text.find("false");
    for (auto _ : state) {
        // A new length each time, as each clip the catalogue reports adds one, so that SQLite
        // cannot overwrite only the changed pages in place.
        text.replace(flag, text[flag] == 'f' ? 5 : 4, text[flag] == 'f' ? "true" : "false");
        store.SetString("PLAYERPREFS_VIDEOSTATS", text);
        store.Save();
    }
}

}  // namespace

BENCHMARK(prefs_save_int)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(prefs_save_stats_text_5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return RunFigures(argc, argv); }
