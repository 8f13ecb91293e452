#pragma once
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/scene/FieldCodec.h"

namespace Tessarin::Localization {

// A data asset of the kit: an asset path ("texts/Main.texts.json") or the record inline.
// Every reference to one file shares one record for the whole process.
template <class T>
using DataAsset = std::shared_ptr<const T>;

template <class T>
void ReadDataAsset(const nlohmann::json& v, DataAsset<T>& out, engine::LoadContext& ctx, const char* kind) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (v.is_object() && !v.contains("asset")) {
        auto record = std::make_shared<T>();
        engine::FieldCodec<T>::Read(v, *record, ctx);
        out = std::move(record);
        return;
    }
    static std::map<std::string, DataAsset<T>> loaded;
    std::string path = ctx.ResolveAssetPath(v);
    if (auto it = loaded.find(path); it != loaded.end()) {
        out = it->second;
        return;
    }
    std::ifstream file(path);
    if (!file) ctx.Fail(std::string("cannot read the ") + kind + " asset " + path);
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) ctx.Fail(std::string("the ") + kind + " asset " + path + " is not JSON");
    auto record = std::make_shared<T>();
    engine::FieldCodec<T>::Read(document, *record, ctx);
    out = loaded[path] = std::move(record);
}

}  // namespace Tessarin::Localization
