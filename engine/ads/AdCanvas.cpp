/*
 * Builds the object trees that ad views are put together from. A view starts with CreateRoot,
 * whose object outlives scene loads and so stays until something destroys it, and hangs the other
 * pieces below it. Box gives each piece its rectangle through anchors relative to the parent;
 * Corner fixes a size and place, which CloseButton then fills.
 */
#include "engine/ads/AdCanvas.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Text.h"

namespace engine::ads::AdCanvas {

GameObject* CreateRoot(const std::string& name, int sortingOrder) {
    GameObject* root = GameObject::Create(name);
    DontDestroyOnLoad(root);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return root;
}

RectTransform* Box(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta) {
    auto* box = object->AddComponent<RectTransform>();
    box->anchorMin = anchorMin;
    box->anchorMax = anchorMax;
    box->sizeDelta = sizeDelta;
    return box;
}

GameObject* Label(GameObject* parent, const std::string& name, const std::string& text, float fontSize) {
    GameObject* object = GameObject::Create(name, parent);
    Box(object, {0, 0}, {1, 1});
    auto* label = object->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    // The label stretches over its whole parent, so it must let taps through to the button beneath
    // it.
    label->raycastTarget = false;
    label->alignment = TextAnchor::MiddleCenter;
    label->horizontalOverflow = HorizontalWrapMode::Overflow;
    return object;
}

GameObject* Backdrop(GameObject* root) {
    GameObject* backdrop = GameObject::Create("AdBackdrop", root);
    Box(backdrop, {0, 0}, {1, 1});
    backdrop->AddComponent<Image>()->color = {0.02f, 0.02f, 0.05f, 0.94f};
    return backdrop;
}

GameObject* Corner(GameObject* parent) {
    GameObject* corner = GameObject::Create("AdCorner", parent);
    auto* box = Box(corner, {1, 1}, {1, 1}, {140, 140});
    box->pivot = {1, 1};
    // Anchor and pivot are both the top-right corner, so this moves the 140x140 box 30 units in
    // from the right and top edges.
    box->anchoredPosition = {-30, -30};
    return corner;
}

GameObject* CloseButton(GameObject* parent, std::function<void()> onClick) {
    GameObject* close = GameObject::Create(CloseButtonName, parent);
    Box(close, {0, 0}, {1, 1});
    close->AddComponent<Image>()->color = {0.15f, 0.15f, 0.2f, 0.9f};
    close->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
    close->AddComponent<KeyShortcut>()->key = "Escape";
    Label(close, "AdCloseLabel", "X", 64);
    return close;
}

}  // namespace engine::ads::AdCanvas
