// The game, headless against the seeded real backend, autoplayed for N rounds (argv[1],
// default 50); with "--sound" after it, the game's sound is really mixed, by OpenAL's wave
// driver into a file of the run's folder, instead of going to the silent driver:
//   launch_to_first_clip_frame: from the game's start to its first clip playing on screen
//     (the "Prank Show Delay" line), and its parts from the game's log lines as they arrive:
//     startup_process_start (launch to the first line), startup_sign_in, then
//     startup_config and startup_mirror (side by side, each from the sign-in to its last
//     line), startup_fixed_wait (from both being done to the first clip download),
//     startup_download and startup_player_start (to the clip on screen)
//   clip_frame_p10 / clip_frame_median / clip_frame_p99: main-thread time of the frames while a clip plays
//   frame_worst: the longest main-thread frame of the whole run, the start included (where
//     libmpv is loaded beside the running frames)
//   peak_resident_memory: the game's VmHWM at the end of the run
//   resident_memory_round_10 / resident_memory_last_round / resident_growth_after_round_10
//   anonymous_memory_round_10 / anonymous_memory_last_round / anonymous_growth_after_round_10:
//     the resident memory that is no file's (RssAnon), without the library pages that new
//     code paths bring in as play goes on
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bench/game/SeededBackend.h"
#include "tests/e2e/GameProcess.h"
#include "tests/net/BackendServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A field of /proc/PID/status in kB, or -1.
long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// The first clip's way to the screen: each stage's end in seconds since launch, -1 when unseen.
struct StartUp {
    double firstLine = -1;
    double signedIn = -1;
    double configured = -1;
    double mirrored = -1;  // the last catalogue line before the first download
    double downloadBegun = -1;
    double downloaded = -1;

    void See(const std::string& line, double at) {
        auto once = [&](double& stage, const char* text) {
            if (stage < 0 && line.find(text) != std::string::npos) stage = at;
        };
        if (firstLine < 0) firstLine = at;
        once(signedIn, "User signed in successfully");
        once(configured, "Remote data loaded and ready for use");
        if (downloadBegun < 0 && (line.find("Adding Video for category") != std::string::npos ||
                                  line.find("Adding Vote for category") != std::string::npos))
            mirrored = at;
        if (line.find("Downloading video with key") != std::string::npos) {
            once(downloadBegun, "Downloading video with key");
            once(downloaded, " Success");
        }
    }
};

struct Run {
    double firstClipSeconds = -1;
    StartUp startUp;
    long peakKb = -1;
    long roundTenKb = -1;
    long lastRoundKb = -1;
    long roundTenAnonKb = -1;
    long lastRoundAnonKb = -1;
    int exitCode = -1;
};

