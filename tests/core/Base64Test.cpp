/*
 * Checks engine::Base64 both ways against fixed pairs, and checks that Decode gives an empty
 * result for malformed text.
 */
#include "engine/core/Base64.h"

#include <gtest/gtest.h>

#include <string>

using engine::Base64;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    // Lengths 0 to 6 cover each padding case: one leftover byte gives "==", two give "=", none
    // gives no padding.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x3f", "//4/"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(Bytes(plain)), encoded);
        auto decoded = Base64::Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, Bytes(plain)) << encoded;
    }
}

TEST(Base64, RefusesTextThatIsNotBase64) {
    // "Zh==" has valid length and padding, but 'h' is 33 (100001), so its low four bits, which
    // belong to no byte, are not zero.
    for (const char* text : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9", "Zh==", "Zm9=Zm9v", "=Zm9", "Zm-v", "Zm_v"})
        EXPECT_FALSE(Base64::Decode(text)) << text;
}

}  // namespace
