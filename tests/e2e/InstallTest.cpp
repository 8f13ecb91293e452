// `cmake --install` gives a prefix from which the game runs, wherever it is started.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/GameProcess.h"

namespace fs = std::filesystem;

TEST(Install, TheInstalledGameRunsFromItsPrefixWithItsOwnAssets) {
    fs::path root = fs::temp_directory_path() / ("snortlock-install-" + std::to_string(::getpid()));
    fs::path prefix = root / "prefix";
    fs::create_directories(root);
    ASSERT_EQ(e2e::Run({SNORTLOCK_CMAKE, "--install", e2e::BuildDir(), "--prefix", prefix.string()}, root / "install.log",
                       240),
              0)
        << e2e::ReadFile(root / "install.log");
    EXPECT_TRUE(fs::is_directory(prefix / "share/snortlock/assets/scenes"));
    EXPECT_TRUE(fs::exists(prefix / "bin/snortlock-backend"));

    // Started from the file system's root, so that neither ./assets nor the source tree is near.
    fs::path shots = root / "shots";
    fs::path program = prefix / "bin/snortlock";
    ASSERT_EQ(e2e::Run({"/bin/sh", "-c", "cd / && exec \"$0\" \"$@\"", program.string(), "--headless", "--virtual-time",
                        "--scene", "Demo", "--frames", "2", "--data-dir", (root / "data").string(), "--screenshots",
                        shots.string()},
                       root / "game.log", 60),
              0)
        << e2e::ReadFile(root / "game.log");
    EXPECT_TRUE(fs::exists(shots / "Demo_00002.png"));
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(root, ec);
}
