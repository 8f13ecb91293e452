// One full frame of the game's UI at 540x960: a 1080x1920-reference canvas with 200 widgets
// (sliced panels, filled bars, sprites, plain rectangles), 50 text labels and a full-screen
// wipe pass after the UI, drawn through the frame renderer as the runner draws it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/FrameTimes.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/WipeShader.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/window/FrameRenderer.h"
#include "engine/window/IRenderImageHook.h"

using namespace engine;

namespace {

// Runs the wipe on the rendered picture as a component, so switching the component off is how main
// measures frames without it.
class WipePass : public Component, public IRenderImageHook {
public:
    Material material{WipeShader::Create()};
    void OnRenderImage(const Bitmap& source, Bitmap& destination) override {
        Graphics::Blit(source, destination, &material);
    }
};

// A white rounded square with soft edges, as the UI sprites are.
SpritePtr RoundedSprite() {
    Bitmap b(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Distance is measured from a core reaching 8 texels either side of the centre. An
            // edge texel in the middle of a side has dx = 23.5 and alpha 1; a corner texel is
            // about 33.2 away and gets 0.
            float dx = std::max(std::abs(x - 31.5f) - 8.0f, 0.0f), dy = std::max(std::abs(y - 31.5f) - 8.0f, 0.0f);
            float a = std::clamp(24.5f - std::hypot(dx, dy), 0.0f, 1.0f);
            b.Set(x, y, {255, 255, 255, static_cast<std::uint8_t>(a * 255)});
        }
    return std::make_shared<const Sprite>(Sprite::FromTexture(std::make_shared<Texture>(std::move(b)), Border{26, 26, 26, 26}));
}

// A diagonal grey ramp from 0 at one corner to (255 + 255) / 2 = 255 at the opposite one, so every
// value fits a byte.
TexturePtr Pattern() {
    Bitmap b(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            auto v = static_cast<std::uint8_t>((x + y) / 2);
            b.Set(x, y, {v, v, v, 255});
        }
    return std::make_shared<Texture>(std::move(b));
}

// Places a box by its top-left corner, with y counted downwards from the parent's top edge.
// Anchors and pivot share that corner, so sizeDelta is the full size, and y is negated because the
// transform's own y points up.
RectTransform* Place(GameObject* parent, float x, float y, float w, float h) {
    auto* t = GameObject::Create("w", parent)->AddComponent<RectTransform>();
    t->anchorMin = t->anchorMax = t->pivot = {0, 1};
    t->anchoredPosition = {x, -y};
    t->sizeDelta = {w, h};
    return t;
}

// With changeText set, every label gets a new string each frame. For 50 labels the numbers never
// repeat: label 7 in frame 3 shows 157, and frame 4 starts at 200.
bench::FrameFigures Measure(Runtime& runtime, const std::vector<Text*>& labels, bool changeText) {
    return bench::MeasureFrames(runtime, [&](int frame) {
        if (changeText)
            for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->text = "Score " + std::to_string(frame * 50 + i);
    });
}

}  // namespace

int main() {
    Runtime runtime(Runtime::Options{.virtualClock = true});
    FrameRenderer renderer(runtime, 540, 960);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    GameObject* root = &canvas->gameObject();
    SpritePtr rounded = RoundedSprite();

    // The zero size is only a placeholder; Stretch then sets the background's extent.
    auto* background = Place(root, 0, 0, 0, 0);
    background->Stretch();
    background->gameObject().AddComponent<Image>()->color = {0.09f, 0.11f, 0.2f, 1};
    // 199 more widgets: panels of cards, each a sliced card, a filled bar and a sprite icon.
    int widgets = 1;
    // Each pass adds three widgets, so the count runs 1, 4, 7 up to 199 and ends at 202 after 67
    // cards.
    for (int i = 0; widgets < 200; ++i) {
        // Four columns 255 apart leave a gap of 20 between cards, and the last one ends at 40 +
        // 765 + 235 = 1040. The integer division i / 4 gives the row.
        float x = 40 + (i % 4) * 255, y = 40 + (i / 4) * 130;
        auto* card = Place(root, x, y, 235, 115)->gameObject().AddComponent<Image>();
        card->sprite = rounded, card->type = ImageType::Sliced, card->color = {0.15f, 0.19f, 0.35f, 1};
        auto* bar = Place(&card->gameObject(), 16, 70, 200, 24)->gameObject().AddComponent<Image>();
        // Fill amounts cycle through nine steps from 0.1 to 0.9.
        bar->type = ImageType::Filled, bar->fillMethod = FillMethod::Horizontal, bar->fillAmount = 0.1f + (i % 9) * 0.1f;
        bar->color = {0.3f, 0.85f, 0.4f, 1};
        auto* icon = Place(&card->gameObject(), 180, 12, 44, 44)->gameObject().AddComponent<Image>();
        icon->sprite = rounded, icon->preserveAspect = true, icon->color = {1, 0.8f, 0, 1};
        widgets += 3;
    }
    std::vector<Text*> labels;
    for (int i = 0; i < 50; ++i) {
        // Uses the card grid shifted by (16, 12), so label i sits inside card i. The labels are
        // children of the root, created after all the cards.
        auto* label = Place(root, 56 + (i % 4) * 255, 52 + (i / 4) * 130, 150, 50)->gameObject().AddComponent<Text>();
        label->text = "Label " + std::to_string(i) + " ok";
        label->fontSize = 30;
        labels.push_back(label);
    }
    auto* wipe = GameObject::Create("Wipe")->AddComponent<WipePass>();
    wipe->material.SetFloat(WipeShader::Cutoff, 0.35f);
    wipe->material.SetColor(WipeShader::ColorProperty, {0, 0, 0, 1});
    wipe->material.SetTexture(WipeShader::TransitionTex, Pattern());

    bench::FrameFigures still = Measure(runtime, labels, false);
    // All three measurements share one scene, so order matters: this one leaves the score texts in
    // the labels, and the run without the wipe draws those.
    bench::FrameFigures changing = Measure(runtime, labels, true);
    wipe->SetEnabled(false);
    bench::FrameFigures noWipe = Measure(runtime, labels, false);
    std::printf("ui_frame_median: %.3f ms\n", still.median);
    std::printf("ui_frame_p99: %.3f ms\n", still.p99);
    std::printf("ui_frame_all_labels_changing_median: %.3f ms\n", changing.median);
    std::printf("ui_frame_without_wipe_median: %.3f ms\n", noWipe.median);
    // Reports the real total, 202 images and 50 labels, rather than the loop's limit of 200.
    std::printf("ui_widgets: %d count\n", widgets + static_cast<int>(labels.size()));
    return 0;
}
