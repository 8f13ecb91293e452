#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Logo {

// Scales the splash logo for the screen's orientation once, and leaves the splash for the
// game's main scene when the splash animation says so.
class LogoSplashManager : public engine::Component {
public:
    // Name of the main scene of the game
    std::string nextSceneName;
    // Logo scale on Portrait Mode
    engine::Vector3 scalePortrait{1, 1, 1};
    // Logo scale on Landscape Mode
    engine::Vector3 scaleLandscape{1, 1, 1};

    static void Reflect(engine::TypeBuilder<LogoSplashManager>& t);

protected:
    void Awake() override;

private:
    // Called by the splash animation (an authored event), never by code.
    void LoadNextScene();
};

}  // namespace com::Brackenlow::Logo
