#include "engine/core/Log.h"

#include <gtest/gtest.h>

TEST(Log, DisabledLogDropsMessages) {
    engine::LogCapture capture;
    engine::Log::Info("one");
    engine::Log::SetEnabled(false);
    engine::Log::Error("two");
    engine::Log::SetEnabled(true);
    engine::Log::Warning("three");
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
}