// Runs the game with its stderr on a pipe, watching its log lines and its memory.
Run Play(std::vector<std::string> args, const fs::path& logFile, int rounds) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    auto started = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::ofstream log(logFile);
    const std::regex roundLine("Autoplay -> Round ([0-9]+):");
    Run run;
    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        int ready = ::poll(&fd, 1, 100);
        long hwm = StatusKb(pid, "VmHWM");
        run.peakKb = std::max(run.peakKb, hwm);
        if (ready <= 0) continue;
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::string line = pending.substr(0, end);
            log << line << '\n';
            const double at = std::chrono::duration<double>(Clock::now() - started).count();
            if (run.firstClipSeconds < 0) run.startUp.See(line, at);
            if (run.firstClipSeconds < 0 && line.find("Prank Show Delay") != std::string::npos)
                run.firstClipSeconds = at;
            std::smatch match;
            if (std::regex_search(line, match, roundLine)) {
                int round = std::stoi(match[1]);
                long rss = StatusKb(pid, "VmRSS"), anon = StatusKb(pid, "RssAnon");
                if (round == std::min(10, rounds)) run.roundTenKb = rss, run.roundTenAnonKb = anon;
                if (round == rounds) run.lastRoundKb = rss, run.lastRoundAnonKb = anon;
            }
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = gamebench::Rounds(argc, argv, 50, "game_bench");
    if (rounds == 0) return 2;
    const fs::path root = gamebench::SeededRoot("snortlock-game-bench");
    if (root.empty()) return 1;
    const bool sound = argc > 2 && std::string(argv[2]) == "--sound";
    if (sound) {
        std::ofstream(root / "alsoft.conf") << "[general]\nchannels = stereo\nsample-type = int16\n[wave]\nfile = "
                                            << (root / "played.wav").string() << "\n";
        ::setenv("ALSOFT_CONF", (root / "alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    nettest::BackendServer server((root / "backend").string());
    fs::path frames = root / "frames.txt";
    Run run = Play({e2e::BuildDir() + "/apps/snortlock/snortlock", "--headless", "--scene", "Main", "--backend",
                    server.Url(), "--data-dir", (root / "player").string(), "--cache-dir", (root / "cache").string(),
                    "--autoplay", std::to_string(rounds), "--frame-stats", frames.string()},
                   root / "game.log", rounds);
    if (run.exitCode != 0) {
        std::fprintf(stderr, "the game exited with %d; its log is %s\n", run.exitCode, (root / "game.log").c_str());
        return 1;
    }

    std::vector<double> clipFrames;
    double worstFrame = 0;
    std::ifstream in(frames);
    double milliseconds;
    int clip;
    while (in >> milliseconds >> clip) {
        worstFrame = std::max(worstFrame, milliseconds);
        if (clip) clipFrames.push_back(milliseconds);
    }

    std::printf("rounds: %d rounds\n", rounds);
    std::printf("sound_mixed: %d flag\n", sound ? 1 : 0);
    std::printf("launch_to_first_clip_frame: %.2f s\n", run.firstClipSeconds);
    const StartUp& s = run.startUp;
    const double ready = std::max(s.configured, s.mirrored);
    const std::pair<const char*, double> stages[] = {
        {"startup_process_start", s.firstLine},
        {"startup_sign_in", s.signedIn - s.firstLine},
        {"startup_config", s.configured - s.signedIn},
        {"startup_mirror", s.mirrored - s.signedIn},
        {"startup_fixed_wait", s.downloadBegun - ready},
        {"startup_download", s.downloaded - s.downloadBegun},
        {"startup_player_start", run.firstClipSeconds - s.downloaded},
    };
    for (const auto& [name, seconds] : stages) std::printf("%s: %.3f s\n", name, seconds);
    std::printf("clip_frames: %zu frames\n", clipFrames.size());
    // The fast tenth: on a busy machine the other processes' share moves it least.
    std::printf("clip_frame_p10: %.2f ms\n", Percentile(clipFrames, 0.1));
    std::printf("clip_frame_median: %.2f ms\n", Percentile(clipFrames, 0.5));
    std::printf("clip_frame_p99: %.2f ms\n", Percentile(clipFrames, 0.99));
    std::printf("frame_worst: %.2f ms\n", worstFrame);
    auto mb = [](long kb) { return static_cast<double>(kb) / 1024; };
    const int early = std::min(10, rounds);
    std::printf("peak_resident_memory: %.1f MB\n", mb(run.peakKb));
    auto growth = [&](const char* kind, long roundTenKb, long lastRoundKb) {
        std::printf("%s_memory_round_%d: %.1f MB\n", kind, early, mb(roundTenKb));
        std::printf("%s_memory_last_round: %.1f MB\n", kind, mb(lastRoundKb));
        std::printf("%s_growth_after_round_%d: %.1f MB\n", kind, early, mb(lastRoundKb - roundTenKb));
    };
    growth("resident", run.roundTenKb, run.lastRoundKb);
    growth("anonymous", run.roundTenAnonKb, run.lastRoundAnonKb);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
