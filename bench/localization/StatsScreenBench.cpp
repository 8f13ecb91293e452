// One frame of the main scene's stats screen at 540x960, in English and in Arabic: the scene
// as authored without its services, the stats panel on screen and its numbers counting up as
// the stats animation does. Prints `name: value unit` lines (milliseconds per frame).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/FrameTimes.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/window/FrameRenderer.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "tests/support/MainSceneWithoutServices.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

bench::FrameFigures Measure(Runtime& runtime) {
    std::vector<Text*> numbers;
    for (const char* name : {"textLaughers", "textNotLaughers", "textLaughersPercent", "textNotLaughersPercent"})
        if (auto* object = GameObject::Find(name)) numbers.push_back(object->GetComponent<Text>());
    return bench::MeasureFrames(runtime, [&](int frame) {
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i]) numbers[i]->text = std::to_string((frame * 7 + i * 13) % 100) + (i >= 2 ? "%" : "");
    });
}

}  // namespace

int main() {
    fs::path scenes = fs::temp_directory_path() / ("stats-screen-bench-" + std::to_string(::getpid()));
    Assets::SetRoot(STATS_BENCH_ASSETS);
    SceneManager::SetSceneFolder(scenes.string());
    Runtime runtime(Runtime::Options{.virtualClock = true});
    FrameRenderer renderer(runtime, 540, 960);
    snortlock_support::WriteMainSceneWithoutServices(STATS_BENCH_ASSETS, scenes, "StatsBench");
    if (!SceneManager::LoadSceneNow("StatsBench")) {
        std::puts("the main scene did not load");
        return 1;
    }
    if (auto* panel = GameObject::Find("Stats Panel")) panel->GetComponent<RectTransform>()->anchoredPosition = {0, 0};
    auto* manager = Tessarin::Localization::LocalizationManager::Instance();
    for (const char* local : {"en", "ar"}) {
        manager->Switch(local);
        bench::FrameFigures f = Measure(runtime);
        std::printf("stats_screen_frame_%s_median: %.3f ms\n", local, f.median);
        std::printf("stats_screen_frame_%s_p99: %.3f ms\n", local, f.p99);
    }
    fs::remove_all(scenes);
    return 0;
}
