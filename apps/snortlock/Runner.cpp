/*
 * Turns the command line into options, builds the runtime, the frame renderer and, unless
 * headless, a window from them, and steps frames until a frame count, the window, the runtime or a
 * signal ends the run. Main fixes the order: Parse, Setup, RunFrames, Finish, then teardown. Parse
 * only fills options_, which the later steps read, and Setup may still change them when there is
 * no display or no frame count. Stop signals reach the loop through one file-wide atomic, which is
 * looked at between frames and again for the exit code.
 */
#include "apps/snortlock/Runner.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/window/FramePacer.h"
#include "engine/window/FrameRenderer.h"
#include "engine/window/Window.h"

namespace snortlock {

namespace fs = std::filesystem;
using engine::Log;

namespace {
// Zero means that no signal has come. It is global because a signal handler gets no pointer to an
// object, and the handler does nothing but store to it, since little else is allowed there.
std::atomic<int> g_stopSignal{0};
extern "C" void OnStopSignal(int signal) { g_stopSignal.store(signal); }

// SIGINT, SIGTERM and SIGHUP (a closed terminal) end the frame loop instead of the process,
// for as long as it lives.
class StopSignals {
public:
    // Clears what an earlier run may have left, then installs the handler and keeps each former
    // action at the same index of old_ for the destructor.
    StopSignals() {
        g_stopSignal.store(0);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &old_[i]);
    }
    // Puts the former actions back. Main holds the object until it returns, so a signal during the
    // teardown is still only recorded.
    ~StopSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    }

private:
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> old_{};
};
}  // namespace

Runner::Runner() = default;
Runner::~Runner() = default;

const char* Runner::Version() { return SNORTLOCK_VERSION; }

std::string Runner::Usage() const {
    return "usage: snortlock [--headless] [--scene NAME] [--frames N] [--screenshots DIR]\n"
           "                 [--screenshot-every K] [--assets DIR] [--size WIDTHxHEIGHT] [--virtual-time]\n"
           "                 [--log-level LEVEL] [--help] [--version]\n";
}

std::string Runner::OptionHelp() const {
    return "  --headless           run without a window (also when no display is found)\n"
           "  --scene NAME         the scene to load first\n"
           "  --frames N           stop after N frames (headless virtual time: 60 by default)\n"
           "  --screenshots DIR    save screenshots to DIR (the last frame is always saved)\n"
           "  --screenshot-every K also save every K-th frame\n"
           "  --assets DIR         the assets folder (default: beside the program)\n"
           "  --size WxH           the frame size in pixels (default 540x960; a window then takes\n"
           "                       the largest size of that shape that fits the screen)\n"
           "  --virtual-time       run headless frames on a 60 fps virtual clock (scene previews)\n"
           "  --log-level LEVEL    info, warning or error: the least level written to stderr and the\n"
           "                       log file (environment: SNORTLOCK_LOG_LEVEL)\n"
           "  --help, --version    print this help or the version and exit\n"
           "Options take their value as '--option value' or '--option=value'.\n";
}

// On success the level applies at once and `error` is left as it was, so a later call overrides an
// earlier one.
bool Runner::ParseLogLevel(const std::string& name, std::string& error) {
    engine::LogLevel level;
    if (!Log::ParseLevel(name, level)) {
        error = "the log level is info, warning or error, not '" + name + "'";
        return false;
    }
    Log::SetMinimumLevel(level);
    return true;
}

