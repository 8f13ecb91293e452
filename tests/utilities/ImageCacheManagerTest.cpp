/*
 * Exercises an image cache that keeps sprites in memory and as Base64 PNG files in a data folder.
 * CacheImage stores in memory at once and queues the file, which is written while frames run, so
 * tests call Flush before they look at the disk. Restart replaces the runtime and manager, which
 * empties memory and makes the next GetImage depend on the files. Log messages tell which layer
 * answered. The later tests cover file naming, damaged files, oversized images and failing writes.
 */
#include "kit/Utilities/Scripts/ImageCacheManager.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "engine/app/Application.h"
#include "engine/core/Base64.h"
#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Runtime.h"

using Tessarin::Utilities::ImageCacheManager;
namespace fs = std::filesystem;

namespace {

// Red carries the shade that tells images apart, while green and blue change with x and y, so a
// mirrored or shifted decode would not compare equal. Green wraps at 256: column 4 gives 320,
// stored as 64.
engine::SpritePtr MakeSprite(std::uint8_t shade, int width = 3, int height = 2) {
    engine::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Set(x, y, {shade, static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 120), 255});
    return std::make_shared<engine::Sprite>(
        engine::Sprite::FromTexture(std::make_shared<engine::Texture>(std::move(bitmap))));
}

