/*
 * Registers the Config record's fields and turns an authored reference into a shared record. Null
 * gives no record, an object without "asset" is read as a record of its own, and other values are
 * resolved to a path that is looked up in a process-wide cache before the file is opened.
 */
#include "studio/Shared/Scripts/Config.h"

#include <fstream>
#include <map>
#include <sstream>

namespace Tarn::Shared {

Config::Config(std::string identifier, std::string version, std::int32_t build, std::string link, std::string publisher)
    : identifier(std::move(identifier)),
      version(std::move(version)),
      build(build),
      link(std::move(link)),
      publisher(std::move(publisher)) {}

void Config::Reflect(engine::RecordBuilder<Config>& r) {
    r.Field("identifier", &Config::identifier)
        .Field("version", &Config::version)
        .Field("build", &Config::build)
        .Field("link", &Config::link)
        .Field("publisher", &Config::publisher);
}

}  // namespace Tarn::Shared

namespace engine {

void FieldCodec<Tarn::Shared::ConfigAsset>::Read(const nlohmann::json& v, Tarn::Shared::ConfigAsset& out,
                                                 LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (v.is_object() && !v.contains("asset")) {
        auto config = std::make_shared<Tarn::Shared::Config>();
        FieldCodec<Tarn::Shared::Config>::Read(v, *config, ctx);
        out = std::move(config);
        return;
    }
    // Loaded once per file for the process: scenes loaded later see the same record.
    static std::map<std::string, Tarn::Shared::ConfigAsset> loaded;
    // The resolved path is the cache key, so references that resolve to the same path share a
    // record even when written differently.
    std::string path = ctx.ResolveAssetPath(v);
    if (auto it = loaded.find(path); it != loaded.end()) {
        out = it->second;
        return;
    }
    std::ifstream file(path);
    if (!file) ctx.Fail("cannot read the Config asset " + path);
    std::stringstream text;
    text << file.rdbuf();
    // The false argument turns parse exceptions off; malformed text yields a discarded value,
    // which the next line tests.
    nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) ctx.Fail("the Config asset " + path + " is not JSON");
    auto config = std::make_shared<Tarn::Shared::Config>();
    FieldCodec<Tarn::Shared::Config>::Read(document, *config, ctx);
    // The cache is filled last, so a record enters it only after its fields have been read.
    out = loaded[path] = std::move(config);
}

}  // namespace engine
