#pragma once
#include <functional>
#include <string>

#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ads {

// The pieces ad views are made of: a root canvas over everything the game draws, kept across
// scene loads, and boxes placed in it.
namespace AdCanvas {

// Ads draw above every canvas of the game.
constexpr int SortingOrder = 30000;
// The close button of every full-screen ad view, for players that look buttons up by name.
constexpr const char* CloseButtonName = "adCloseButton";

GameObject* CreateRoot(const std::string& name, int sortingOrder);
// A child box anchored between anchorMin and anchorMax, grown by sizeDelta.
RectTransform* Box(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta = {0, 0});
GameObject* Label(GameObject* parent, const std::string& name, const std::string& text, float fontSize);
// A dark backdrop over the whole screen that takes every tap, so none reaches the game.
GameObject* Backdrop(GameObject* root);
// The top-right corner box of `parent` that holds a close button.
GameObject* Corner(GameObject* parent);
// A close button filling its parent; Escape presses it too.
GameObject* CloseButton(GameObject* parent, std::function<void()> onClick);

}  // namespace AdCanvas

}  // namespace engine::ads
