// The cadence of interruptions over an autoplayed game, headless against the seeded real
// backend with the default sequences: ROUNDS rounds (argv[1], default 60) on a clock eight
// times as fast. Prints the clips begun before each interstitial and each rate prompt, beside
// the positions the rules give for the same number of clips:
//   interstitial_positions / interstitial_positions_by_rules
//   rate_prompt_positions / rate_prompt_positions_by_rules
//   cadence_mismatches: lists that differ (interstitials only compared when the scene has them)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/game/SeededBackend.h"
#include "tests/e2e/GameProcess.h"
#include "tests/net/BackendServer.h"

namespace fs = std::filesystem;

namespace {

struct Positions {
    std::vector<int> interstitials;
    std::vector<int> ratePrompts;
    int clips = 0;
};

// The gates between clips with ads always loaded: after each clip the rate prompt when its
// watcher reaches its threshold, else the interstitial when its watcher does; both watchers
// count the clips begun since their own gate last showed. No gate follows the last clip.
Positions ByRules(int clips, const std::vector<int>& adSequence, const std::vector<int>& rateSequence) {
    Positions rules;
    rules.clips = clips;
    int adWatcher = 0, rateWatcher = 0;
    std::size_t adIndex = 0, rateIndex = 0;
    for (int clip = 1; clip < clips; ++clip) {
        ++adWatcher;
        ++rateWatcher;
        if (rateWatcher >= rateSequence[rateIndex]) {
            rules.ratePrompts.push_back(clip);
            rateWatcher = 0;
            rateIndex = (rateIndex + 1) % rateSequence.size();
        } else if (adWatcher >= adSequence[adIndex]) {
            rules.interstitials.push_back(clip);
            adWatcher = 0;
            adIndex = (adIndex + 1) % adSequence.size();
        }
    }
    return rules;
}

Positions FromLog(const std::string& log) {
    Positions seen;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Prank Show Delay:") != std::string::npos) ++seen.clips;
        if (line.find("Showing Ad!") != std::string::npos) seen.interstitials.push_back(seen.clips);
        if (line.find("RateShareManager -> Asking to rate or share") != std::string::npos)
            seen.ratePrompts.push_back(seen.clips);
    }
    return seen;
}

std::string Join(const std::vector<int>& values) {
    std::string text;
    for (int value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text.empty() ? "none" : text;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = gamebench::Rounds(argc, argv, 60, "cadence_bench");
    if (rounds == 0) return 2;
    const fs::path root = gamebench::SeededRoot("snortlock-cadence-bench");
    if (root.empty()) return 1;
    nettest::BackendServer server((root / "backend").string());
    int code = e2e::Run({e2e::BuildDir() + "/apps/snortlock/snortlock", "--headless", "--scene", "Main", "--backend",
                         server.Url(), "--data-dir", (root / "player").string(), "--cache-dir",
                         (root / "cache").string(), "--autoplay", std::to_string(rounds), "--time-scale", "8"},
                        root / "game.log", 60.0 * rounds);
    std::string log = e2e::ReadFile(root / "game.log");
    if (code != 0) {
        std::fprintf(stderr, "the game exited with %d; its log is %s\n", code, (root / "game.log").c_str());
        return 1;
    }
    Positions seen = FromLog(log);
    Positions rules = ByRules(seen.clips, {7, 2, 3, 5, 3}, {13, 17, 19, 23, 29});
    bool adsInScene = log.find("Interstitial ad loaded") != std::string::npos;
    int mismatches = (seen.ratePrompts != rules.ratePrompts) + (adsInScene && seen.interstitials != rules.interstitials);

    std::printf("clips: %d clips\n", seen.clips);
    std::printf("interstitial_positions: %s clips\n", Join(seen.interstitials).c_str());
    std::printf("interstitial_positions_by_rules: %s clips\n", Join(rules.interstitials).c_str());
    std::printf("interstitial_manager_in_scene: %d flag\n", adsInScene ? 1 : 0);
    std::printf("rate_prompt_positions: %s clips\n", Join(seen.ratePrompts).c_str());
    std::printf("rate_prompt_positions_by_rules: %s clips\n", Join(rules.ratePrompts).c_str());
    std::printf("cadence_mismatches: %d lists\n", mismatches);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
