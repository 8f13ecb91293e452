/*
 * Runs the mpv-backed player alone, without a game runtime, on good, broken, local and network
 * sources. Opening only starts the work: events reach the listener while the test polls, and the
 * fixture stores them in order for counting. Frames are taken separately into a bitmap and sampled
 * at a few points. Most waits end on an event, and a short extra pump then gives duplicates or
 * late events the chance to appear. Tests that open several sources clear the stored events in
 * between.
 */
#include "engine/media/MpvPlayer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "tests/media/TestMedia.h"

using namespace engine;

namespace {

struct Seen {
    MediaEvent event;
    MediaError error;
};

// Listens on a loopback port and never answers: an address that does not respond.
class SilentServer {
public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves port 0, which asks the system for a free port; getsockname
        // then reads back which one it chose.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Connections are never accepted, but the system completes them for a listening socket, so
        // a client connects and then waits for a reply that does not come.
        listen(fd_, 4);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { Close(); }
    // Resetting the descriptor makes a second call harmless, as the destructor calls this again
    // after an early close. The port number is kept, so the address can still be built.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/clip.mp4"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

MediaOptions TestOptions() {
    MediaOptions options;
    options.audioOutput = "null";
    // One second keeps the silent server's case well inside the 15-second limit of the waits.
    options.networkTimeoutSeconds = 1;
    return options;
}

class MpvPlayerTest : public ::testing::Test {
protected:
    MpvPlayerTest() : player_(TestOptions()) {
        player_.SetListener([this](MediaEvent e, MediaError error) {
            // Events have to arrive on the thread that built the fixture, whatever threads the
            // player uses inside, so the listener can fill the list without a lock.
            EXPECT_EQ(std::this_thread::get_id(), mainThread_);
            seen_.push_back({e, error});
        });
    }

    // Polls as a frame loop would until `done` holds (false after the safety limit).
    bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 15) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            player_.Poll();
        }
        return true;
    }
    // Waits on the clock alone; the limit is a second longer than the time asked for, so that it
    // does not normally cut the wait short.
    bool PumpFor(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        return !PumpUntil([&] { return std::chrono::steady_clock::now() > until; }, seconds + 1);
    }
    int Count(MediaEvent e) const {
        int n = 0;
        for (const auto& s : seen_) n += s.event == e;
        return n;
    }
    bool Has(MediaEvent e) const { return Count(e) > 0; }
    // Wraps the check as a condition for PumpUntil. The event is captured by value, so the
    // returned function does not depend on the parameter.
    auto HasF(MediaEvent e) {
        return [this, e] { return Has(e); };
    }

    LogCapture log_;
    // Declared before the player, so the id is already set when the listener is installed.
    std::thread::id mainThread_ = std::this_thread::get_id();
    MpvPlayer player_;
    std::vector<Seen> seen_;
};

// Colours may drift by 40 per channel through video compression, but alpha must be exactly 255,
// since a video frame is opaque.
void ExpectNear(Color32 actual, Color32 expected, const char* where) {
    constexpr int kTolerance = 40;
    EXPECT_NEAR(actual.r, expected.r, kTolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, kTolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, kTolerance) << where;
    EXPECT_EQ(actual.a, 255) << where;
}

