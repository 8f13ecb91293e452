#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/UiAssets.h"
#include "kit/Localization/Scripts/DataAsset.h"
#include "kit/Localization/Scripts/LocalizedTextDataSet.h"

namespace Tessarin::Flags {

// Flag sprites named after country codes, with each country's name per locale. Authored as a
// data asset: "flags" lists sprite paths whose file names (without extension) are the codes.
class FlagDataBase {
public:
    struct Flag {
        std::string name;  // the sprite's asset name: its country code
        engine::SpritePtr sprite;
    };

    std::vector<Flag> flags;
    Localization::LocalizedTextDataSetAsset countryNames;
    engine::SpritePtr fallbackFlag;

    // The first flag named `countryCode` (exactly), else fallbackFlag.
    engine::SpritePtr GetFlag(const std::string& countryCode) const;
    std::optional<std::string> GetCountryName(const std::string& countryCode) const;

    static void Reflect(engine::RecordBuilder<FlagDataBase>& r);
};

using FlagDataBaseAsset = Localization::DataAsset<FlagDataBase>;

}  // namespace Tessarin::Flags

namespace engine {

template <>
struct FieldCodec<Tessarin::Flags::FlagDataBase::Flag> {
    static void Read(const nlohmann::json& v, Tessarin::Flags::FlagDataBase::Flag& out, LoadContext& ctx);
};

template <>
struct FieldCodec<Tessarin::Flags::FlagDataBaseAsset> {
    static void Read(const nlohmann::json& v, Tessarin::Flags::FlagDataBaseAsset& out, LoadContext& ctx);
};

}  // namespace engine