// Binary mode keeps line breaks as they are on disk. A file that cannot be opened reads as an
// empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        root = fs::temp_directory_path() / ("kit-image-cache-" + std::to_string(::getpid()));
        fs::remove_all(root);
        data = root / "data";
        // The folders are configured before Restart creates the manager that works with them.
        engine::Application::Configure("Test", "1.0", (root / "cache").string(), data.string());
        Restart();
    }
    void TearDown() override {
        // The runtime goes first, so that nothing of it is still using the folder when it is
        // deleted.
        runtime.reset();
        fs::remove_all(root);
    }

    // A new process, as far as the cache can tell: a new runtime and a new manager.
    ImageCacheManager* Restart(bool inMemory = true, bool inDevice = true) {
        // The old runtime is destroyed explicitly because the assignment below would build the new
        // one while the old one still existed. Manager pointers taken earlier are invalid from
        // here on.
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>(engine::Runtime::Options{.virtualClock = true});
        manager = engine::GameObject::Create("Image Cache")->AddComponent<ImageCacheManager>();
        manager->cacheInMemory = inMemory;
        manager->cacheInDevice = inDevice;
        // The flags are set before this first frame, so the manager never runs a frame with other
        // values.
        runtime->Step(1.0 / 60);
        return manager;
    }

    // Runs frames until every queued write is done: a last entry is queued behind them, and
    // the queue writes in order, one at a time.
    void Flush() {
        const std::string marker = "flush-marker";
        const bool inDevice = manager->cacheInDevice;
        // The marker needs a file even in tests that have the device cache off, so the flag is
        // raised for this one call and then put back.
        manager->cacheInDevice = true;
        manager->CacheImage(marker, MakeSprite(0, 1, 1));
        manager->cacheInDevice = inDevice;
        // The marker must not remain in memory, where tests check which entries exist.
        manager->memoryCache.erase(marker);
        // The limit uses the real clock, as Step advances only virtual time. The short sleep gives
        // a write going on outside the frame real time to finish.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(data / "flush_marker") && std::chrono::steady_clock::now() < deadline) {
            runtime->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Removing the marker also reports a timeout, since remove returns false when the file
        // never appeared. It keeps the marker out of the sets that Files returns.
        EXPECT_TRUE(fs::remove(data / "flush_marker")) << "the queue was not written out";
        runtime->Step(1.0 / 60);
    }

    // Names of the files in the data folder (temporary ones included).
    std::set<std::string> Files() const {
        std::set<std::string> names;
        std::error_code error;
        // With the error code given, a missing folder yields an empty set instead of an exception.
        for (const auto& entry : fs::directory_iterator(data, error)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path root, data;
    std::unique_ptr<engine::Runtime> runtime;
    ImageCacheManager* manager = nullptr;
};

TEST_F(ImageCacheTest, AnImageInMemoryIsTheSameSprite) {
    engine::LogCapture log;
    auto sprite = MakeSprite(10);
    manager->CacheImage("https://cdn.example/a.png", sprite);
    EXPECT_EQ(manager->GetImage("https://cdn.example/a.png"), sprite);
    EXPECT_TRUE(log.Contains("ImageCacheManager -> Image is in Memory Cache"));
    EXPECT_EQ(manager->GetImage("https://cdn.example/b.png"), nullptr);
    EXPECT_TRUE(log.Contains("ImageCacheManager -> Image is not Cached"));
}

TEST_F(ImageCacheTest, AfterARestartTheImageComesFromTheDeviceThenFromMemory) {
    const std::string url = "https://cdn.example/promo/icon-1.png?v=2";
    auto original = MakeSprite(200, 5, 4);
    manager->CacheImage(url, original);
    Flush();
    EXPECT_EQ(Files(), std::set<std::string>{"https___cdn_example_promo_icon_1_png_v=2"});
    // One line of Base64 text of a PNG.
    const std::string text = ReadText(data / "https___cdn_example_promo_icon_1_png_v=2");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    auto png = engine::Base64::Decode(text);
    ASSERT_TRUE(png);
    ASSERT_GE(png->size(), 8u);
    // A PNG signature has the letters in bytes 1 to 3; the size check above makes that range
    // valid.
    EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");

    Restart();
    engine::LogCapture log;
    engine::SpritePtr loaded = manager->GetImage(url);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(log.Contains("ImageCacheManager -> Image is in Device Cache"));
    // A different pointer with equal pixels proves that the sprite was decoded from the file and
    // not kept from before the restart.
    EXPECT_NE(loaded, original);
    EXPECT_EQ(loaded->rect, (engine::RectInt{0, 0, 5, 4}));
    EXPECT_EQ(loaded->pivot, (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(loaded->texture->filterMode, engine::FilterMode::Point);
    EXPECT_EQ(loaded->texture->Pixels().pixels, original->texture->Pixels().pixels);
    // The device read has put the sprite in memory, so the second request returns the same pointer
    // and the memory message appears exactly once.
    EXPECT_EQ(manager->memoryCache.count(url), 1u);
    EXPECT_EQ(manager->GetImage(url), loaded);
    EXPECT_EQ(log.Count("ImageCacheManager -> Image is in Memory Cache"), 1);
}

TEST_F(ImageCacheTest, ALaterEntryForTheSameUrlOverwritesTheFile) {
    manager->CacheImage("u", MakeSprite(1));
    manager->CacheImage("u", MakeSprite(2, 7, 7));
    // Both entries are queued, as the second does not replace the first. Being written last, the
    // 7x7 image is the one that remains.
    EXPECT_EQ(manager->deviceCache.size(), 2u);
    Flush();
    Restart();
    auto loaded = manager->GetImage("u");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->rect.width, 7);
}

TEST_F(ImageCacheTest, TheFlagsKeepImagesOutOfTheDeviceOrOutOfMemory) {
    Restart(true, false);
    manager->CacheImage("a", MakeSprite(1));
    EXPECT_TRUE(manager->deviceCache.empty());
    // With nothing queued there is no write to wait for, so half a virtual second of frames stands
    // for the time in which a file could have appeared.
    runtime->Run(0.5);
    EXPECT_TRUE(Files().empty());

    Restart(false, true);
    manager->CacheImage("a", MakeSprite(1));
    EXPECT_TRUE(manager->memoryCache.empty());
    Flush();
    engine::LogCapture log;
    auto first = manager->GetImage("a");
    auto second = manager->GetImage("a");
    ASSERT_NE(first, nullptr);
    // Without the memory cache, each request decodes the file again and returns a new sprite.
    EXPECT_NE(first, second);
    EXPECT_EQ(log.Count("ImageCacheManager -> Image is in Device Cache"), 2);
    EXPECT_TRUE(manager->memoryCache.empty());
}

// URLs that differ only in ':', '/', '?', '.', '%' or '-' share a file; the prefix is removed
// wherever it stands; escapes are undone before the mapping.
TEST_F(ImageCacheTest, UrlsMapToFileNamesAndCollideWhereTheMappingMeetsThem) {
    // The first URL of a case is written, and then every URL in the list, the first included, has
    // to find that one file.
    struct Case {
        std::string prefix;
        std::vector<std::string> urls;
        std::string file;
    };
    // Escapes are undone once: "a%252" becomes "a%2", and its '%' then maps to '_', giving "a_2".
    // An incomplete or non-hex escape such as "a%2" or "a%zz" stays as text and only its '%' is
    // mapped. In the prefix case, "img/img/x.png" loses both copies of "img/" and meets "x.png".
    const Case cases[] = {
        {"", {"a:b", "a/b", "a?b", "a.b", "a%b", "a-b", "a%2Fb", "a%3fb"}, "a_b"},
        {"", {"img/a-b.png?v=1%2F2"}, "img_a_b_png_v=1_2"},
        {"img/", {"img/x.png", "x.png", "img/img/x.png"}, "x_png"},
        {"", {"a%2", "a-2", "a%252"}, "a_2"},
        {"", {"a%zz"}, "a_zz"},
    };
    for (const Case& c : cases) {
        fs::remove_all(data);
        fs::create_directories(data);
        Restart();
        manager->urlPrefix = c.prefix;
        manager->CacheImage(c.urls.front(), MakeSprite(3));
        Flush();
        EXPECT_EQ(Files(), std::set<std::string>{c.file}) << c.urls.front();
        // Memory caching is off for the lookups, so each one has to be answered by the file.
        Restart(false, true);
        manager->urlPrefix = c.prefix;
        for (const std::string& url : c.urls) EXPECT_NE(manager->GetImage(url), nullptr) << url;
    }
}

TEST_F(ImageCacheTest, NoUrlSteersACacheFileOutOfTheDataFolder) {
    // The escaped "%2e%2e%2f" becomes "../" before the mapping, so dots and slashes turn into
    // underscores in either spelling. The zero byte from "%00" also becomes an underscore.
    const char* urls[] = {"../../escape.png", "%2e%2e%2f%2e%2e%2fescape", "/tmp/absolute.png", "..", "%2F", "a%00b"};
    for (const char* url : urls) manager->CacheImage(url, MakeSprite(4));
    Flush();
    EXPECT_EQ(Files(), (std::set<std::string>{"______escape_png", "______escape", "_tmp_absolute_png", "__", "_",
                                              "a_b"}));
    // A name that climbed one level would show up here as a third entry beside the two folders.
    std::set<std::string> besideData;
    for (const auto& entry : fs::directory_iterator(root)) besideData.insert(entry.path().filename().string());
    EXPECT_EQ(besideData, (std::set<std::string>{"cache", "data"}));
}

TEST_F(ImageCacheTest, AUrlThatGivesNoFileNameIsNeitherWrittenNorRead) {
    engine::LogCapture log;
    manager->urlPrefix = "https://cdn.example/";
    // The prefix is the whole URL, so nothing is left for a file name and no entry is queued.
    manager->CacheImage("https://cdn.example/", MakeSprite(5));
    runtime->Run(0.2);
    EXPECT_TRUE(manager->deviceCache.empty());
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(log.Contains("ImageCacheManager -> Nothing to write for https://cdn.example/"));
    // The sprite did go into memory, so that layer is switched off and cleared; otherwise it would
    // answer and the missing file would not matter.
    manager->cacheInMemory = false;
    manager->memoryCache.clear();
    EXPECT_EQ(manager->GetImage("https://cdn.example/"), nullptr);
    EXPECT_FALSE(log.Contains("Error"));
}

// A file the game did not write whole (a crash of another build, a full disk, a hand edit)
// counts as not cached: GetImage says so, and the next CacheImage writes it anew.
TEST_F(ImageCacheTest, ADamagedCacheFileCountsAsNotCached) {
    auto png = engine::ImageCodec::EncodePng(MakeSprite(6)->texture->Pixels());
    const std::string valid = engine::Base64::Encode(png);
    const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    const std::vector<std::uint8_t> header(png.begin(), png.begin() + 16);
    // In order: an empty file, characters outside Base64, a cut that leaves a length not divisible
    // by four, a line break in the middle, valid Base64 of something that is no image, a PNG
    // ending before its dimensions, a PNG cut in half, and raw PNG bytes without Base64.
    const std::string cases[] = {
        "",
        "not Base64 at all!",
        valid.substr(0, valid.size() - 3),
        valid.substr(0, 40) + "\n" + valid.substr(40),
        engine::Base64::Encode(std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}),
        engine::Base64::Encode(header),
        engine::Base64::Encode(truncated),
        std::string(png.begin(), png.end()),
    };
    Restart(false, true);
    for (const std::string& content : cases) {
        { std::ofstream(data / "damaged", std::ios::binary) << content; }
        // A new capture for each case keeps the messages of the previous one from satisfying the
        // checks.
        engine::LogCapture log;
        EXPECT_EQ(manager->GetImage("damaged"), nullptr) << content.substr(0, 20);
        EXPECT_TRUE(log.Contains("ImageCacheManager -> The cache file is damaged and counts as not cached: " +
                                 (data / "damaged").string()));
        EXPECT_TRUE(log.Contains("ImageCacheManager -> Image is not Cached"));
    }
    manager->CacheImage("damaged", MakeSprite(7));
    Flush();
    // The new file must match byte for byte, which also shows that nothing of the damaged content
    // is left behind.
    EXPECT_EQ(ReadText(data / "damaged"), engine::Base64::Encode(engine::ImageCodec::EncodePng(MakeSprite(7)->texture->Pixels())));
}

// The one line of the file may end with a line break, as text files do.
TEST_F(ImageCacheTest, ACacheFileEndingWithALineBreakIsRead) {
    const std::string valid = engine::Base64::Encode(engine::ImageCodec::EncodePng(MakeSprite(9)->texture->Pixels()));
    // Memory caching is off so that the second ending is read from its file and not answered by
    // the sprite of the first.
    Restart(false, true);
    for (const char* ending : {"\n", "\r\n"}) {
        { std::ofstream(data / "lined", std::ios::binary) << valid << ending; }
        engine::SpritePtr sprite = manager->GetImage("lined");
        ASSERT_NE(sprite, nullptr) << "ending " << (ending[0] == '\r' ? "CRLF" : "LF");
        EXPECT_EQ(sprite->texture->Pixels().At(2, 1), MakeSprite(9)->texture->Pixels().At(2, 1));
    }
}

// A PNG of width x height transparent pixels, written row by row so that no frame-sized
// buffer is needed to make it.
std::vector<std::uint8_t> BlankPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Appends one PNG chunk: body length, four letter type, body, and a CRC that covers type and
    // body but not the length.
    auto chunk = [&png](const char* type, const std::vector<std::uint8_t>& body) {
        auto put32 = [&png](std::uint32_t v) {
            // PNG numbers are big-endian, highest byte first: 4097 is written as 00 00 10 01.
            for (int i = 0; i < 4; ++i) png.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
        };
        put32(static_cast<std::uint32_t>(body.size()));
        // An index is kept instead of a pointer, because the inserts below can move the vector's
        // storage.
        std::size_t typeAt = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), body.begin(), body.end());
        put32(static_cast<std::uint32_t>(::crc32(0, png.data() + typeAt, static_cast<uInt>(body.size() + 4))));
    };
    std::vector<std::uint8_t> header(13, 0);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    header[8] = 8, header[9] = 6;  // 8-bit RGBA
    chunk("IHDR", header);
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    // Each PNG row starts with a filter byte, 0 for none, followed by four bytes per pixel: 257
    // bytes for a width of 64. The same zero row serves the whole image.
    std::vector<std::uint8_t> row(1 + std::size_t{width} * 4, 0), data, out(1 << 16);
    // The loop runs one pass more than there are rows. That last pass has no input and tells
    // deflate to finish the stream.
    for (std::uint32_t y = 0; y <= height; ++y) {
        z.next_in = y < height ? row.data() : nullptr;
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        // A full output buffer means deflate may hold more, so it is called again until it leaves
        // room. Leaving early on the last pass would cut off the end of the stream.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            data.insert(data.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", data);
    chunk("IEND", {});
    return png;
}

