/*
 * Checks the JSON form and the equality of clip records. Two types share the name Prank: the
 * namespace-level one carries a link and two counters and is turned into JSON, while the one
 * nested in GameController is compared by category and key.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/Prank.h"
#include "Assets/_Content/__Scripts/PranksDB.h"
#include "engine/json/JsonUtility.h"

using namespace com::Brackenlow::Snortlock;

TEST(PrankRecords, PrankToJsonIsCompactInFieldOrder) {
    EXPECT_EQ(Prank("https://clips.test/1.mp4").ToJson(),
              R"({"link":"https://clips.test/1.mp4","laughers":0,"notLaughers":0})");
    // The quote in the link has to come out escaped, and a negative counter is written as it is.
    Prank counted("a\"b");
    counted.laughers = 12;
    counted.notLaughers = -1;
    EXPECT_EQ(counted.ToJson(), R"({"link":"a\"b","laughers":12,"notLaughers":-1})");
}

TEST(PrankRecords, PranksDBIsStoredAsRecordJson) {
    PranksDB db;
    EXPECT_EQ(engine::JsonUtility::ToJson(db), R"({"pranks":[]})");
    db.pranks = {Prank("x"), Prank("y")};
    db.pranks[1].laughers = 3;
    const std::string text = engine::JsonUtility::ToJson(db);
    auto back = engine::JsonUtility::FromJson<PranksDB>(text);
    // Stops the test with the parser's message before an empty value is dereferenced below.
    ASSERT_TRUE(back.value) << back.error;
    ASSERT_EQ(back.value->pranks.size(), 2u);
    EXPECT_EQ(back.value->pranks[1].link, "y");
    EXPECT_EQ(back.value->pranks[1].laughers, 3);
}

TEST(PrankRecords, ControllerPranksAreEqualByCategoryAndKey) {
    using ClipRecord = GameController::Prank;
    const std::vector<ClipRecord> queue{{"12", "prank_000000000001", "https://a", "/cache/12/prank_000000000001.mp4"},
                                        {"13", "prank_000000000001", "", ""}};
    // Link and path are blank here but filled in the first queue entry, and the two still match.
    // The second entry has the same key under category "13", so the match must be at position 0.
    const ClipRecord fresh{"12", "prank_000000000001", "", ""};
    EXPECT_NE(std::find(queue.begin(), queue.end(), fresh), queue.end()) << "a fresh record is found in the list";
    EXPECT_EQ(std::find(queue.begin(), queue.end(), fresh) - queue.begin(), 0);
    EXPECT_FALSE((ClipRecord{"12", "prank_000000000002", "", ""} == fresh));
    EXPECT_FALSE((ClipRecord{"12", "PRANK_000000000001", "", ""} == fresh)) << "ordinal, case-sensitive";
}
