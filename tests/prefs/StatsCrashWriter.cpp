// Registers catalogue clips in the category stats of a preference store until killed:
// kClipsPerFrame clips a frame, "1" as their category, keys in order from the stored count on,
// reporting the count registered (4 bytes) on stdout after each frame.
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/Utils.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "tests/prefs/StatsCrash.h"

using com::Brackenlow::Snortlock::GameController;
using com::Brackenlow::Snortlock::Utils;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stats_crash_writer STORE\n");
        return 2;
    }
    if (!engine::PlayerPrefs::Open(argv[1])) return 3;
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    auto* controller = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    controller->SetEnabled(false);  // the stats alone, without the rounds
    controller->LoadStats();
    auto count = static_cast<std::int32_t>(controller->stats[statscrash::kCategory].videoStats.Count());
    for (;;) {
        for (int i = 0; i < statscrash::kClipsPerFrame; ++i)
            controller->RefreshStats(statscrash::kCategory, Utils::GetPrankKey(count++));
        runtime.Step(1.0 / 60.0);
        if (write(STDOUT_FILENO, &count, sizeof count) != sizeof count) return 5;
    }
}