TEST_F(MpvPlayerTest, GoodClipIsReadyStartsOnceAndShowsItsPicture) {
    player_.Open(TestClip("pattern.mp4"), true);
    ASSERT_TRUE(PumpUntil([&] { return Has(MediaEvent::Started) && Has(MediaEvent::FirstFrame); }));
    // Time for a second Ready, Started or FirstFrame to arrive, which the counts of exactly one
    // would then catch.
    PumpFor(0.2);
    EXPECT_EQ(Count(MediaEvent::Ready), 1);
    EXPECT_EQ(Count(MediaEvent::Started), 1);
    EXPECT_EQ(Count(MediaEvent::FirstFrame), 1);
    EXPECT_EQ(Count(MediaEvent::Error), 0);
    EXPECT_TRUE(player_.IsPlaying());

    Bitmap frame;
    ASSERT_TRUE(player_.TakeFrame(frame));
    // No frame size was set, so the frame comes in the clip's own size.
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 720);
    ExpectNear(frame.At(200, 200), {255, 0, 0, 255}, "top left");
    ExpectNear(frame.At(1000, 200), {0, 0, 255, 255}, "top right");
    ExpectNear(frame.At(640, 650), {0, 255, 0, 255}, "bottom band");
    // The clip is still playing, so a second take may or may not find a newer frame; what must not
    // happen is a successful take that yields an empty one.
    EXPECT_FALSE(player_.TakeFrame(frame) && frame.Empty());
}

