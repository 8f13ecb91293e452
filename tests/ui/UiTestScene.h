#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine::test {

// A runtime on the virtual clock with one canvas whose reference resolution is the screen
// size times `unitsPerPixel`, so canvas units map to pixels simply.
class UiTestScene : public ::testing::Test {
protected:
    void SetUpCanvas(int screenWidth, int screenHeight, float unitsPerPixel = 1) {
        Screen::SetSize(screenWidth, screenHeight);
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvas->referenceResolution = {screenWidth * unitsPerPixel, screenHeight * unitsPerPixel};
    }
    void TearDown() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }

    // A child element with anchors at the parent's centre.
    RectTransform* Element(const std::string& name, GameObject* parent, Vector2 position, Vector2 size) {
        auto* t = GameObject::Create(name, parent)->AddComponent<RectTransform>();
        t->anchoredPosition = position;
        t->sizeDelta = size;
        return t;
    }

    Runtime runtime{Runtime::Options{.virtualClock = true}};
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace engine::test
