#pragma once
#include "engine/render/Bitmap.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material;

// A CPU pixel program: reads `source`, writes `target` (same size). Programs must also work
// when source and target are the same bitmap, as the after-render pass runs in place.
class Shader {
public:
    using Program = std::function<void(const Material& material, const Bitmap& source, Bitmap& target)>;

    Shader(std::string name, Program program) : name_(std::move(name)), program_(std::move(program)) {}

    const std::string& Name() const { return name_; }
    void Run(const Material& material, const Bitmap& source, Bitmap& target) const { program_(material, source, target); }

    // Shaders by name, so scene data can refer to them; built-in ones are present from the start.
    static void Register(std::shared_ptr<const Shader> shader);
    static std::shared_ptr<const Shader> Find(std::string_view name);

private:
    std::string name_;
    Program program_;
};

using ShaderPtr = std::shared_ptr<const Shader>;

}  // namespace engine
