/*
 * Drives SaveManager against a real temporary folder and checks what ends up on disk. Save puts a
 * path and its bytes in a queue, a frame of the runtime hands one entry to a worker, and the tests
 * step frames until IsCached or HasFailed answers for that path. The files are then read back and
 * the folder's entries counted, so leftovers of a write show up as well as wrong content.
 */
#include "Assets/_Content/__Scripts/SaveManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "tests/game/GameFlow.h"
#include "tests/game/TempFolder.h"

using namespace com::Brackenlow::Snortlock;

namespace {

// Bytes laid out as a whole MP4 whose media box holds `media`.
std::vector<std::uint8_t> ClipBytes(const std::string& media) {
    std::string bytes = gametest::WholeClip(media);
    return {bytes.begin(), bytes.end()};
}

// A file that is missing or can't be opened reads as an empty string, so this can be polled before
// the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SaveManagerTest : public ::testing::Test {
protected:
    // Declared before the manager because members are initialised in order and the manager's game
    // object is created in this runtime.
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    TempFolder folder;
    SaveManager* manager = engine::GameObject::Create("save")->AddComponent<SaveManager>();

    // The clock is virtual but the worker writes in real time, hence the 1 ms sleep per frame.
    // After 500 frames it gives up without reporting anything, so callers check the condition
    // again afterwards.
    void StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            runtime.Step(0.016);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(SaveManagerTest, WritesEachQueuedFileWholeOffTheMainThread) {
    // 3 << 20 is 3,145,728 bytes of media.
    std::vector<std::uint8_t> big = ClipBytes(std::string(3 << 20, 'Z'));
    auto a = folder.Path("a.mp4"), b = folder.Path("b.mp4");
    manager->Save(a, big);
    manager->Save(b, ClipBytes("hi"));
    // No frame has run since the two Save calls, so both writes are still waiting in the queue.
    EXPECT_FALSE(manager->IsCached(a));
    runtime.Step(0.016);
    // One write is handed to a worker per frame.
    EXPECT_EQ(manager->saveQueue.size(), 1u);
    StepUntil([&] { return manager->IsCached(a) && manager->IsCached(b); });
    EXPECT_EQ(ReadAll(a).size(), big.size());
    EXPECT_EQ(ReadAll(b), gametest::WholeClip("hi"));
    // Nothing but the finished files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2);
}

TEST_F(SaveManagerTest, ReplacesAnExistingFileWhole) {
    auto a = folder.Path("a.mp4");
    std::ofstream(a) << "an older and longer content";
    manager->Save(a, ClipBytes("new"));
    // Waits for the new content itself, because a file stands at this path from the start.
    StepUntil([&] { return manager->saveQueue.empty() && ReadAll(a) == gametest::WholeClip("new"); });
    EXPECT_EQ(ReadAll(a), gametest::WholeClip("new"));
}

// A download cut short, or anything else that is not a whole clip, never takes the clip's name.
TEST_F(SaveManagerTest, APartialClipIsNeverRenamedIntoPlace) {
    engine::LogCapture capture;
    auto whole = ClipBytes(std::string(1000, 'm'));
    // The three ways to be partial: cut off inside the 1000-byte media box, bytes with no MP4
    // layout, and nothing at all.
    const std::vector<std::vector<std::uint8_t>> partial = {
        {whole.begin(), whole.begin() + 600}, {'c', 'l', 'i', 'p'}, {}};
    for (std::size_t i = 0; i < partial.size(); ++i) {
        auto path = folder.Path("partial" + std::to_string(i) + ".mp4");
        manager->Save(path, partial[i]);
        StepUntil([&] { return manager->HasFailed(path); });
        EXPECT_TRUE(manager->HasFailed(path)) << i;
        EXPECT_FALSE(manager->IsCached(path)) << i;
        EXPECT_NE(manager->FailureOf(path).find("not a whole MP4 file"), std::string::npos) << manager->FailureOf(path);
    }
    // Three failed saves leave no entry behind, under the clips' own names or any other.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 0);
    EXPECT_EQ(capture.Count("not a whole MP4 file"), 3);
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