// An image past the pixel limit is refused from its header, before a gigabyte of it is made.
TEST_F(ImageCacheTest, AnImageTooLargeIsRefusedBeforeDecoding) {
    EXPECT_TRUE(engine::ImageCodec::Decode(BlankPng(64, 32))) << "the maker makes images";
    // That makes 16,781,312 pixels, one column more than a 4096x4096 square. The file itself stays
    // small, since blank rows compress well.
    const std::vector<std::uint8_t> large = BlankPng(4097, 4096);  // each side allowed, the whole not
    EXPECT_FALSE(engine::ImageCodec::Decode(large));
    Restart(false, true);
    { std::ofstream(data / "large", std::ios::binary) << engine::Base64::Encode(large); }
    engine::LogCapture log;
    EXPECT_EQ(manager->GetImage("large"), nullptr);
    EXPECT_TRUE(log.Contains("ImageCacheManager -> The cache file is damaged and counts as not cached"));
}

TEST_F(ImageCacheTest, AFailedWriteIsLoggedAndTheQueueGoesOn) {
    engine::LogCapture log;
    // The data folder is replaced by a plain file, so opening a path below it fails with "Not a
    // directory".
    fs::remove_all(data);
    { std::ofstream(data) << "a file where the folder should be"; }
    manager->CacheImage("first", MakeSprite(8));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!log.Contains("Error Writing Data") && std::chrono::steady_clock::now() < deadline) {
        runtime->Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(log.Contains("Error Writing Data @ " + (data / "first").string() +
                             " -> std::system_error | open: Not a directory"));
    // The plain file has to go first, as a folder cannot be created under a name that a file
    // holds.
    fs::remove(data);
    fs::create_directories(data);
    // The second image goes through the same manager, so its file shows that the failed entry did
    // not stop the queue.
    manager->CacheImage("second", MakeSprite(9));
    Flush();
    EXPECT_EQ(Files(), std::set<std::string>{"second"});
}

