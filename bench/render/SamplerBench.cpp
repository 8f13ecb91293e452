// Draws beside pixman's version of the same draw, in one run: a 270x480 video frame scaled
// (bilinear) to 540x960, the same frame turned by 30 degrees at that scale, and translucent
// solid rectangles. Each of our image draws sees a new texture version, as a playing video
// gives. Prints `name: value unit` lines.
#include "bench/MedianTime.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Painter.h"
#include "engine/render/PixelOps.h"

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int SourceWidth = 270, SourceHeight = 480, Width = 540, Height = 960;
constexpr int Runs = 300;

double MedianMs(const std::function<void()>& body) { return bench::MedianMs(body, Runs, 10); }

// A frame with detail at every scale, as a video frame has.
TexturePtr VideoFrame() {
    std::mt19937 random(7);
    auto texture = std::make_shared<Texture>(Bitmap(SourceWidth, SourceHeight));
    Bitmap& b = texture->EditOpaquePixels();
    for (int y = 0; y < SourceHeight; ++y)
        for (int x = 0; x < SourceWidth; ++x)
            b.Set(x, y, {static_cast<std::uint8_t>(x * 3 + (random() & 15)), static_cast<std::uint8_t>(y + (random() & 15)),
                         static_cast<std::uint8_t>((x ^ y) * 5), 255});
    return texture;
}

void Fill(Bitmap& target) {
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x) target.Set(x, y, {20, 30, 40, 255});
}

struct Case {
    const char* name;
    Matrix2D transform;  // the frame's rectangle (centred on the origin) to target pixels
};

void Report(const char* name, double ours, double peer) {
    std::printf("%s_ours: %.3f ms\n%s_pixman: %.3f ms\n%s_ratio: %.2f x\n", name, ours, name, peer, name, ours / peer);
}

// The worst channel difference of two pictures and how many channels are more than 2 apart.
void ReportDifference(const char* name, const Bitmap& ours, const Bitmap& peer) {
    int worst = 0, off = 0;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
        const int d = std::abs(ours.pixels[i] - peer.pixels[i]);
        worst = std::max(worst, d);
        off += d > 2;
    }
    std::printf("%s_max_channel_difference_to_pixman: %d levels\n", name, worst);
    std::printf("%s_channels_more_than_2_off: %d\n", name, off);
}

// Translucent solid rectangles, as a UI's dimmers, panels and bars are: a full-screen dimmer
// and 40 overlapping panels at several alphas, onto an opaque frame.
void TranslucentFills(const std::string& folder) {
    struct Panel {
        RectInt rect;
        Color32 color;
    };
    std::vector<Panel> panels = {{{0, 0, Width, Height}, {0, 0, 0, 140}}};
    std::mt19937 random(11);
    auto uniform = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo)); };
    for (int i = 0; i < 40; ++i) {
        const int w = uniform(60, Width), h = uniform(30, 300);
        panels.push_back({{uniform(0, Width - w), uniform(0, Height - h), w, h},
                          {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(uniform(20, 236))}});
    }
    Bitmap ours(Width, Height), peer(Width, Height);
    Painter painter(ours);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, reinterpret_cast<std::uint32_t*>(peer.pixels.data()), Width * 4);
    std::vector<pixman_image_t*> fills;
    for (const Panel& panel : panels) {
        // pixman's colours are premultiplied, 16 bits a channel; its fast paths are for
        // a8r8g8b8, so our red is named blue, as above.
        auto premultiplied = [&](std::uint8_t c) { return static_cast<std::uint16_t>(PixelOps::Div255(c * panel.color.a) * 257); };
        const pixman_color_t color = {premultiplied(panel.color.b), premultiplied(panel.color.g), premultiplied(panel.color.r),
                                      static_cast<std::uint16_t>(panel.color.a * 257)};
        fills.push_back(pixman_image_create_solid_fill(&color));
    }
    auto drawOurs = [&] {
        for (const Panel& p : panels)
            painter.FillRect({float(p.rect.x), float(p.rect.y), float(p.rect.width), float(p.rect.height)}, p.color);
    };
    auto drawPeer = [&] {
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const RectInt& r = panels[i].rect;
            pixman_image_composite32(PIXMAN_OP_OVER, fills[i], nullptr, target, 0, 0, 0, 0, r.x, r.y, r.width, r.height);
        }
    };
    // The frame stays opaque from run to run, so every run does the same work.
    Fill(ours);
    Fill(peer);
    const double oursMs = MedianMs(drawOurs), peerMs = MedianMs(drawPeer);
    const char* name = "translucent_fills_41_rects_540x960";
    Report(name, oursMs, peerMs);
    Fill(ours);
    Fill(peer);
    drawOurs();
    drawPeer();
    ReportDifference(name, ours, peer);
    if (!folder.empty()) ImageCodec::WritePng(ours, folder + "/" + name + ".png");
    for (pixman_image_t* fill : fills) pixman_image_unref(fill);
    pixman_image_unref(target);
}

}  // namespace

