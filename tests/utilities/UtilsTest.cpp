/*
 * Tests a set of small helpers: short number and time text, time stamps, flag emoji, random enum
 * values, colour flashes and the device identifier. The pure functions are compared with tables or
 * shapes. Flashes are scheduled work, so their fixture steps a virtual clock and samples the
 * image's colour in between. The identifier lives in a file, so its fixture points the application
 * at a folder of its own for each test.
 */
#include "kit/Utilities/Scripts/Utils.h"
#include "tests/utilities/TextShape.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "engine/app/Application.h"
#include "engine/app/DeviceIdentity.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "tests/support/PerTestPath.h"

using Tessarin::Utilities::Utils;
namespace fs = std::filesystem;

namespace {

TEST(KitUtils, MinifyLongKeepsThreeSignificantFiguresWithTheUnit) {
    // Below 10000 the number is written out. The figure before a unit may itself run into
    // thousands, and is then cut, not rounded: 1234567 is 1,234K although 1234.567 is nearer
    // 1,235. Shorter figures do round, as 99.999 gives 100K. Negative numbers are never shortened
    // here.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {9999, "9,999"},
        {10000, "10K"},
        {12345, "12.3K"},
        {99999, "100K"},
        {123456, "123K"},
        {1234567, "1,234K"},
        {12345678, "12.3M"},
        {1234567890, "1,234M"},
        {12345678901, "12.3B"},
        {123456789012, "123B"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036B"},
        {-123456, "-123,456"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(Utils::MinifyLong(value), text) << value;
}

TEST(KitUtils, DurationsShowTheirComponentsAndDropLargerUnits) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // 90061 is 1 day, 1 hour, 1 minute and 1 second; the day is dropped from both forms, and the
    // hour from the shorter one too. Each component carries its own sign, so -75 gives -01 and
    // -15. Values that are not finite, or far too large for a time, read as zero.
    const std::tuple<float, const char*, const char*> cases[] = {
        {0, "00:00", "00:00:00"},
        {59, "00:59", "00:00:59"},
        {75, "01:15", "00:01:15"},
        {3725, "02:05", "01:02:05"},
        {90061, "01:01", "01:01:01"},
        {59.9996f, "01:00", "00:01:00"},  // rounded to the millisecond
        {-75, "-01:-15", "00:-01:-15"},
        {nan, "00:00", "00:00:00"},
        {inf, "00:00", "00:00:00"},
        {3.0e38f, "00:00", "00:00:00"},
    };
    for (const auto& [seconds, mmss, hhmmss] : cases) {
        EXPECT_EQ(Utils::GetMMSSTimeFromSeconds(seconds), mmss) << seconds;
        EXPECT_EQ(Utils::GetHHMMSSTimeFromSeconds(seconds), hhmmss) << seconds;
    }
}

TEST(KitUtils, TimeStampsHaveTheDigitsOfTheUtcTime) {
    const std::string text = Utils::GetTimeStampAsString();
    EXPECT_TRUE(testsupport::HasShape(text, "20##-##-##-##-##-##-###")) << text;
    const std::string number = std::to_string(Utils::GetTimeStampAsLong());
    // Four digits of year, two each for month, day, hour, minute and second, and three of
    // milliseconds make 17.
    EXPECT_EQ(number.size(), 17u);
    // Both read the same clock: the date and hour agree unless an hour turned in between.
    EXPECT_EQ(number.substr(0, 8), text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2));
}

TEST(KitUtils, FlagEmojiAreRegionalIndicatorPairs) {
    // A letter is upper-cased and moved up by 0x1F1A5: D is 0x44, which gives U+1F1E9.
    EXPECT_EQ(Utils::GetFlagEmoji("de"), "\U0001F1E9\U0001F1EA");
    EXPECT_EQ(Utils::GetFlagEmoji("US"), "\U0001F1FA\U0001F1F8");
    EXPECT_EQ(Utils::GetFlagEmoji("gB"), Utils::GetFlagEmoji("GB"));
    EXPECT_EQ(Utils::GetFlagEmoji(""), "");
    // Other characters shift as well, unchecked, each UTF-16 unit on its own.
    EXPECT_EQ(Utils::GetFlagEmoji("1"), "\U0001F1D6");
    // The emoji is the UTF-16 pair D83D DE00, and each half is shifted alone: 0xD83D + 0x1F1A5 =
    // 0x2C9E2.
    EXPECT_EQ(Utils::GetFlagEmoji("\U0001F600"), "\U0002C9E2\U0002CFA5");
}

TEST(KitUtils, RandomEnumValueDrawsEveryValueOfTheEnum) {
    std::set<engine::ImageType> seen;
    // With three equally likely values, the chance that 300 draws miss one is about 3 * (2/3)^300,
    // below 1e-50.
    for (int i = 0; i < 300; ++i) seen.insert(Utils::RandomEnumValue<engine::ImageType>());
    EXPECT_EQ(seen, (std::set<engine::ImageType>{engine::ImageType::Simple, engine::ImageType::Sliced,
                                                  engine::ImageType::Filled}));
}

class FlashHighlightTest : public ::testing::Test {
protected:
    // The runtime must stay declared before the image, whose initializer creates a game object and
    // needs a runtime by then.
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    engine::Image* image = engine::GameObject::Create("Image")->AddComponent<engine::Image>();
    const engine::Color normal = engine::Color::White();
    const engine::Color highlight{1, 0, 0, 1};