bool Runner::Parse(int argc, char** argv) {
    CommandLine args(argc, argv);
    // The environment is read before the arguments, so --log-level wins over it. An empty variable
    // counts as unset, but a bad one ends the run even when --log-level is given.
    if (const char* level = std::getenv("SNORTLOCK_LOG_LEVEL"); level && *level && !ParseLogLevel(level, args.error)) {
        std::fprintf(stderr, "snortlock: SNORTLOCK_LOG_LEVEL: %s\n", args.error.c_str());
        return false;
    }
    while (!args.Done()) {
        std::string option = args.Next();
        bool ok = true;
        if (option == "--headless") options_.headless = true;
        else if (option == "--virtual-time") options_.realTime = false;
        else if (option == "--log-level") {
            std::string level;
            ok = args.Value(option, level) && ParseLogLevel(level, args.error);
        }
        else if (option == "--scene") ok = args.Value(option, options_.scene);
        else if (option == "--frames") ok = args.IntValue(option, options_.frames, 1);
        else if (option == "--screenshots") ok = args.Value(option, options_.screenshots);
        else if (option == "--screenshot-every") ok = args.IntValue(option, options_.screenshotEvery, 1);
        else if (option == "--assets") ok = args.Value(option, options_.assets);
        else if (option == "--size") {
            std::string size;
            // The scan runs only if a value was there. "540x960" fills both numbers, "540" only
            // one and is refused, as is a side outside 1 to 8192.
            ok = args.Value(option, size) && std::sscanf(size.c_str(), "%dx%d", &options_.width, &options_.height) == 2 &&
                 options_.width > 0 && options_.height > 0 && options_.width <= 8192 && options_.height <= 8192;
            // An error already set by args.Value is kept, since it says more than this one.
            if (!ok && args.error.empty()) args.error = "--size needs WIDTHxHEIGHT, not '" + size + "'";
            options_.sizeGiven = true;
        } else if (option == "--help" || option == "-h") {
            // Answered on the spot: later arguments are not read, and answered_ makes Main return
            // 0 instead of 2.
            std::fputs((Usage() + OptionHelp()).c_str(), stdout);
            answered_ = true;
            return false;
        } else if (option == "--version") {
            std::printf("snortlock %s\n", Version());
            answered_ = true;
            return false;
        } else if (!ParseOption(option, args)) {
            // ParseOption also returns false for a bad value, which it reports in args.error. Only
            // an empty error means that the option is unknown.
            if (args.error.empty()) args.error = "unknown option " + option;
            ok = false;
        }
        // Asked only after the option has taken its own values without an error, so the first
        // problem is the one printed.
        if (ok) ok = args.NoAttachedValue(option);
        if (!ok || !args.error.empty()) {
            std::fprintf(stderr, "snortlock: %s (see snortlock --help)\n", args.error.c_str());
            return false;
        }
    }
    // Stands after the loop so that a default scene is checked as well as one given by --scene.
    if (!ValidSceneName(options_.scene)) {
        std::fprintf(stderr, "snortlock: '%s' is not a scene name (letters, digits, '_', '-', '.')\n", options_.scene.c_str());
        return false;
    }
    return true;
}

bool Runner::ValidSceneName(const std::string& name) {
    // The name becomes part of the screenshot file names, so it must stay a single path component:
    // "Level.2" passes, while "../x", ".hidden" and the empty name do not.
    if (name.empty() || name[0] == '.') return false;
    // The cast matters: isalnum is undefined for the negative values a plain char can have.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// Tells only that an X11 or Wayland display is named. Opening the window can still fail, which
// Setup reports.
bool Runner::DisplayAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(variable); v && *v) return true;
    return false;
}

// The first of <dir>/share/snortlock/assets (an installed prefix) and <dir>/assets (a build
// folder's, which holds the generated assets too) for the program's folder and those above,
// else ./assets. The program's own come first: the source tree's assets/ lacks the generated
// ones, and ./run.sh starts the game from there.
std::string Runner::DefaultAssets() {
    // If the link cannot be read, ec skips the search and ./assets is used. For /usr/bin/snortlock
    // the search tries /usr/bin first, then /usr, where share/snortlock/assets matches if it holds
    // a scenes folder.
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    for (fs::path dir = program.parent_path(); !ec && !dir.empty(); dir = dir.parent_path()) {
        for (fs::path candidate : {dir / "share/snortlock/assets", dir / "assets"})
            if (fs::is_directory(candidate / "scenes")) return candidate.string();
        // The root is its own parent, so without this the loop would not end.
        if (dir == dir.root_path()) break;
    }
    return fs::absolute("assets").string();
}

