#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/FieldCodec.h"

namespace Tarn::Shared {

// The game's identity record: store identifier, version name, build number, its own store page
// and the studio's store page. Authored as a data asset (a JSON file of these fields).
class Config {
public:
    Config() = default;
    Config(std::string identifier, std::string version, std::int32_t build, std::string link, std::string publisher);

    const std::string& Identifier() const { return identifier; }
    const std::string& Version() const { return version; }
    std::int32_t Build() const { return build; }
    const std::string& Link() const { return link; }
    const std::string& Publisher() const { return publisher; }

    static void Reflect(engine::RecordBuilder<Config>& r);

private:
    std::string identifier = "com.brackenlowgames.";
    std::string version = "1.0.0";
    std::int32_t build = 1;
    std::string link;
    std::string publisher;
};

using ConfigAsset = std::shared_ptr<const Config>;

}  // namespace Tarn::Shared

namespace engine {

// A Config reference: an asset path ("config/Android.config.json"), or the record inline.
// Every reference to one file shares one record.
template <>
struct FieldCodec<Tarn::Shared::ConfigAsset> {
    static void Read(const nlohmann::json& v, Tarn::Shared::ConfigAsset& out, LoadContext& ctx);
};

}  // namespace engine
