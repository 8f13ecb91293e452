// One UI frame at 540x960: 200 widget quads, 50 text labels and a full-screen wipe, drawn on
// one core. Prints `name: value unit` lines.
#include "engine/render/Graphics.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Painter.h"
#include "engine/render/WipeShader.h"
#include "engine/text/TextRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

// A rounded panel: opaque inside, anti-aliased transparent corners.
TexturePtr RoundedPanel(int size, int radius) {
    // Each pixel's centre is clamped to the inner square, so its distance from there is zero in
    // the middle and grows only towards the rim. With size 64 and radius 24 that square runs from
    // 24 to 40; the corner pixel's centre, 0.5, is 23.5 off on both axes, d is about 33.2 and
    // alpha comes out 0.
    auto t = Texture::Create(size, size);
    Bitmap& b = t->EditPixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float cx = std::clamp(x + 0.5f, float(radius), float(size - radius));
            float cy = std::clamp(y + 0.5f, float(radius), float(size - radius));
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float a = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            b.Set(x, y, {255, 255, 255, static_cast<std::uint8_t>(a * 255)});
        }
    return t;
}

TexturePtr Icon(int size, std::mt19937& random) {
    auto t = Texture::Create(size, size);
    Bitmap& b = t->EditPixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = x - size / 2.0f, dy = y - size / 2.0f;
            bool inside = dx * dx + dy * dy < size * size / 4.5f;
            b.Set(x, y, {std::uint8_t(random()), std::uint8_t(x * 2), std::uint8_t(y * 2), std::uint8_t(inside ? 255 : 0)});
        }
    return t;
}

TexturePtr Opaque(int w, int h, std::mt19937& random) {
    auto t = Texture::Create(w, h);
    Bitmap& b = t->EditPixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Set(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(random()), 255});
    return t;
}

struct Label {
    TextLayout layout;
    Matrix2D transform;
    Color32 tint;
};

double Median(std::vector<double> v) {
    // v is a copy, so the caller's order is kept. With an even count the upper of the two middle
    // values is taken, index 100 of 200; v must not be empty.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MedianMs(int runs, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(times);
}

// Prefers a font under the assets root, relative to the working directory when the variable is
// unset; otherwise names the DejaVu system folder without checking that the file is there.
std::string FontPath(const char* file) {
    const char* root = std::getenv("SNORTLOCK_ASSETS_DIR");
    std::filesystem::path generated = std::filesystem::path(root ? root : "assets") / "generated/fonts" / file;
    if (std::filesystem::exists(generated)) return generated.string();
    return std::string("/usr/share/fonts/truetype/dejavu/") + file;
}

}  // namespace

