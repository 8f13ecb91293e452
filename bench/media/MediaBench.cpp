// Figures of the clip player on local 720p clips:
//   time from Open to the Started event (after a stop, and replacing a playing clip),
//   main-thread cost of taking a 720p frame, resident memory over 200 clips in a row.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/media/MpvPlayer.h"
#include "tests/media/TestMedia.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

struct Bench {
    MpvPlayer player;
    bool started = false, firstFrame = false, failed = false;

    explicit Bench(const MediaOptions& options) : player(options) {
        player.SetListener([this](MediaEvent e, MediaError) {
            started |= e == MediaEvent::Started;
            firstFrame |= e == MediaEvent::FirstFrame;
            failed |= e == MediaEvent::Error;
        });
    }
    // Polls the way a frame loop does, with a fine grain so the figure is not the loop's.
    bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 10) {
        auto until = Clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done() && !failed && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            player.Poll();
        }
        return done();
    }
    void PumpFor(double seconds) {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        PumpUntil([&] { return Clock::now() >= until; }, seconds + 1);
    }
    double OpenToStartedMs(const std::string& clip) {
        started = firstFrame = failed = false;
        auto begin = Clock::now();
        player.Open(clip, true);
        if (!PumpUntil([&] { return started; })) return -1;
        return Ms(Clock::now() - begin);
    }
};

}  // namespace

int main() {
    LogCapture quiet;
    MediaOptions options;
    options.audioOutput = "null";
    Bench bench(options);
    std::string clip = TestClip("motion.mp4");
    bench.OpenToStartedMs(clip);  // warm-up: first open loads decoders

    std::vector<double> afterStop, replacing;
    for (int i = 0; i < 30; ++i) {
        bench.player.Stop();
        bench.PumpFor(0.1);
        afterStop.push_back(bench.OpenToStartedMs(clip));
        bench.PumpFor(0.2);
        replacing.push_back(bench.OpenToStartedMs(clip));
        bench.PumpFor(0.2);
    }
    std::printf("clip_open_to_started_median: %.1f ms\n", Median(afterStop));
    std::printf("clip_open_to_started_max: %.1f ms\n", *std::max_element(afterStop.begin(), afterStop.end()));
    std::printf("clip_replace_to_started_median: %.1f ms\n", Median(replacing));

    // Taking a frame into the render texture a RawImage shows; the painter's premultiplied
    // copy of a changed texture is the drawing side's cost, measured apart.
    std::vector<double> takes, premultiplies;
    Texture texture;
    bench.OpenToStartedMs(clip);
    auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) {
        bench.player.Poll();
        auto begin = Clock::now();
        bool took = bench.player.TakeFrame(texture);
        auto cost = Clock::now() - begin;
        if (took) {
            takes.push_back(Ms(cost));
            begin = Clock::now();
            texture.Premultiplied();
            premultiplies.push_back(Ms(Clock::now() - begin));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    std::printf("frame_take_720p_median: %.4f ms\n", Median(takes));
    std::printf("frame_take_720p_max: %.4f ms\n", takes.empty() ? 0 : *std::max_element(takes.begin(), takes.end()));
    std::printf("frame_take_720p_frames: %zu frames\n", takes.size());
    std::printf("texture_premultiply_720p_median: %.3f ms\n", Median(premultiplies));

    double at20 = 0;
    int played = 0;
    for (int i = 1; i <= 200; ++i) {
        bench.OpenToStartedMs(clip);
        bench.PumpUntil([&] { return bench.player.TakeFrame(texture); });
        played += bench.started;
        if (i == 20) at20 = ResidentMegabytes();
    }
    double at200 = ResidentMegabytes();
    std::printf("clips_played: %d clips\n", played);
    std::printf("rss_after_20_clips: %.1f MB\n", at20);
    std::printf("rss_after_200_clips: %.1f MB\n", at200);
    std::printf("rss_growth_20_to_200: %.1f MB\n", at200 - at20);
}
