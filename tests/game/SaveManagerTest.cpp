#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Assets/_Content/__Scripts/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "tests/game/TempFolder.h"

using namespace com::Brackenlow::Snortlock;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SaveManagerTest : public ::testing::Test {
protected:
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    TempFolder folder;
    SaveManager* manager = engine::GameObject::Create("save")->AddComponent<SaveManager>();

    void StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            runtime.Step(0.016);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(SaveManagerTest, WritesEachQueuedFileWholeOffTheMainThread) {
    std::vector<std::uint8_t> big(3 << 20, 0x5A);
    auto a = folder.Path("a.mp4"), b = folder.Path("b.mp4");
    manager->Save(a, big);
    manager->Save(b, {'h', 'i'});
    EXPECT_FALSE(manager->IsCached(a));
    runtime.Step(0.016);
    // One write is handed to a worker per frame.
    EXPECT_EQ(manager->saveQueue.size(), 1u);
    StepUntil([&] { return manager->IsCached(a) && manager->IsCached(b); });
    EXPECT_EQ(ReadAll(a).size(), big.size());
    EXPECT_EQ(ReadAll(b), "hi");
    // Nothing but the finished files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2);
}

TEST_F(SaveManagerTest, ReplacesAnExistingFileWhole) {
    auto a = folder.Path("a.mp4");
    std::ofstream(a) << "an older and longer content";
    manager->Save(a, {'n', 'e', 'w'});
    StepUntil([&] { return manager->saveQueue.empty() && ReadAll(a) == "new"; });
    EXPECT_EQ(ReadAll(a), "new");
}

TEST_F(SaveManagerTest, UnwritableFolderIsLoggedAndReportedNeverCached) {
    engine::LogCapture capture;
    auto path = folder.Path("missing-folder/clip.mp4");
    manager->Save(path, {'x'});
    StepUntil([&] { return manager->HasFailed(path); });
    EXPECT_TRUE(manager->HasFailed(path));
    EXPECT_FALSE(manager->IsCached(path));
    EXPECT_EQ(capture.Count("SaveManager -> Saving file"), 1);
}

}  // namespace