    // Takes an absolute time and runs the clock forward to it, so calls within a test must go in
    // rising order.
    engine::Color ColorAt(double time) {
        runtime.Run(time - runtime.clock().Now(), 1.0 / 100);
        return image->color;
    }
};

// Highlight at 0, normal and highlight together at 0.5 (so highlight wins), normal and the
// last highlight together at 1.0; each colour is set half a flash after its highlight starts.
TEST_F(FlashHighlightTest, SchedulesEachFlashAndTheLastHighlight) {
    for (bool restoreNormal : {true, false}) {
        image->color = normal;
        // The result is (flashes + 1) * duration, here (2 + 1) * 0.5, whether or not the normal
        // colour is restored.
        EXPECT_FLOAT_EQ(Utils::FlashHighlight(image, normal, highlight, 2, 0.5f, restoreNormal), 1.5f);
        const double start = runtime.clock().Now();
        // The first highlight shows at 0.25, half a flash after its start, so 0.2 and 0.3 sample
        // either side of it.
        EXPECT_EQ(ColorAt(start + 0.2), normal);
        EXPECT_EQ(ColorAt(start + 0.3), highlight);
        EXPECT_EQ(ColorAt(start + 0.8), highlight);
        EXPECT_EQ(ColorAt(start + 2.0), restoreNormal ? normal : highlight);
        EXPECT_FLOAT_EQ(image->GetAlpha(), 1);
    }
}

TEST_F(FlashHighlightTest, NoFlashesScheduleOnlyTheLastHighlightAtOnce) {
    EXPECT_FLOAT_EQ(Utils::FlashHighlight(image, normal, highlight, 0, 0.5f, false), 0.5f);
    const double start = runtime.clock().Now();
    EXPECT_EQ(ColorAt(start + 0.3), highlight);
}

TEST_F(FlashHighlightTest, AnImageDestroyedBeforeItsFlashesIsLeftAlone) {
    Utils::FlashHighlight(image, normal, highlight, 3, 0.2f, true);
    engine::Destroy(&image->gameObject());
    // Three flashes of 0.2 span (3 + 1) * 0.2 = 0.8 seconds, so this runs past the whole schedule.
    // Getting through without a crash is the test.
    runtime.Run(1.0, 1.0 / 100);
    SUCCEED();
}

class DeviceIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = snortlock::testsupport::PerTestPath("kit-device-id");
        fs::remove_all(folder);
        Use(folder / "a");
    }
    void TearDown() override { fs::remove_all(folder); }
    // Switching the data folder stands for moving to another device.
    void Use(const fs::path& data) { engine::Application::Configure("Test", "1.0", (folder / "cache").string(), data.string()); }
    // Reads the file directly, not through Utils, so it shows what is really on disk. A missing
    // file gives an empty string.
    static std::string Stored() {
        std::ifstream in(engine::DeviceIdentity::FilePath());
        std::string line;
        std::getline(in, line);
        return line;
    }
    fs::path folder;
};

TEST_F(DeviceIdTest, IsDrawnOnceAndKeptInTheDataFolder) {
    const std::string id = Utils::GetDeviceID();
    EXPECT_TRUE(testsupport::HasShape(id, "hhhhhhhhhhhhhhhh")) << id;
    EXPECT_EQ(Utils::GetDeviceID(), id);
    EXPECT_EQ(Stored(), id);  // what the next start reads
    Use(folder / "b");
    // A new folder must bring a new identifier even within one process, so a value remembered from
    // the first folder may not be reused. Two draws of 16 hex digits practically never coincide.
    EXPECT_NE(Utils::GetDeviceID(), id);
}

TEST_F(DeviceIdTest, ADamagedStoredIdentifierIsReplaced) {
    { std::ofstream(engine::DeviceIdentity::FilePath()) << "not an id\n"; }
    engine::LogCapture log;
    const std::string id = Utils::GetDeviceID();
    EXPECT_TRUE(testsupport::HasShape(id, "hhhhhhhhhhhhhhhh")) << id;
    EXPECT_EQ(Stored(), id);
    EXPECT_TRUE(log.Contains("DeviceIdentity -> The stored identifier is damaged; it is written again"));
}

}  // namespace
