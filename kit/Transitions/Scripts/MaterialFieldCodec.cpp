/*
 * Builds a material from its JSON description: the shader is found first, then the optional float,
 * color and texture groups are read through the codecs of their own types and set by property
 * name. JSON null gives a null material.
 */
#include "kit/Transitions/Scripts/MaterialFieldCodec.h"

#include "engine/ui/UiAssets.h"

namespace engine {

void FieldCodec<std::shared_ptr<Material>>::Read(const nlohmann::json& v, std::shared_ptr<Material>& out,
                                                 LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    // The lines below rely on Fail not returning, as they read the shader name as a string.
    if (!v.is_object() || !v.contains("shader") || !v["shader"].is_string())
        ctx.Fail("expected a material {\"shader\": name, ...}");
    ShaderPtr shader = Shader::Find(v["shader"].get<std::string>());
    if (!shader) ctx.Fail("unknown shader '" + v["shader"].get<std::string>() + "'");
    auto material = std::make_shared<Material>(shader);
    // A group that is absent is skipped, while one that is not an object is an error.
    auto each = [&](const char* group, auto read) {
        if (!v.contains(group)) return;
        if (!v[group].is_object()) ctx.Fail(std::string("expected an object of ") + group);
        for (auto it = v[group].begin(); it != v[group].end(); ++it) read(it.key(), it.value());
    };
    each("floats", [&](const std::string& name, const nlohmann::json& value) {
        float f = 0;
        FieldCodec<float>::Read(value, f, ctx);
        material->SetFloat(name, f);
    });
    each("colors", [&](const std::string& name, const nlohmann::json& value) {
        Color c;
        FieldCodec<Color>::Read(value, c, ctx);
        material->SetColor(name, c);
    });
    each("textures", [&](const std::string& name, const nlohmann::json& value) {
        TexturePtr texture;
        FieldCodec<TexturePtr>::Read(value, texture, ctx);
        material->SetTexture(name, texture);
    });
    // Assigned last, once every group has been read, so out never holds a half-filled material.
    out = std::move(material);
}

}  // namespace engine
