#include "engine/ads/AdCanvas.h"

#include "engine/ui/Canvas.h"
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
    label->raycastTarget = false;
    label->alignment = TextAnchor::MiddleCenter;
    label->horizontalOverflow = HorizontalWrapMode::Overflow;
    return object;
}

}  // namespace engine::ads::AdCanvas