TEST_F(MpvPlayerTest, EveryBrokenSourceGivesExactlyOneErrorAndTheNextOpenWorks) {
    SilentServer refused;
    std::string refusedUrl = refused.Url();
    // Closing the socket frees the port but keeps its address, so connecting there is refused at
    // once, unlike the silent server, which lets the client time out.
    refused.Close();
    SilentServer silent;
    struct Case {
        std::string location;
        MediaError error;
    } cases[] = {
        {TestClip("missing.mp4"), MediaError::LoadFailed},
        {TestClip("empty.mp4"), MediaError::UnknownFormat},
        {TestClip("truncated.mp4"), MediaError::UnknownFormat},
        {TestClip("text.mp4"), MediaError::UnknownFormat},
        {"", MediaError::LoadFailed},
        {"ftp://127.0.0.1/clip.mp4", MediaError::Unsupported},
        {"av://lavfi:testsrc", MediaError::Unsupported},
        {refusedUrl, MediaError::LoadFailed},
        {silent.Url(), MediaError::LoadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        seen_.clear();
        player_.Open(c.location, true);
        ASSERT_TRUE(PumpUntil(HasF(MediaEvent::Error)));
        PumpFor(0.1);
        // The whole list is counted, not just the errors, so a Ready or Started before the failure
        // would also fail the case.
        ASSERT_EQ(seen_.size(), 1u);
        EXPECT_EQ(seen_[0].error, c.error);
        EXPECT_FALSE(player_.IsPlaying());

        // The same player must recover: a good clip follows each broken source and has to start
        // without a leftover error.
        seen_.clear();
        player_.Open(TestClip("short.mp4"), true);
        ASSERT_TRUE(PumpUntil(HasF(MediaEvent::Started)));
        EXPECT_EQ(Count(MediaEvent::Error), 0);
    }
}

TEST_F(MpvPlayerTest, FinishesOnceAtTheEndUnlessLooping) {
    player_.Open(TestClip("short.mp4"), true);
    ASSERT_TRUE(PumpUntil(HasF(MediaEvent::Finished)));
    PumpFor(0.1);
    EXPECT_EQ(Count(MediaEvent::Finished), 1);
    EXPECT_EQ(Count(MediaEvent::Started), 1);
    EXPECT_FALSE(player_.IsPlaying());

    seen_.clear();
    player_.SetLoop(true);
    player_.Open(TestClip("short.mp4"), true);
    ASSERT_TRUE(PumpUntil(HasF(MediaEvent::Started)));
    // Counting from here leaves out the frames drawn before the start, so the later comparison
    // measures only what looping adds.
    auto framesAtStart = player_.FramesDrawn();
    PumpFor(1.0);  // more than twice the clip's length
    EXPECT_EQ(Count(MediaEvent::Finished), 0);
    EXPECT_EQ(Count(MediaEvent::Started), 1);
    EXPECT_TRUE(player_.IsPlaying());
    EXPECT_GT(player_.FramesDrawn(), framesAtStart + 12);  // frames kept coming
}

TEST_F(MpvPlayerTest, StopAndReplaceDropTheOldMediasEvents) {
    player_.Open(TestClip("short.mp4"), true);
    ASSERT_TRUE(PumpUntil(HasF(MediaEvent::Started)));
    player_.Stop();
    // The clip is shorter than half a second, so 0.6 seconds would be enough for it to reach its
    // end had it gone on playing.
    PumpFor(0.6);
    EXPECT_EQ(Count(MediaEvent::Finished), 0);
    EXPECT_FALSE(player_.IsPlaying());

    // A failing open replaced before its error arrives reports nothing.
    seen_.clear();
    player_.Open(TestClip("text.mp4"), true);
    // No poll runs between the two opens, so the first one's error cannot be delivered before it
    // is replaced. One Ready in total shows that only the second clip was reported.
    player_.Open(TestClip("pattern.mp4"), true);
    ASSERT_TRUE(PumpUntil(HasF(MediaEvent::Started)));
    PumpFor(0.1);
    EXPECT_EQ(Count(MediaEvent::Error), 0);
    EXPECT_EQ(Count(MediaEvent::Ready), 1);
}

TEST_F(MpvPlayerTest, WithoutAutoPlayItWaitsForPlay) {
    player_.Open(TestClip("pattern.mp4"), false);
    // Loading and the first picture do not depend on playback, so both events arrive while the
    // clip is still held.
    ASSERT_TRUE(PumpUntil([&] { return Has(MediaEvent::Ready) && Has(MediaEvent::FirstFrame); }));
    PumpFor(0.2);
    EXPECT_EQ(Count(MediaEvent::Started), 0);
    EXPECT_FALSE(player_.IsPlaying());
    player_.Play();
    ASSERT_TRUE(PumpUntil(HasF(MediaEvent::Started)));
    EXPECT_TRUE(player_.IsPlaying());
}

TEST_F(MpvPlayerTest, ScaleModePlacesAPictureOfAnotherAspect) {
    struct Case {
        ScaleMode mode;
        Color32 edge;
    } cases[] = {{ScaleMode::Fit, {0, 0, 0, 255}}, {ScaleMode::Fill, {255, 255, 255, 255}}, {ScaleMode::Stretch, {255, 255, 255, 255}}};
    // A square picture fitted into 640 by 360 is 360 wide, leaving bars of (640 - 360) / 2 = 140
    // pixels on each side. The point at x = 40 is therefore black for Fit, and white for Fill and
    // Stretch, which cover the full width.
    player_.SetFrameSize(640, 360);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        seen_.clear();
        player_.SetScaleMode(c.mode);
        player_.Open(TestClip("square.mp4"), true);
        ASSERT_TRUE(PumpUntil(HasF(MediaEvent::FirstFrame)));
        Bitmap frame;
        // The frame is polled for as well, so the test does not rely on it being ready to take at
        // the moment its event arrives.
        ASSERT_TRUE(PumpUntil([&] { return player_.TakeFrame(frame); }));
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 360);
        ExpectNear(frame.At(320, 180), {255, 255, 255, 255}, "centre");
        ExpectNear(frame.At(40, 180), c.edge, "left edge");
    }
}

// The core is made off the main thread: what is set while it is being made holds once it is.
TEST_F(MpvPlayerTest, SettingsMadeRightAfterConstructionHold) {
    // No poll or wait comes before these calls. White at the left edge proves the Fill mode was
    // kept, because Fit would leave a black bar there.
    player_.SetScaleMode(ScaleMode::Fill);
    player_.SetLoop(true);
    player_.SetFrameSize(640, 360);
    player_.Open(TestClip("square.mp4"), true);
    ASSERT_TRUE(PumpUntil(HasF(MediaEvent::FirstFrame)));
    Bitmap frame;
    ASSERT_TRUE(PumpUntil([&] { return player_.TakeFrame(frame); }));
    ExpectNear(frame.At(40, 180), {255, 255, 255, 255}, "left edge");
}

}  // namespace