int main(int argc, char** argv) {
    // With a folder argument, our two pictures are written there as PNG.
    const std::string folder = argc > 1 ? argv[1] : "";
    const TexturePtr frame = VideoFrame();
    const Sprite sprite = Sprite::FromTexture(frame);
    const Bitmap& pixels = frame->Pixels();

    // pixman's fastest paths are for its a8r8g8b8 family; bilinear weighs every channel alike,
    // so naming red blue leaves both the work and the pictures the same.
    Bitmap ours(Width, Height), peer(Width, Height);
    Painter painter(ours);
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, SourceWidth, SourceHeight,
        reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(pixels.pixels.data())), SourceWidth * 4);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, reinterpret_cast<std::uint32_t*>(peer.pixels.data()), Width * 4);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);

    const Case cases[] = {
        {"scaled_270x480_to_540x960", Matrix2D::Translation(Width / 2.0f, Height / 2.0f)},
        {"rotated_30deg_270x480_at_2x", Matrix2D::Translation(Width / 2.0f, Height / 2.0f) * Matrix2D::Rotation(30)},
    };
    for (const Case& c : cases) {
        ImageDraw draw;
        draw.sprite = &sprite;
        draw.rect = {-Width / 2.0f, -Height / 2.0f, float(Width), float(Height)};
        draw.transform = c.transform;
        Fill(ours);
        const double oursMs = MedianMs([&] {
            frame->EditOpaquePixels();
            painter.DrawImage(draw);
        });

        // pixman maps target pixels to source texels: the inverse of the draw, then the rect's
        // local units to texels (half a texel per unit).
        const Matrix2D inv = c.transform.Inverse();
        const double k = static_cast<double>(SourceWidth) / Width;
        pixman_transform_t transform = {{{pixman_double_to_fixed(k * inv.a), pixman_double_to_fixed(k * inv.c),
                                          pixman_double_to_fixed(k * (inv.tx + Width / 2.0))},
                                         {pixman_double_to_fixed(k * inv.b), pixman_double_to_fixed(k * inv.d),
                                          pixman_double_to_fixed(k * (inv.ty + Height / 2.0))},
                                         {0, 0, pixman_fixed_1}}};
        pixman_image_set_transform(source, &transform);
        pixman_image_set_repeat(source, c.transform.IsAxisAligned() ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
        Fill(peer);
        const double peerMs = MedianMs([&] {
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, Width, Height);
        });
        Report(c.name, oursMs, peerMs);

        // How far the two pictures are apart (pixman weighs with 7 bits, we with 8).
        Fill(ours);
        Fill(peer);
        frame->EditOpaquePixels();
        painter.DrawImage(draw);
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, Width, Height);
        ReportDifference(c.name, ours, peer);
        if (!folder.empty()) ImageCodec::WritePng(ours, folder + "/" + c.name + ".png");
    }
    TranslucentFills(folder);
    pixman_image_unref(target);
    pixman_image_unref(source);
    return 0;
}
