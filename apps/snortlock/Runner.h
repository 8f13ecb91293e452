#pragma once
#include <memory>
#include <string>

#include "apps/snortlock/CommandLine.h"

namespace engine {
class FrameRenderer;
class Runtime;
class Window;
}  // namespace engine

namespace snortlock {

struct RunnerOptions {
    bool headless = false;
    std::string scene = "Demo";
    int frames = -1;  // -1: until the window closes (headless: DefaultHeadlessFrames)
    std::string screenshots;  // folder; empty: none
    int screenshotEvery = 0;  // also every K frames; the last frame is always shot
    std::string assets;       // empty: ./assets, else found from the program's own folder
    int width = 540, height = 960;
    bool sizeGiven = false;  // --size: the window keeps it; else it fits the display in this shape
    // Headless frames on the real clock, paced at 60 fps, for runs whose video, network and
    // backend go at their own pace.
    bool realTime = false;
};

// The game shell: reads the options, makes the runtime, the frame renderer and (unless
// headless) the window, loads the scene and runs the frame loop: at 60 fps in a window, on a
// 60 fps virtual clock as fast as it goes headless, so headless runs are quick and repeatable.
// Screenshots of scheduled frames go to PNG files "<scene>_<frame>.png".
//
// The game's own shell extends it: ParseOption for its options, Start to set up its services
// before the scene loads, BeforeFrame / AfterFrame to act between frames (autoplay, checks),
// Finish for its result.
class Runner {
public:
    static constexpr int DefaultHeadlessFrames = 60;
    static constexpr double FrameSeconds = 1.0 / 60.0;

    Runner();
    virtual ~Runner();

    // Exit code: 0 done, 1 failed (scene, display, a screenshot of anyone's), 2 bad arguments;
    // 128 + the signal's number after SIGINT, SIGTERM or SIGHUP, which stop the run the orderly
    // way in every mode.
    int Main(int argc, char** argv);

    // The build's version, the one number every part of the game shows.
    static const char* Version();

protected:
    // Consumes an option the base does not know (and its values from `args`); false when
    // unknown. Set args.error to report a bad value.
    virtual bool ParseOption(const std::string& option, CommandLine& args) { return false; }
    virtual std::string Usage() const;
    // What each option does, printed by --help under the usage.
    virtual std::string OptionHelp() const;
    // After the runtime, renderer and window exist, before the scene loads; false stops.
    virtual bool Start() { return true; }
    // Before each frame runs; `frame` counts from 1.
    virtual void BeforeFrame(int frame) {}
    // After each frame is rendered (and shown); renderer().Frame() holds it.
    virtual void AfterFrame(int frame) {}
    virtual int Finish(int exitCode) { return exitCode; }

    const RunnerOptions& options() const { return options_; }
    // Defaults a shell sets before the arguments are read.
    RunnerOptions& defaults() { return options_; }
    engine::Runtime& runtime() { return *runtime_; }
    engine::FrameRenderer& renderer() { return *renderer_; }

private:
    bool Parse(int argc, char** argv);
    bool Setup();
    bool RunFrames();
    bool ScreenshotDue(int frame) const;
    std::string ScreenshotName(int frame) const;
    static std::string DefaultAssets();
    static bool DisplayAvailable();
    static bool ValidSceneName(const std::string& name);
    bool ParseLogLevel(const std::string& name, std::string& error);

    RunnerOptions options_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::FrameRenderer> renderer_;
    std::unique_ptr<engine::Window> window_;
    int screenshotsRequested_ = 0;
    bool answered_ = false;  // --help or --version
};

}  // namespace snortlock
