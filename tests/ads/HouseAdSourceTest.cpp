/*
 * Checks how HouseAdSource::ReadAnswer turns the body of a server answer into either an AdOffer or
 * an AdError, with no server or network involved. The cases start from one well-formed fill,
 * kFill, and the helpers remove or replace a single member, so a refusal can be traced to that
 * member. The remaining tests cover the fields copied into an offer and the limits put on its
 * close delay.
 */
#include "engine/ads/HouseAdSource.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using engine::ads::AdError;
using engine::ads::AdOffer;
using engine::ads::HouseAdSource;

namespace {

// Has to stay a valid fill, as the offer test proves it is. If it became invalid, the cases
// derived from it would give an error for the wrong reason.
const std::string kFill = R"({"fill": true, "creative": {"type": "image", "url": "http://h/files/ads/a.png",
    "width": 360, "height": 640}, "closeDelay": 3, "valueMicros": 12000, "currency": "USD", "adId": "x1"})";

// Erases a top-level member only; a nested one such as the creative's width cannot be reached by
// this name.
std::string Without(const std::string& field) {
    auto json = nlohmann::json::parse(kFill);
    json.erase(field);
    return json.dump();
}

// The fill with one member (a JSON pointer such as "/creative/width") of another type.
std::string With(const std::string& pointer, nlohmann::json value) {
    // The pointer walks into nested objects, so "/creative/width" replaces the 360 inside creative
    // and leaves the other members as they were.
    auto json = nlohmann::json::parse(kFill);
    json[nlohmann::json::json_pointer(pointer)] = std::move(value);
    return json.dump();
}

// Only a clear "fill": false counts as NoFill; the other bodies are Internal errors. Types are not
// converted: "yes" is no boolean, and the string "12000" is no number even though its digits are
// the valid value.
TEST(HouseAdSource, AnAnswerOfTheWrongShapeIsALoadErrorNeverAnAd) {
    struct Case {
        std::string body;
        int code;
    } cases[] = {{"null", AdError::Internal},
                 {"[]", AdError::Internal},
                 {"not json", AdError::Internal},
                 {R"({"fill": "yes"})", AdError::Internal},
                 {R"({"fill": false})", AdError::NoFill},
                 {R"({"fill": true})", AdError::Internal},
                 {Without("adId"), AdError::Internal},
                 {Without("valueMicros"), AdError::Internal},
                 {Without("closeDelay"), AdError::Internal},
                 {With("/creative/width", "wide"), AdError::Internal},
                 {With("/creative/height", nlohmann::json::array()), AdError::Internal},
                 {With("/creative/type", 5), AdError::Internal},
                 {With("/creative/url", 5), AdError::Internal},
                 {With("/adId", 7), AdError::Internal},
                 {With("/currency", 5), AdError::Internal},
                 {With("/valueMicros", "12000"), AdError::Internal},
                 {With("/closeDelay", "3"), AdError::Internal},
                 {R"({"fill": true, "creative": {"type": "gif", "url": "u"}, "closeDelay": 1, "valueMicros": 1,
                      "currency": "USD", "adId": "x"})", AdError::Internal},
                 {R"({"fill": true, "creative": "image", "closeDelay": 1, "valueMicros": 1, "currency": "USD",
                      "adId": "x"})", AdError::Internal},
                 {R"({"fill": true, "creative": {"type": "video", "url": "file:///home/player/.ssh/id_rsa"},
                      "closeDelay": 1, "valueMicros": 1, "currency": "USD", "adId": "x"})", AdError::Internal},
                 {R"({"fill": true, "creative": {"type": "image", "url": "/etc/passwd"}, "closeDelay": 1,
                      "valueMicros": 1, "currency": "USD", "adId": "x"})", AdError::Internal}};
    for (const auto& c : cases) {
        auto answer = HouseAdSource::ReadAnswer(c.body, "unit");
        // Stops the test at the first body that yields an offer, because std::get on the wrong
        // alternative would throw. The body is printed to tell which case it was.
        ASSERT_TRUE(std::holds_alternative<AdError>(answer)) << c.body;
        EXPECT_EQ(std::get<AdError>(answer).code, c.code) << c.body;
    }
}

TEST(HouseAdSource, AFillBecomesAnOfferWithItsValueAndPrintableResponse) {
    auto answer = HouseAdSource::ReadAnswer(kFill, "ca-app-pub-3940256099942544/1033173712");
    ASSERT_TRUE(std::holds_alternative<AdOffer>(answer));
    const auto& offer = std::get<AdOffer>(answer);
    EXPECT_EQ(offer.creativeType, "image");
    EXPECT_EQ(offer.closeDelay, 3);
    // The value stays in micros: 12000 is 0.012 USD.
    EXPECT_EQ(offer.value.valueMicros, 12000);
    EXPECT_EQ(offer.value.currencyCode, "USD");
    // The text combines the unit passed by the caller with the id and creative type from the body.
    // The banner test against the server waits for a log line with the same "{ network: house"
    // beginning.
    EXPECT_EQ(offer.responseInfo,
              "{ network: house, unit: ca-app-pub-3940256099942544/1033173712, adId: x1, creative: image }");
}

}  // namespace

TEST(HouseAdSource, ACloseDelayIsHeldBetweenNoneAndTheLongestWait) {
    // An out-of-range delay is clamped and the ad is kept: 1e9 becomes kMaxCloseDelay, -4 becomes
    // 0, and 2.5 passes unchanged. The first element spells out std::pair so that the list's
    // element type can be deduced. Exact comparison works because 0 and 2.5 have exact float
    // values.
    for (auto [served, kept] : {std::pair{1e9, AdOffer::kMaxCloseDelay}, {-4.0, 0.0f}, {2.5, 2.5f}}) {
        auto answer = HouseAdSource::ReadAnswer(With("/closeDelay", served), "unit");
        ASSERT_TRUE(std::holds_alternative<AdOffer>(answer)) << served;
        EXPECT_EQ(std::get<AdOffer>(answer).closeDelay, kept) << served;
    }
}
