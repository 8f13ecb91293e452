#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include "backend/DbPath.h"

namespace snortlock::backend {
namespace {

TEST(Utf8Test, AcceptsWellFormedTextOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"clip02", true},
        {"caf\xC3\xA9", true},                 // U+00E9
        {"\xE2\x82\xAC", true},                // U+20AC
        {"\xEF\xBF\xBF", true},                // U+FFFF
        {"\xF0\x9F\x98\x82", true},            // U+1F602
        {"\xF4\x8F\xBF\xBF", true},            // U+10FFFF, the last code point
        {"\xC3", false},                       // cut short
        {"a\xC3z", false},                     // a lead byte without its continuation
        {"\x80", false},                       // a lone continuation byte
        {"\xC0\xAF", false},                   // an overlong '/'
        {"\xE0\x80\xAF", false},               // an overlong '/' in three bytes
        {"\xED\xA0\x80", false},               // a surrogate
        {"\xF4\x90\x80\x80", false},           // above U+10FFFF
        {"\xF5\x80\x80\x80", false},           // no such lead byte
        {"\xF0\x9F\x98", false},               // four bytes cut to three
        {"\xFF", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(engine::Utf8::IsValid(text), valid);
        if (!text.empty()) {
            EXPECT_EQ(DbPath::IsValidKey(text), valid);
        }
    }
}

}  // namespace
}  // namespace snortlock::backend
