#pragma once
#include "engine/render/Shader.h"

namespace engine {

// The full-screen transition: covers with "_Color" every pixel whose pattern value (the
// brightness of "_TransitionTex" stretched over the frame, 0 where there is no texture) lies
// below "_Cutoff". Cutoff 0 leaves the frame as it is, 1 covers all of it.
class WipeShader {
public:
    static constexpr const char* Name = "Transitions/Wipe";
    static constexpr const char* Cutoff = "_Cutoff";
    static constexpr const char* ColorProperty = "_Color";
    static constexpr const char* TransitionTex = "_TransitionTex";

    static ShaderPtr Create();
    static void Run(const Material& material, const Bitmap& source, Bitmap& target);
};

}  // namespace engine
