#pragma once
#include <string>
#include <vector>

#include "engine/json/Dictionary.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/json/JsonConvert.h"
#include "engine/json/JsonLenient.h"
#include "engine/scene/LoadContext.h"
#include "studio/Shared/Scripts/GameConfigManager.h"

namespace Tarn::Shared {

// How the current download trial of a table went; shared with the request's completion, which
// may outlive the routine that waits for it.
struct TableTrial {
    bool success = false;
    bool failure = false;
    bool Settled() const { return success || failure; }
};

// Reads one of the studio's tables (game key -> record with an identifierAndroid) into table,
// and points currentGameKey at the first entry of the running game, when there is one with a
// key. A number or boolean where text belongs is read as its text; a field with no sensible
// reading is left out and logged under `who`, so one bad field does not cost the table. Empty
// when the text was a table, else why not (table and key then stay as they were).
template <class Game>
std::string ReadGameTable(const std::string& text, engine::Dictionary<std::string, Game>& table,
                          std::string& currentGameKey, const char* who) {
    std::vector<std::string> skipped;
    auto read = engine::JsonLenient::DeserializeObject<engine::Dictionary<std::string, Game>>(text, skipped);
    if (!read.value) return read.error.empty() ? "the response holds no table (null)" : read.error;
    for (const auto& place : skipped)
        engine::Log::Warning(engine::Format("{0} -> Table field {1} has no sensible reading and is left out", who, place));
    table = std::move(*read.value);
    const std::string& identifier = GameConfigManager::Running().Identifier();
    for (const auto& [key, game] : table) {
        if (game.identifierAndroid != identifier) continue;
        if (!key.empty()) currentGameKey = key;
        break;
    }
    return {};
}

// An authored table in a scene file, read as a downloaded one is.
template <class Game>
void ReadAuthoredGameTable(const nlohmann::json& v, engine::Dictionary<std::string, Game>& out, engine::LoadContext& ctx) {
    auto read = engine::JsonConvert::DeserializeObject<engine::Dictionary<std::string, Game>>(v.dump());
    if (!read.value && !read.error.empty()) ctx.Fail("not a table of games: " + read.error);
    out = read.value ? std::move(*read.value) : engine::Dictionary<std::string, Game>{};
}

}  // namespace Tarn::Shared
