/*
 * Picks the logo's scale from the screen's shape in Awake, so a later rotation does not change it,
 * and loads nextSceneName on request.
 */
#include "studio/Logo/Scripts/LogoSplashManager.h"

#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Transform.h"

namespace com::Brackenlow::Logo {

ENGINE_COMPONENT(LogoSplashManager);

// Authored events reach the private LoadNextScene through the name registered here, so changing
// that text breaks the scenes wired to it.
void LogoSplashManager::Reflect(engine::TypeBuilder<LogoSplashManager>& t) {
    t.Field("nextSceneName", &LogoSplashManager::nextSceneName)
        .Field("scalePortrait", &LogoSplashManager::scalePortrait)
        .Field("scaleLandscape", &LogoSplashManager::scaleLandscape)
        .Method("LoadNextScene", &LogoSplashManager::LoadNextScene);
}

void LogoSplashManager::Awake() {
    auto* transform = GetComponent<engine::Transform>();
    if (!transform) transform = gameObject().AddComponent<engine::Transform>();
    // Square screens count as landscape.
    transform->localScale = engine::Screen::height() > engine::Screen::width() ? scalePortrait : scaleLandscape;
}

void LogoSplashManager::LoadNextScene() { engine::SceneManager::LoadScene(nextSceneName); }

}  // namespace com::Brackenlow::Logo
