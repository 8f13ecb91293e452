/*
 * Finds flag sprites and country names by country code, and reads the database from JSON. A flag's
 * code is not authored separately but taken from its sprite's path.
 */
#include "kit/Flags/Scripts/FlagDataBase.h"

#include <filesystem>

namespace Tessarin::Flags {

void FlagDataBase::Reflect(engine::RecordBuilder<FlagDataBase>& r) {
    r.Field("flags", &FlagDataBase::flags).Field("countryNames", &FlagDataBase::countryNames).Field("fallbackFlag", &FlagDataBase::fallbackFlag);
}

engine::SpritePtr FlagDataBase::GetFlag(const std::string& countryCode) const {
    for (const Flag& flag : flags)
        if (flag.name == countryCode) return flag.sprite;
    return fallbackFlag;
}

std::optional<std::string> FlagDataBase::GetCountryName(const std::string& countryCode) const {
    // Without a data set there is no name at all, whereas GetFlag still has its fallback.
    if (!countryNames) return std::nullopt;
    return countryNames->GetLocalizedText(countryCode, true);
}

}  // namespace Tessarin::Flags

namespace engine {

void FieldCodec<Tessarin::Flags::FlagDataBase::Flag>::Read(const nlohmann::json& v, Tessarin::Flags::FlagDataBase::Flag& out,
                                                           LoadContext& ctx) {
    // The same JSON value is used twice, as the sprite reference and as the path that yields the
    // code.
    FieldCodec<SpritePtr>::Read(v, out.sprite, ctx);
    std::string path = ctx.ResolveAssetPath(v);
    // Drops the folders and the last extension: flags/fr.png gives fr.
    out.name = std::filesystem::path(path).stem().string();
}

void FieldCodec<Tessarin::Flags::FlagDataBaseAsset>::Read(const nlohmann::json& v, Tessarin::Flags::FlagDataBaseAsset& out,
                                                          LoadContext& ctx) {
    // The kind string only serves the load error messages.
    Tessarin::Localization::ReadDataAsset(v, out, ctx, "FlagDataBase");
}

}  // namespace engine
