#pragma once
#include "engine/render/Color.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A shader with named float, colour and texture properties. Copying a material copies its
// properties (the copy can be animated while the original stays as authored); textures are
// shared between the copies.
class Material {
public:
    explicit Material(ShaderPtr shader = nullptr) : shader_(std::move(shader)) {}

    const ShaderPtr& GetShader() const { return shader_; }

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name, float fallback = 0) const;
    bool HasFloat(std::string_view name) const;

    void SetColor(std::string_view name, Color value);
    Color GetColor(std::string_view name, Color fallback = {0, 0, 0, 0}) const;

    void SetTexture(std::string_view name, TexturePtr value);
    TexturePtr GetTexture(std::string_view name) const;

private:
    template <class T>
    struct Property {
        std::string name;
        T value;
    };
    template <class T>
    static T* Find(std::vector<Property<T>>& list, std::string_view name);
    template <class T>
    static const T* Find(const std::vector<Property<T>>& list, std::string_view name);
    template <class T>
    static void Put(std::vector<Property<T>>& list, std::string_view name, T value);

    ShaderPtr shader_;
    std::vector<Property<float>> floats_;
    std::vector<Property<Color>> colors_;
    std::vector<Property<TexturePtr>> textures_;
};

}  // namespace engine