int main(int argc, char** argv) {
    const char* screenshot = argc > 1 ? argv[1] : nullptr;
    // The fixed seed makes the scene repeatable, but noise, sizes, tints and positions share this
    // one sequence, so an added or moved draw changes what comes after it.
    std::mt19937 random(42);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };

    Bitmap frame(540, 960);
    Painter painter(frame);

    Sprite background = Sprite::FromTexture(Opaque(270, 480, random));
    Sprite panel = Sprite::FromTexture(RoundedPanel(64, 24), Border{24, 24, 24, 24});
    // Widgets keep pointers to these sprites, so the vector must be full before the first icon is
    // added; growing it later could leave them dangling.
    std::vector<Sprite> icons;
    for (int i = 0; i < 4; ++i) icons.push_back(Sprite::FromTexture(Icon(128, random)));

    // A busy screen laid out in 1080x1920 reference units, drawn at half size.
    const float scale = 0.5f;
    std::vector<ImageDraw> widgets;
    std::vector<int> animated;  // turning icons and punching buttons: new geometry every frame
    // The rectangle is centred on the origin, so the translation places its middle, and turns and
    // punches go about that middle. An index is returned because a reference would not survive the
    // vector's growth.
    auto add = [&](const Sprite* sprite, ImageType type, float w, float h, Color32 color) {
        ImageDraw d;
        d.sprite = sprite;
        d.type = type;
        d.borderScale = scale;
        d.rect = {-w * scale / 2, -h * scale / 2, w * scale, h * scale};
        d.transform = Matrix2D::Translation(std::round(uniform(0, 1080)) * scale, std::round(uniform(0, 1920)) * scale);
        d.color = color;
        widgets.push_back(d);
        return widgets.size() - 1;
    };
    auto tint = [&] { return Color32{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 255}; };
    std::size_t bg = add(&background, ImageType::Simple, 1080, 1920, {255, 255, 255, 255});
    widgets[bg].transform = Matrix2D::Translation(270, 480);
    for (int i = 0; i < 4; ++i) add(&panel, ImageType::Sliced, uniform(800, 1000), uniform(400, 700), {255, 255, 255, 230});
    for (int i = 0; i < 50; ++i) {
        std::size_t b = add(&panel, ImageType::Sliced, uniform(300, 480), uniform(100, 140), tint());
        if (i % 10 == 0) animated.push_back(static_cast<int>(b));
    }
    for (int i = 0; i < 60; ++i) {
        float size = uniform(64, 192);
        std::size_t icon = add(&icons[i % icons.size()], ImageType::Simple, size, size, {255, 255, 255, 255});
        if (i % 4 == 0) animated.push_back(static_cast<int>(icon));
    }
    for (int i = 0; i < 40; ++i) {
        std::size_t bar = i < 36 ? add(i % 2 ? &panel : nullptr, ImageType::Filled, uniform(600, 960), uniform(32, 56), tint())
                                 : add(nullptr, ImageType::Filled, 128, 128, tint());
        widgets[bar].fillAmount = uniform(0.1f, 1);
        widgets[bar].fillMethod = i < 36 ? FillMethod::Horizontal : FillMethod::Radial360;
    }
    // The groups so far make 1 + 4 + 50 + 60 + 40 = 155; these bring 185, and the loop below adds
    // 15 lines, 2 pixels high, to reach 200.
    for (int i = 0; i < 30; ++i) add(&panel, ImageType::Sliced, uniform(48, 240), uniform(48, 240), {0, 0, 0, 110});
    while (widgets.size() < 200) add(nullptr, ImageType::Simple, uniform(200, 1000), 4, {255, 255, 255, 60});
    // Copied once the list is complete: animate starts from these transforms each time, so turns
    // and punches don't pile up from frame to frame.
    const std::vector<ImageDraw> authored = widgets;
    int frameIndex = 0;
    auto animate = [&] {
        ++frameIndex;
        for (int i : animated) {
            // The index shifts each widget's phase. One frame adds 0.05, which turns an icon by 1
            // degree and moves the punch along a sine between 0.9 and 1.1; the sliced buttons only
            // punch.
            float t = static_cast<float>(frameIndex) * 0.05f + static_cast<float>(i);
            float punch = 1 + 0.1f * std::sin(t);
            widgets[i].transform = authored[i].transform * Matrix2D::Rotation(widgets[i].type == ImageType::Simple ? t * 20 : 0) *
                                   Matrix2D::Scale(punch, punch);
        }
    };

    TextSettings settings;
    settings.font = Font::Load(FontPath("DejaVuSans.ttf"));
    settings.boldFont = Font::Load(FontPath("DejaVuSans-Bold.ttf"));
    settings.richText = true;
    settings.width = 240;
    settings.height = 80;
    settings.alignment = HorizontalAlignment::Center;
    settings.verticalAlignment = VerticalAlignment::Middle;
    const char* texts[] = {"Did you laugh?", "<b>1,024</b> players", "<color=#FFD700>88%</color> didn't laugh",
                           "Next clip", "Loading...", "Share with friends and see who laughs first"};
    std::vector<Label> labels;
    for (int i = 0; i < 50; ++i) {
        settings.fontSize = uniform(20, 40);
        // With the 240x80 box of settings, offsets up to 300 and 880 keep the label's box within
        // 540x960.
        labels.push_back({TextLayout::Build(settings, texts[i % 6]),
                          Matrix2D::Translation(std::round(uniform(0, 300)), std::round(uniform(0, 880))),
                          {255, 255, 255, 255}});
    }

    Material wipe(Shader::Find(WipeShader::Name));
    wipe.SetFloat(WipeShader::Cutoff, 0.5f);
    wipe.SetColor(WipeShader::ColorProperty, {0, 0, 0, 1});
    wipe.SetTexture(WipeShader::TransitionTex, Opaque(256, 256, random));

    // Each call advances the animation, so warm-up and timed runs alike see new transforms.
    auto drawWidgets = [&] {
        animate();
        painter.Clear({0, 0, 0, 255});
        for (const ImageDraw& d : widgets) painter.DrawImage(d);
    };
    auto drawLabels = [&] {
        for (const Label& l : labels) TextRenderer::Draw(painter, l.layout, l.transform, l.tint);
    };
    auto frameBody = [&] {
        drawWidgets();
        drawLabels();
        // Source and target are the same bitmap, so the wipe works on the widgets and labels just
        // drawn and has to come last.
        Graphics::Blit(frame, frame, &wipe);
    };

    for (int i = 0; i < 20; ++i) frameBody();  // warm the glyph caches and premultiplied copies
    const int runs = 200;
    double full = MedianMs(runs, frameBody);
    // The parts are timed alone, and the label and wipe runs work on whatever the run before left
    // in frame, so these medians need not add up to the full one.
    double quads = MedianMs(runs, drawWidgets);
    double text = MedianMs(runs, drawLabels);
    double pass = MedianMs(runs, [&] { Graphics::Blit(frame, frame, &wipe); });
    double layout = MedianMs(runs, [&] {
        // settings still holds the last label's font size, so all 50 are laid out at that one
        // size.
        for (int i = 0; i < 50; ++i) TextLayout::Build(settings, texts[i % 6]);
    });
    if (screenshot) {
        frameBody();
        ImageCodec::WritePng(frame, screenshot);
    }
    double covered = 0;
    for (const ImageDraw& d : authored) {
        // Overlaps and off-screen parts count too; the background alone gives 1.00 screens. A
        // horizontal bar adds only its filled share, so 400x20 pixels at 0.5 add 4,000, while a
        // radial one adds its whole square.
        float w = d.rect.width * (d.type == ImageType::Filled && d.fillMethod == FillMethod::Horizontal ? d.fillAmount : 1);
        covered += static_cast<double>(w) * d.rect.height;
    }
    std::printf("render_widget_coverage: %.2f screens\n", covered / (540.0 * 960.0));
    std::printf("render_frame_540x960_median: %.3f ms\n", full);
    std::printf("render_200_widgets_median: %.3f ms\n", quads);
    std::printf("render_50_labels_median: %.3f ms\n", text);
    std::printf("render_wipe_pass_median: %.3f ms\n", pass);
    std::printf("text_layout_50_labels_median: %.3f ms\n", layout);
    return 0;
}