// The order matters: the asset folders are set before anything loads, the renderer refers to the
// runtime and the window to both, and Start sees them all before the scene loads.
bool Runner::Setup() {
    if (!options_.headless && !DisplayAvailable()) {
        Log::Info("Runner -> No display found, running headless");
        options_.headless = true;
    }
    bool virtualTime = options_.headless && !options_.realTime;
    // A virtual clock has no window to close, so an open-ended run gets 60 frames. Headless runs
    // in real time stay open-ended.
    if (virtualTime && options_.frames < 0) options_.frames = DefaultHeadlessFrames;
    std::string assets = options_.assets.empty() ? DefaultAssets() : options_.assets;
    engine::Assets::SetRoot(assets);
    engine::SceneManager::SetSceneFolder((fs::path(assets) / "scenes").string());

    runtime_ = std::make_unique<engine::Runtime>(engine::Runtime::Options{.virtualClock = virtualTime});
    renderer_ = std::make_unique<engine::FrameRenderer>(*runtime_, options_.width, options_.height);
    if (!options_.screenshots.empty()) {
        std::error_code ec;
        fs::create_directories(options_.screenshots, ec);
        if (ec) {
            Log::Error("Runner -> Cannot create the screenshot folder " + options_.screenshots + ": " + ec.message());
            return false;
        }
        renderer_->Capture().SetFolder(options_.screenshots);
    }
    if (!options_.headless) {
        window_ = std::make_unique<engine::Window>(*runtime_, *renderer_);
        if (std::string problem = window_->Open("Snortlock", options_.width, options_.height, !options_.sizeGiven); !problem.empty()) {
            std::fprintf(stderr, "snortlock: no window could be opened: %s (run with --headless to play without one)\n",
                         problem.c_str());
            return false;
        }
    }
    if (!Start()) return false;
    return engine::SceneManager::LoadSceneNow(options_.scene);
}

// With 100 frames and every 30th, frames 30, 60, 90 and 100 are due. Without a frame count, frames
// is -1 and only the every-K rule applies; its test for zero also guards the modulo.
bool Runner::ScreenshotDue(int frame) const {
    if (options_.screenshots.empty()) return false;
    return frame == options_.frames || (options_.screenshotEvery > 0 && frame % options_.screenshotEvery == 0);
}

std::string Runner::ScreenshotName(int frame) const {
    // Frame 60 of Demo becomes Demo_00060.png; the padding keeps the files in frame order when
    // sorted by name.
    char number[16];
    std::snprintf(number, sizeof number, "%05d", frame);
    return options_.scene + "_" + number + ".png";
}

bool Runner::RunFrames() {
    engine::FramePacer pacer;
    for (int frame = 1; options_.frames < 0 || frame <= options_.frames; ++frame) {
        if (window_ && !window_->PollEvents()) break;
        BeforeFrame(frame);
        if (ScreenshotDue(frame)) {
            // Requested before the frame runs, so that this frame is the one captured.
            renderer_->Capture().Request(ScreenshotName(frame));
            ++screenshotsRequested_;
        }
        if (options_.headless && !options_.realTime) runtime_->Step(FrameSeconds);
        else runtime_->RunFrame();
        if (window_) {
            window_->Present(renderer_->Frame());
            // Presenting already waits when vsync is on. The pacer steps in for windows without it
            // and for headless real time; virtual time does not wait at all.
            if (!window_->VSync()) pacer.Wait();
        } else if (options_.realTime) {
            pacer.Wait();
        }
        AfterFrame(frame);
        // Tested last, so a stopped run still ends on a whole frame, with AfterFrame called.
        if (runtime_->quitRequested() || g_stopSignal.load()) break;
    }
    if (int signal = g_stopSignal.load()) Log::Info(std::string("Runner -> Stopping on ") + strsignal(signal));
    // Compares the files written with the requests made, so a missing screenshot fails the run
    // even if no failure was counted.
    bool shotsLost = static_cast<int>(renderer_->ScreenshotsWritten()) < screenshotsRequested_;
    if (shotsLost || renderer_->Capture().Failures() > 0) {
        Log::Error("Runner -> Some screenshots could not be written to " + options_.screenshots);
        return false;
    }
    return true;
}

int Runner::Main(int argc, char** argv) {
    if (!Parse(argc, argv)) return answered_ ? 0 : 2;
    StopSignals signals;
    int code = Setup() && RunFrames() ? 0 : 1;
    // Finish runs after a failed Setup too, so an override cannot count on Start having been
    // called.
    code = Finish(code);
    // The signal outranks the result of Finish: SIGINT, number 2, gives 130.
    if (int signal = g_stopSignal.load()) code = 128 + signal;
    // Torn down from the last built to the first, and here rather than in the destructor, while
    // the derived shell and its members still exist.
    window_.reset();
    renderer_.reset();
    runtime_.reset();
    return code;
}

}  // namespace snortlock
