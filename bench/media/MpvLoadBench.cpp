// libmpv opened at run time, as one dlopen and as the game opens it (one library at a time),
// each in a fresh process (argv[1] repeats, default 5; medians printed):
//   mpv_load_*: the load's wall time
//   thread_start_worst_*: the longest that another thread, starting threads all along, waited
//     for one to start and end meanwhile (the dynamic loader's lock holds them up)
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/SteppedDlopen.h"

using Clock = std::chrono::steady_clock;

namespace {

const char* const kLibrary = "libmpv.so.2";

struct Figures {
    double loadMs = 0;
    double worstThreadStartMs = 0;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// In a child process: the load, with a thread starting threads beside it.
Figures Measure(bool stepped) {
    std::atomic<bool> loading{true};
    double worst = 0;
    std::thread prober([&] {
        while (loading.load()) {
            auto start = Clock::now();
            std::thread([] {}).join();
            worst = std::max(worst, Ms(Clock::now() - start));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    auto start = Clock::now();
    void* handle = stepped ? engine::SteppedDlopen(kLibrary) : ::dlopen(kLibrary, RTLD_LAZY | RTLD_LOCAL);
    Figures figures{Ms(Clock::now() - start), 0};
    loading = false;
    prober.join();
    figures.worstThreadStartMs = worst;
    if (!handle) std::fprintf(stderr, "%s could not be loaded: %s\n", kLibrary, ::dlerror());
    return handle ? figures : Figures{-1, -1};
}

Figures InChild(bool stepped) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, -1};
    pid_t pid = ::fork();
    if (pid == 0) {
        Figures figures = Measure(stepped);
        ssize_t written = ::write(fds[1], &figures, sizeof figures);
        ::_exit(written == sizeof figures ? 0 : 1);
    }
    ::close(fds[1]);
    Figures figures{-1, -1};
    if (::read(fds[0], &figures, sizeof figures) != sizeof figures) figures = {-1, -1};
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    std::vector<double> load[2], worst[2];
    for (int i = 0; i < repeats; ++i)
        for (int stepped = 0; stepped < 2; ++stepped) {
            Figures figures = InChild(stepped != 0);
            if (figures.loadMs < 0) return 1;
            load[stepped].push_back(figures.loadMs);
            worst[stepped].push_back(figures.worstThreadStartMs);
        }
    std::printf("repeats: %d\n", repeats);
    std::printf("mpv_load_one_dlopen: %.1f ms\n", Median(load[0]));
    std::printf("mpv_load_stepped: %.1f ms\n", Median(load[1]));
    std::printf("thread_start_worst_one_dlopen: %.1f ms\n", Median(worst[0]));
    std::printf("thread_start_worst_stepped: %.1f ms\n", Median(worst[1]));
    std::printf("thread_start_worst_ratio: %.3f (stepped / one dlopen)\n", Median(worst[1]) / Median(worst[0]));
    return 0;
}
