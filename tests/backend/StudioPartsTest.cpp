/*
 * Checks four building blocks of the studio by direct calls, without a server or a store: config
 * values, HTML text, posted forms and the slowing of repeated sign-in failures. The tests share no
 * state and can run in any order. Success reads in opposite ways: ConfigRules::Problem returns an
 * empty string when the value is good, while MultipartForm::Parse returns a result that tests
 * false when the form cannot be used.
 */
#include <gtest/gtest.h>

#include "backend/ConfigRules.h"
#include "backend/studio/Html.h"
#include "backend/studio/MultipartForm.h"
#include "backend/studio/StudioSessions.h"

namespace snortlock::backend::testing {
namespace {

TEST(ConfigRules, KnownKeysAreCheckedForTypeAndRange) {
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    } cases[] = {{"loading_period", "30", true},   {"loading_period", "abc", false}, {"loading_period", "0", false},
                 {"loading_period", "601", false}, {"loading_period", " 5", false},  {"loading_period", "+5", false},
                 {"loading_period", "5.5", false}, {"cache_queue_size", "20", true}, {"cache_queue_size", "21", false},
                 {"sequence_ad", "7,2,3,5,3", true}, {"sequence_ad", "7,,3", false},  {"sequence_ad", "7,0", false},
                 {"sequence_rate", "", false},     {"category_videos", "1709378831993", true},
                 {"category_videos", "17a", false}, {"a_studio_key", "any text at all", true}, {"", "x", false}};
    for (const auto& c : cases) {
        std::string problem = ConfigRules::Problem(c.key, c.value);
        EXPECT_EQ(problem.empty(), c.ok) << c.key << "=" << c.value << ": " << problem;
        // An empty key is left out because find would match it at position 0 in any text.
        if (!c.ok && *c.key) EXPECT_NE(problem.find(c.key), std::string::npos) << problem;  // the reason names the key
    }
}

TEST(Html, WhatAPlayerWroteStaysText) {
    EXPECT_EQ(Html::Escape(R"(<script>alert("x")</script> & 'y')"),
              "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39;");
    EXPECT_EQ(Html::Percent(1, 3), "33.3 %");
    // A total of zero gives a dash, as there is nothing to divide by.
    EXPECT_EQ(Html::Percent(1, 0), "–");
}

TEST(MultipartForm, FieldsAndFileBytesAreTakenWhole) {
    // The file's bytes hold a NUL and a line that starts like the boundary, but is not it.
    const std::string file("\0\r\n--X", 6);
    // The line break before a boundary belongs to the boundary, so the file field ends at its X.
    std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\ntok\r\n"
                       "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.mp4\"\r\n"
                       "Content-Type: video/mp4\r\n\r\n" + file + "\r\n--XyZ--\r\n";
    auto form = MultipartForm::Parse("multipart/form-data; boundary=XyZ", body);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Field("csrf"), "tok");
    EXPECT_EQ(form->Field("file"), file);
    EXPECT_EQ(form->Field("missing"), "");
    EXPECT_FALSE(MultipartForm::Parse("application/x-www-form-urlencoded", "a=1"));
    // No closing boundary ever comes, so the form is refused as a whole.
    EXPECT_FALSE(MultipartForm::Parse("multipart/form-data; boundary=XyZ", "--XyZ\r\nno end"));
}

TEST(SignInThrottle, FiveWrongPasswordsThenEachWaitsLonger) {
    SignInThrottle throttle;
    auto now = SignInThrottle::Clock::now();
    for (int i = 0; i < 4; ++i) throttle.Failed("bob", now);
    EXPECT_EQ(throttle.Wait("bob", now), 0);
    throttle.Failed("bob", now);
    EXPECT_GE(throttle.Wait("bob", now), 30);
    EXPECT_EQ(throttle.Wait("alice", now), 0);  // one name's guesses do not lock another out
    // 31 seconds outlast the first wait, but the sixth failure then asks for at least 60. The time
    // is passed in, so nothing here sleeps.
    auto later = now + std::chrono::seconds(31);
    EXPECT_EQ(throttle.Wait("bob", later), 0);
    throttle.Failed("bob", later);
    EXPECT_GE(throttle.Wait("bob", later), 60);
    throttle.Succeeded("bob");
    EXPECT_EQ(throttle.Wait("bob", later), 0);
}

}  // namespace
}  // namespace snortlock::backend::testing
