/*
 * Loads the UI's textures, fonts and sprites through function-local static caches keyed by path,
 * and reads them from scene JSON. The field codecs resolve a path and hand it to UiAssets, which
 * looks in its cache before touching the disk. Failed loads are cached too, so a bad path is tried
 * once until ClearCache. Bundled fonts have a second cache in front, keyed by file name and
 * checked against the current assets folder.
 */
#include "engine/ui/UiAssets.h"

#include "engine/render/RenderTextures.h"

#include <filesystem>
#include <map>

#include "engine/scene/Assets.h"

namespace engine {

namespace {

std::map<std::string, TexturePtr>& Textures() {
    static std::map<std::string, TexturePtr> cache;
    return cache;
}
std::map<std::string, FontPtr>& Fonts() {
    static std::map<std::string, FontPtr> cache;
    return cache;
}

struct BundledChoice {
    std::string assetsRoot;
    FontPtr font;
};
std::map<std::string, BundledChoice>& BundledFonts() {
    static std::map<std::string, BundledChoice> chosen;  // by file name
    return chosen;
}

// The game's copy of a font under the assets folder, else the Debian package's file. Labels
// ask for their fonts every frame, so the files are looked for once per assets folder.
FontPtr BundledFont(const std::string& file, const char* systemFolder) {
    auto& chosen = BundledFonts();
    auto found = chosen.find(file);
    // An entry counts only while the assets root is the one it was found under; after a change the
    // search runs again and overwrites it.
    if (found != chosen.end() && found->second.assetsRoot == Assets::Root()) return found->second.font;
    auto bundled = Assets::Resolve("generated/fonts/" + file);
    // An existing file that fails to load does not fall through to the system folder: only its
    // absence does.
    FontPtr font = bundled && std::filesystem::exists(*bundled) ? UiAssets::LoadFont(*bundled)
                                                                : UiAssets::LoadFont(std::string(systemFolder) + file);
    chosen[file] = {Assets::Root(), font};
    return font;
}

Border ReadBorder(const nlohmann::json& v, LoadContext& ctx) {
    // The key order must match the order of Border's fields, as the components are copied over by
    // index below.
    static const char* keys[] = {"left", "top", "right", "bottom"};
    if (v.is_array() && v.size() != 4) ctx.Fail("expected a border [left, top, right, bottom]");
    auto c = scene_detail::Components(v, keys, 4, ctx);
    for (float side : c)
        if (side < 0) ctx.Fail("a border side cannot be negative");
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

TexturePtr UiAssets::LoadTexture(const std::string& path) {
    auto& cache = Textures();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    TexturePtr texture = Texture::Load(path);  // logs a failure with its path
    // The placeholder is stored under the failing path, so later requests get it without another
    // load or log line.
    if (texture->Empty()) texture = Placeholder();
    cache.emplace(path, texture);
    return texture;
}

SpritePtr UiAssets::LoadSprite(const std::string& path, Border border) {
    TexturePtr texture = LoadTexture(path);
    // LoadTexture hands out the one shared placeholder, so comparing pointers detects a failed
    // load. The border was meant for the real image and would not fit the 8x8 checker.
    if (texture == Placeholder()) border = {};
    // Each call makes a new Sprite, so two sprites of one image can have different borders while
    // sharing its texture.
    return std::make_shared<const Sprite>(Sprite::FromTexture(std::move(texture), border));
}

FontPtr UiAssets::LoadFont(const std::string& path) {
    auto& cache = Fonts();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    FontPtr font = Font::Load(path);  // logs a failure with its path
    cache.emplace(path, font);
    return font;
}

FontPtr UiAssets::DefaultFont() { return BundledFont("DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/"); }
FontPtr UiAssets::DefaultBoldFont() { return BundledFont("DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/"); }
FontPtr UiAssets::ArabicFont() { return BundledFont("NotoNaskhArabic-Regular.ttf", "/usr/share/fonts/truetype/noto/"); }

TexturePtr UiAssets::Placeholder() {
    // Built on the first call and kept for good, even through ClearCache, which LoadSprite's
    // pointer comparison relies on.
    static TexturePtr placeholder = [] {
        Bitmap checker(8, 8);
        // Cells are 4x4 texels: (5, 2) gives 1 + 0 = 1, black, and (5, 6) gives 1 + 1 = 2,
        // magenta.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                checker.Set(x, y, ((x / 4 + y / 4) % 2) ? Color32{0, 0, 0, 255} : Color32{255, 0, 255, 255});
        auto t = std::make_shared<Texture>(std::move(checker), "missing image");
        // Point filtering keeps the cell edges hard when the small checker is stretched.
        t->filterMode = FilterMode::Point;
        return t;
    }();
    return placeholder;
}

// The three caches go together: BundledFonts holds its own font pointers and would keep serving
// the old fonts if only Fonts were emptied. Assets still held elsewhere stay alive through their
// shared pointers.
void UiAssets::ClearCache() {
    Textures().clear();
    Fonts().clear();
    BundledFonts().clear();
}

void FieldCodec<SpritePtr>::Read(const nlohmann::json& v, SpritePtr& out, LoadContext& ctx) {
    std::string path = ctx.ResolveAssetPath(v);
    // With no path the field becomes null, not the placeholder, which stands for a failed load.
    if (path.empty()) {
        out = nullptr;
        return;
    }
    Border border;
    if (v.is_object() && v.contains("border")) border = ReadBorder(v["border"], ctx);
    out = UiAssets::LoadSprite(path, border);
}

void FieldCodec<TexturePtr>::Read(const nlohmann::json& v, TexturePtr& out, LoadContext& ctx) {
    if (v.is_object() && v.contains("renderTexture")) {
        const auto& name = v["renderTexture"];
        // Without a size the texture is 256 x 256.
        const auto& size = v.contains("size") ? v["size"] : nlohmann::json::array({256, 256});
        // The type checks come first so that get<int> runs on integers only. Each side must lie in
        // 1 to 8192.
        if (!name.is_string() || !size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
            !size[1].is_number_integer() || size[0].get<int>() <= 0 || size[1].get<int>() <= 0 ||
            size[0].get<int>() > 8192 || size[1].get<int>() > 8192)
            ctx.Fail("expected {\"renderTexture\": \"name\", \"size\": [width, height]}");
        out = RenderTextures::Get(name.get<std::string>(), size[0].get<int>(), size[1].get<int>());
        return;
    }
    std::string path = ctx.ResolveAssetPath(v);
    out = path.empty() ? nullptr : UiAssets::LoadTexture(path);
}

void FieldCodec<FontPtr>::Read(const nlohmann::json& v, FontPtr& out, LoadContext& ctx) {
    std::string path = ctx.ResolveAssetPath(v);
    out = path.empty() ? nullptr : UiAssets::LoadFont(path);
}

}  // namespace engine
