#include "apps/snortlock/Runner.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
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

Runner::Runner() = default;
Runner::~Runner() = default;

std::string Runner::Usage() const {
    return "usage: snortlock [--headless] [--scene NAME] [--frames N] [--screenshots DIR]\n"
           "                 [--screenshot-every K] [--assets DIR] [--size WIDTHxHEIGHT] [--virtual-time]\n";
}

bool Runner::Parse(int argc, char** argv) {
    CommandLine args(argc, argv);
    while (!args.Done()) {
        std::string option = args.Next();
        bool ok = true;
        if (option == "--headless") options_.headless = true;
        else if (option == "--virtual-time") options_.realTime = false;
        else if (option == "--scene") ok = args.Value(option, options_.scene);
        else if (option == "--frames") ok = args.IntValue(option, options_.frames, 1);
        else if (option == "--screenshots") ok = args.Value(option, options_.screenshots);
        else if (option == "--screenshot-every") ok = args.IntValue(option, options_.screenshotEvery, 1);
        else if (option == "--assets") ok = args.Value(option, options_.assets);
        else if (option == "--size") {
            std::string size;
            ok = args.Value(option, size) && std::sscanf(size.c_str(), "%dx%d", &options_.width, &options_.height) == 2 &&
                 options_.width > 0 && options_.height > 0 && options_.width <= 8192 && options_.height <= 8192;
            if (!ok && args.error.empty()) args.error = "--size needs WIDTHxHEIGHT, not '" + size + "'";
        } else if (option == "--help" || option == "-h") {
            std::fputs(Usage().c_str(), stdout);
            helpShown_ = true;
            return false;
        } else if (!ParseOption(option, args)) {
            if (args.error.empty()) args.error = "unknown option " + option;
            ok = false;
        }
        if (!ok || !args.error.empty()) {
            std::fprintf(stderr, "snortlock: %s\n%s", args.error.c_str(), Usage().c_str());
            return false;
        }
    }
    if (!ValidSceneName(options_.scene)) {
        std::fprintf(stderr, "snortlock: '%s' is not a scene name (letters, digits, '_', '-', '.')\n", options_.scene.c_str());
        return false;
    }
    return true;
}

bool Runner::ValidSceneName(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

bool Runner::DisplayAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(variable); v && *v) return true;
    return false;
}

std::string Runner::DefaultAssets() {
    if (fs::is_directory("assets/scenes")) return fs::absolute("assets").string();
    return SNORTLOCK_SOURCE_ASSETS;
}

bool Runner::Setup() {
    if (!options_.headless && !DisplayAvailable()) {
        Log::Info("Runner -> No display found, running headless");
        options_.headless = true;
    }
    bool virtualTime = options_.headless && !options_.realTime;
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
        if (!window_->Open("Snortlock", options_.width, options_.height)) return false;
    }
    if (!Start()) return false;
    return engine::SceneManager::LoadSceneNow(options_.scene);
}

bool Runner::ScreenshotDue(int frame) const {
    if (options_.screenshots.empty()) return false;
    return frame == options_.frames || (options_.screenshotEvery > 0 && frame % options_.screenshotEvery == 0);
}

std::string Runner::ScreenshotName(int frame) const {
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
            renderer_->Capture().Request(ScreenshotName(frame));
            ++screenshotsRequested_;
        }
        if (options_.headless && !options_.realTime) runtime_->Step(FrameSeconds);
        else runtime_->RunFrame();
        if (window_) {
            window_->Present(renderer_->Frame());
            if (!window_->VSync()) pacer.Wait();
        } else if (options_.realTime) {
            pacer.Wait();
        }
        AfterFrame(frame);
        if (runtime_->quitRequested()) break;
    }
    if (static_cast<int>(renderer_->ScreenshotsWritten()) < screenshotsRequested_) {
        Log::Error("Runner -> Some screenshots could not be written to " + options_.screenshots);
        return false;
    }
    return true;
}

int Runner::Main(int argc, char** argv) {
    if (!Parse(argc, argv)) return helpShown_ ? 0 : 2;
    int code = Setup() && RunFrames() ? 0 : 1;
    code = Finish(code);
    window_.reset();
    renderer_.reset();
    runtime_.reset();
    return code;
}

}  // namespace snortlock
