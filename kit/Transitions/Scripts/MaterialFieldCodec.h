#pragma once
#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/FieldCodec.h"

namespace engine {

// A material authored in a scene file: {"shader": "Transitions/Wipe", "floats": {"_Cutoff": 0},
// "colors": {"_Color": "#000000"}, "textures": {"_TransitionTex": "path"}}. An unknown shader
// is an error of the scene file; a missing texture file is logged and draws as no pattern.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void Read(const nlohmann::json& v, std::shared_ptr<Material>& out, LoadContext& ctx);
};

}  // namespace engine
