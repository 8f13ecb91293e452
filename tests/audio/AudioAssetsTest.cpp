/*
 * Checks that a scene file's fields reach its AudioSource components and that clip paths resolve
 * against the assets root. A temporary folder gets a generated tone and a scene that loads, then a
 * scene whose clip path climbs out of the root and must be refused. The root is set before loading
 * because the clip names are relative to it.
 */
#include "engine/audio/AudioAssets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

TEST(AudioAssetsTest, ScenesNameClipsUnderTheAssetsFolderAndShareThem) {
    auto dir = std::filesystem::temp_directory_path() / ("audio_assets_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "sounds");
    // Needs the sox command; 0.2 s at 48000 Hz gives the 9600 samples expected below.
    std::string command = "sox -q -n -r 48000 -c 1 -b 16 '" + (dir / "sounds/tone.wav").string() + "' synth 0.2 sine 1000";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Assets::SetRoot(dir.string());
    Runtime runtime({.virtualClock = true});
    auto scene = (dir / "test.scene.json").string();
    std::ofstream(scene) << R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/tone.wav", "volume": 0.8, "loop": true}}]},
      {"name": "Again", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "sounds/tone.wav"}}}]}
    ]})";
    ASSERT_TRUE(SceneManager::LoadSceneFile(scene));
    auto sources = runtime.FindObjectsOfType<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    ASSERT_TRUE(sources[0]->clip());
    EXPECT_EQ(sources[0]->clip()->name(), "tone");
    EXPECT_EQ(sources[0]->clip()->samples(), 9600u);
    EXPECT_FLOAT_EQ(sources[0]->volume(), 0.8f);
    EXPECT_TRUE(sources[0]->loop());
    EXPECT_FALSE(sources[0]->playOnAwake);
    // One object names the clip by a plain string, the other by an "asset" entry; both must get
    // the same clip.
    EXPECT_EQ(sources[0]->clip(), sources[1]->clip());

    std::ofstream(scene) << R"({"objects": [{"name": "Out", "components": [{"type": "AudioSource", "fields": {"clip": "../escape.wav"}}]}]})";
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadSceneFile(scene));
    std::filesystem::remove_all(dir);
}
