/*
 * Checks the path of an image between memory and disk: bitmaps are encoded to PNG or JPEG and
 * decoded again, textures are loaded from files, and screen captures are written when a frame is
 * rendered. Bad input is expected to give an empty result, or an empty texture plus a log line,
 * and not a crash. The last test covers how a texture decides between its own pixels and a
 * premultiplied copy. File tests work in a folder of their own, which they remove at the end.
 */
#include "engine/render/ImageCodec.h"

#include "engine/core/Log.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "tests/render/PixelTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives neighbouring pixels different colours and alpha, with products that wrap at 256. At x = 4
// red is 160 but alpha only 135, which premultiplied storage could not hold, so a round trip
// through it would show.
Bitmap Pattern(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Set(x, y, {std::uint8_t(x * 40), std::uint8_t(y * 60), std::uint8_t(x * y * 9), std::uint8_t(255 - x * 30)});
    return b;
}

fs::path TempDir() {
    // Needs a running test, because current_test_info() is null outside one. The seed and the
    // test's name keep folders apart; a repeated seed gives the same name, so leftovers are
    // removed first.
    fs::path dir = fs::temp_directory_path() / ("snortlock_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(ImageCodecTest, PngRoundTripKeepsEveryPixelAndStraightAlpha) {
    Bitmap original = Pattern(5, 3);
    auto png = ImageCodec::EncodePng(original);
    ASSERT_FALSE(png.empty());
    auto decoded = ImageCodec::Decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(decoded->height, 3);
    EXPECT_EQ(decoded->pixels, original.pixels);
}

TEST(ImageCodecTest, JpegDecodesCloseToTheOriginalAndOpaque) {
    Bitmap flat(16, 16);
    // The colours meet at x = 8, on the border of JPEG's 8x8 blocks, and the pixels compared below
    // lie well away from it, where lossy coding changes little.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) flat.Set(x, y, x < 8 ? Color32{200, 40, 40, 255} : Color32{30, 90, 220, 255});
    auto jpeg = ImageCodec::EncodeJpeg(flat, 95);
    ASSERT_GT(jpeg.size(), 3u);
    // FF D8 is the marker that starts every JPEG stream.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    auto decoded = ImageCodec::Decode(jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(test::Near(decoded->At(2, 2), {200, 40, 40, 255}, 8));
    EXPECT_TRUE(test::Near(decoded->At(13, 13), {30, 90, 220, 255}, 8));
}

TEST(ImageCodecTest, GarbageAndTruncatedDataDecodeToNothing) {
    auto png = ImageCodec::EncodePng(Pattern(8, 8));
    // Half a PNG still has a valid signature, and fakeJpeg begins like a JPEG, so both must be
    // refused for what follows their first bytes.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    std::vector<std::uint8_t> fakeJpeg = {0xFF, 0xD8, 0xFF, 0x00, 0x12};
    std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    for (const auto& bytes : {truncated, fakeJpeg, text, std::vector<std::uint8_t>{}})
        EXPECT_FALSE(ImageCodec::Decode(bytes));
    EXPECT_TRUE(ImageCodec::EncodePng(Bitmap()).empty());
    Bitmap torn(4, 4);
    // A 4x4 bitmap needs 4 * 4 * 4 = 64 bytes.
    torn.pixels.resize(10);  // edited by hand into a buffer too small for its size
    EXPECT_TRUE(ImageCodec::EncodePng(torn).empty());
    EXPECT_TRUE(ImageCodec::EncodeJpeg(torn).empty());
}

TEST(ImageCodecTest, TextureLoadsFilesAndLogsTheOnesItCannot) {
    fs::path dir = TempDir();
    ASSERT_TRUE(ImageCodec::WritePng(Pattern(3, 2), (dir / "ok.png").string()));
    EXPECT_FALSE(fs::exists(dir / "ok.png.tmp"));
    std::vector<std::uint8_t> junk = {1, 2, 3};
    ASSERT_TRUE(ImageCodec::WriteFile((dir / "bad.png").string(), junk));

    // Starts after the files are written, so the first check sees only what loading a good file
    // logs, which must be nothing.
    LogCapture log;
    auto ok = Texture::Load((dir / "ok.png").string());
    EXPECT_EQ(ok->Width(), 3);
    EXPECT_EQ(ok->Pixels().At(1, 1), Pattern(3, 2).At(1, 1));
    EXPECT_TRUE(log.Lines().empty());

    std::string missing = (dir / "missing.png").string();
    auto none = Texture::Load(missing);
    auto bad = Texture::Load((dir / "bad.png").string());
    auto memory = Texture::Decode(junk, "remote:image");
    for (const auto& t : {none, bad, memory}) {
        // A failed load still returns a texture, so callers can use the pointer without a null
        // check and ask Empty() instead.
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->Empty());
    }
    EXPECT_TRUE(log.Contains(missing));
    EXPECT_TRUE(log.Contains((dir / "bad.png").string()));
    EXPECT_TRUE(log.Contains("remote:image"));
    fs::remove_all(dir);
}

TEST(ImageCodecTest, ScreenCaptureWritesPendingShotsInsideItsFolder) {
    fs::path dir = TempDir();
    ScreenCapture capture;
    capture.SetFolder((dir / "shots").string());
    EXPECT_TRUE(capture.OnFrameRendered(Pattern(2, 2)).empty());
    capture.Request("Game_dev(1080x1920)_2024.png");
    // Taken from the shots folder this would climb two levels. The parent_path check below
    // requires the file to land directly in shots all the same.
    capture.Request("../../escape.png");
    ASSERT_TRUE(capture.Pending());
    // One rendered frame serves both waiting requests and clears them.
    auto written = capture.OnFrameRendered(Pattern(2, 2));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_FALSE(capture.Pending());
    for (const auto& path : written) {
        EXPECT_EQ(fs::path(path).parent_path(), dir / "shots");
        auto decoded = ImageCodec::DecodeFile(path);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixels, Pattern(2, 2).pixels);
    }
    EXPECT_FALSE(fs::exists(dir / "escape.png"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine

namespace {
// A frame written as opaque is sampled as it is; a later ordinary write is premultiplied again.
TEST(TextureOpaqueWrites, SkipThePremultipliedCopyUntilTheNextOrdinaryWrite) {
    engine::Texture texture(engine::Bitmap(2, 1));
    auto& frame = texture.EditOpaquePixels();
    frame.Set(0, 0, {200, 100, 50, 255});
    frame.Set(1, 0, {10, 20, 30, 255});
    EXPECT_TRUE(texture.Opaque());
    // Comparing addresses shows that no copy was made: with alpha 255 throughout, premultiplying
    // would change nothing.
    EXPECT_EQ(&texture.Premultiplied(), &texture.Pixels());
    texture.EditPixels().Set(1, 0, {255, 255, 255, 128});
    EXPECT_FALSE(texture.Opaque());
    // White at alpha 128 becomes 255 * 128 / 255 = 128 in each colour channel.
    EXPECT_EQ(texture.Premultiplied().At(1, 0), (engine::Color32{128, 128, 128, 128}));
}
}  // namespace
