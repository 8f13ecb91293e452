/*
 * Holds the name-to-shader map behind Register and Find, with the wipe shader put in when the map
 * is first used.
 */
#include "engine/render/Shader.h"

#include "engine/render/WipeShader.h"

#include <map>

namespace engine {
namespace {

// The transparent std::less<> lets Find look up a string_view without building a string.
std::map<std::string, ShaderPtr, std::less<>>& Registry() {
    static std::map<std::string, ShaderPtr, std::less<>> shaders = [] {
        std::map<std::string, ShaderPtr, std::less<>> builtIn;
        ShaderPtr wipe = WipeShader::Create();
        builtIn[wipe->Name()] = wipe;
        return builtIn;
    }();
    return shaders;
}

}  // namespace

void Shader::Register(std::shared_ptr<const Shader> shader) {
    // Null is ignored; a name already present gets the new shader.
    if (shader) Registry()[shader->Name()] = std::move(shader);
}

std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
    auto& shaders = Registry();
    auto it = shaders.find(name);
    return it == shaders.end() ? nullptr : it->second;
}

}  // namespace engine
