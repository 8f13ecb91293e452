#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "studio/Shared/Scripts/DatabaseHost.h"
#include "studio/Shared/Scripts/WebClient.h"
#include "tests/studio/ScriptedWebClient.h"
#include "tests/support/PerTestPath.h"
#include "tests/support/StepUntil.h"

namespace studio_test {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records the addresses the platform is asked to open, one a line, in file.
class RecordedOpener {
public:
    explicit RecordedOpener(const std::filesystem::path& file) : file_(file) {
        engine::Application::SetUrlOpener({"/bin/sh", "-c", "printf '%s\\n' \"$1\" >> \"$0\"", file.string()});
    }
    ~RecordedOpener() { engine::Application::SetUrlOpener({"xdg-open"}); }
    // The addresses opened, once `count` have arrived (the opener runs as its own process).
    std::string Wait(int count) const {
        for (int i = 0; i < 500; ++i) {
            std::string text = ReadFile(file_);
            if (std::count(text.begin(), text.end(), '\n') >= count) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(file_);
    }

private:
    std::filesystem::path file_;
};

// A virtual-clock runtime, fresh data and cache folders, a scripted network and a log capture.
class StudioFixture : public testing::Test {
protected:
    StudioFixture() {
        root = snortlock::testsupport::PerTestPath("studio-test");
        std::filesystem::remove_all(root);
        engine::Application::Configure("Snortlock", "1.0.0", (root / "cache").string(), (root / "data").string());
        Tarn::Shared::WebClient::SetCurrent(web);
        Tarn::Shared::DatabaseHost::SetAddress("http://db.test");
    }
    ~StudioFixture() override {
        Tarn::Shared::WebClient::SetCurrent(nullptr);
        std::filesystem::remove_all(root);
    }

    // Steps 60 frames per second of virtual time.
    void Run(double seconds) { runtime.Run(seconds, 1.0 / 60.0); }
    // Frames until done holds, for ten seconds of real time at most.
    bool RunUntil(const std::function<bool()>& done) { return snortlock::testsupport::StepUntil(runtime, done); }

    std::string DataFile(const std::string& name) const { return (root / "data" / name).string(); }

    engine::LogCapture log;
    std::filesystem::path root;
    std::shared_ptr<ScriptedWebClient> web = std::make_shared<ScriptedWebClient>();
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
};

}  // namespace studio_test
