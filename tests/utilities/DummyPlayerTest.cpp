/*
 * Reads a player profile from JSON through its field codec and checks the texts and that the
 * avatar image was really loaded.
 */
#include "kit/Dummy Players/Scripts/DummyPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/scene/Assets.h"
#include "engine/scene/LoadContext.h"

using Tessarin::DummyPlayers::DummyPlayer;

namespace {

TEST(DummyPlayer, ReadsItsProfileFromData) {
    const char* assets = std::getenv("SNORTLOCK_ASSETS_DIR");
    ASSERT_NE(assets, nullptr);
    // The avatar path is relative, so the root has to be set before the profile is read.
    engine::Assets::SetRoot(assets);
    engine::LoadContext ctx;
    DummyPlayer player;
    engine::FieldCodec<DummyPlayer>::Read(
        nlohmann::json::parse(R"({"title": "Maya", "avatar": "generated/ui/rounded.png", "country": "de"})"), player, ctx);
    EXPECT_EQ(player.title, "Maya");
    EXPECT_EQ(player.country, "de");
    ASSERT_NE(player.avatar, nullptr);
    EXPECT_FALSE(player.avatar->Empty());
}

}  // namespace
