/*
 * Checks the test that tells a complete MP4 file from a damaged one by walking its top-level
 * boxes. Small helpers build files byte by byte, with payloads of filler, since only box lengths
 * and types matter in these cases. An empty answer means the file is whole, and otherwise the text
 * gives the reason. The second test repeats this on real clips on disk.
 */
#include "engine/core/Mp4Check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/media/TestMedia.h"

namespace {

using engine::Mp4Check;
using Bytes = std::vector<std::uint8_t>;

// Writes the highest byte first, as MP4 does: 24 in four bytes becomes 0, 0, 0, 24.
void PutBigEndian(Bytes& out, std::uint64_t value, int count) {
    for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
// A box: 32-bit length, type, payload; `length` overrides the true length.
Bytes Box(const std::string& type, std::size_t payload, std::int64_t length = -1) {
    Bytes box;
    // The length counts the 8 header bytes too, so a payload of 16 is written as 24. Any override
    // from 0 up replaces it, while the payload keeps its real size.
    PutBigEndian(box, length < 0 ? 8 + payload : static_cast<std::uint64_t>(length), 4);
    for (char c : type) box.push_back(static_cast<std::uint8_t>(c));
    box.resize(box.size() + payload, 0x5a);
    return box;
}
// A box whose length is written as 64 bits after the type.
Bytes LargeBox(const std::string& type, std::size_t payload) {
    Bytes box;
    // A 32-bit length of 1 says that the real length follows the type in 8 bytes, which makes the
    // header 16 bytes long.
    PutBigEndian(box, 1, 4);
    for (char c : type) box.push_back(static_cast<std::uint8_t>(c));
    PutBigEndian(box, 16 + payload, 8);
    box.resize(box.size() + payload, 0x5a);
    return box;
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(Mp4Check, AFileIsWholeWhenItsTopLevelBoxesCoverItExactlyWithFtypAndMoov) {
    const Bytes whole = Join({Box("ftyp", 16), Box("moov", 40), Box("mdat", 100)});
    Bytes cut = whole;
    // The boxes take 24, 48 and 108 bytes, 180 in all. Cutting 30 leaves 150, which ends inside
    // mdat, as that starts at 72.
    cut.resize(whole.size() - 30);
    Bytes trailing = whole;
    trailing.push_back(0);
    struct Case {
        const char* what;
        Bytes bytes;
        bool whole;
    };
    const Case cases[] = {
        {"ftyp, moov, mdat", whole, true},
        {"moov after the media", Join({Box("ftyp", 16), Box("mdat", 100), Box("moov", 40)}), true},
        {"a last box of length 0 runs to the end", Join({Box("ftyp", 16), Box("moov", 40), Box("mdat", 100, 0)}), true},
        {"a 64-bit box length", Join({Box("ftyp", 16), Box("moov", 40), LargeBox("mdat", 100)}), true},
        {"cut inside the last box", cut, false},
        {"cut inside a box header", Bytes(whole.begin(), whole.begin() + 60), false},
        {"a byte past the last box", trailing, false},
        {"no moov", Join({Box("ftyp", 16), Box("mdat", 100)}), false},
        {"no ftyp", Join({Box("moov", 40), Box("mdat", 100)}), false},
        {"a box shorter than its header", Join({Box("ftyp", 16), Box("moov", 40, 4)}), false},
        {"empty", {}, false},
        {"text", Bytes{'c', 'l', 'i', 'p', ' ', 'a'}, false},
    };
    for (const Case& c : cases) {
        // The reason goes into the failure message, so a wrongly rejected case shows why.
        std::string why = Mp4Check::Bytes(c.bytes);
        EXPECT_EQ(why.empty(), c.whole) << c.what << ": " << why;
    }
}

TEST(Mp4Check, RealClipsPassAndDamagedOnesSayWhy) {
    EXPECT_EQ(Mp4Check::File(TestClip("pattern.mp4")), "");
    EXPECT_EQ(Mp4Check::File(TestClip("short.mp4")), "");
    EXPECT_NE(Mp4Check::File(TestClip("truncated.mp4")).find("runs past the end"), std::string::npos)
        << Mp4Check::File(TestClip("truncated.mp4"));
    EXPECT_EQ(Mp4Check::File(TestClip("empty.mp4")), "the file is empty");
    EXPECT_NE(Mp4Check::File(TestClip("text.mp4")), "");
    EXPECT_NE(Mp4Check::File(TestClip("missing.mp4")), "");
}

}  // namespace