// A write that fails half way (here: the file size limit, as a full disk would) leaves the
// image written before it as it was.
TEST_F(ImageCacheTest, AWriteThatFailsHalfWayKeepsThePreviousFile) {
    manager->CacheImage("kept", MakeSprite(10));
    Flush();
    const std::string before = ReadText(data / "kept");

    engine::LogCapture log;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Ignoring it
    // before the limit is lowered turns the event into a failed write call.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again. The limit lies 16 bytes
    // above the old file's size, so the larger 64x64 image starts writing and then fails on the
    // way.
    small.rlim_cur = before.size() + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    manager->CacheImage("kept", MakeSprite(11, 64, 64));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!log.Contains("Error Writing Data") && std::chrono::steady_clock::now() < deadline) {
        runtime->Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal handler apply to the whole process, so both are put back before the
    // checks, where a failure could end the test early.
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(log.Contains("Error Writing Data @ " + (data / "kept").string() + " -> std::system_error | write: "));
    EXPECT_EQ(ReadText(data / "kept"), before);
    // A single name in the folder also shows that the failed write left no temporary file.
    EXPECT_EQ(Files(), std::set<std::string>{"kept"});
}

TEST_F(ImageCacheTest, ALaterManagerGivesWayToTheLiveInstance) {
    // The reference tests false once its component is destroyed, which a raw pointer could not
    // report. The frame below gives the second manager the chance to find the live instance and
    // remove itself.
    engine::Ref<ImageCacheManager> second = engine::GameObject::Create("Second")->AddComponent<ImageCacheManager>();
    runtime->Step(1.0 / 60);
    EXPECT_EQ(ImageCacheManager::Instance(), manager);
    EXPECT_FALSE(second);
}

}  // namespace
