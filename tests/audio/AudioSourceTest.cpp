/*
 * Plays sources into a loopback device and measures the samples that come out, so neither sound
 * hardware nor real waiting is needed. The device is opened once for the suite, while each test
 * gets its own runtime and tone. A test changes a source, calls Run to move clock and sound
 * forward by the same amount, then judges the peak, the RMS level and the source's reported state.
 * Sound is produced only inside Run, so changes between two calls take effect at a known point.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "tests/audio/AudioTestSupport.h"

using namespace engine;

namespace {

constexpr int kRate = 48000;

// Holds the left channel of a rendered stretch, which is enough to judge level and silence.
struct Mix {
    std::vector<float> left;
    float Peak() const {
        float p = 0;
        for (float v : left) p = std::max(p, std::fabs(v));
        return p;
    }
    // For a sine the RMS is the peak divided by the square root of two. Unlike the peak, it
    // averages over the stretch, so a short gain change barely moves it.
    float Rms() const {
        double sum = 0;
        for (float v : left) sum += double(v) * v;
        return left.empty() ? 0.0f : float(std::sqrt(sum / left.size()));
    }
};

// Runs the sound on OpenAL's loopback device, frame by frame, on the runtime's virtual clock.
class AudioSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(AudioDevice::OpenLoopback(kRate)); }

    AudioSource& Make() { return *GameObject::Create("source")->AddComponent<AudioSource>(); }

    // Advances `seconds` in 10 ms frames: the frame's updates, then the frame's sound.
    Mix Run(double seconds) {
        constexpr int kSlice = kRate / 100;
        Mix mix;
        std::vector<float> stereo(kSlice * 2);
        // Rounds up to whole slices of 480 frames: 0.015 s renders two. A product that lands just
        // below a multiple, such as 16799 for 0.35 s, still gives all 35.
        for (int done = 0; done < int(seconds * kRate); done += kSlice) {
            // The step comes before the render so that a source started by this frame's updates is
            // already heard in this frame's slice.
            runtime_.Step(double(kSlice) / kRate);
            AudioDevice::Render(stereo.data(), kSlice);
            for (int i = 0; i < kSlice; ++i) mix.left.push_back(stereo[i * 2]);
        }
        return mix;
    }

    Runtime runtime_{{.virtualClock = true}};
    std::shared_ptr<AudioClip> tone_ = AudioClip::FromPcm("tone", Sine(2.0));
};

TEST_F(AudioSourceTest, PlaysRealSoundAtItsVolumeUntilStopped) {
    AudioSource& source = Make();
    source.SetClip(tone_);
    EXPECT_EQ(Run(0.1).Peak(), 0.0f);
    EXPECT_FALSE(source.isPlaying());

    source.Play();
    EXPECT_TRUE(source.isPlaying());
    float full = Run(0.2).Rms();
    EXPECT_GT(full, 0.1f);
    source.SetVolume(0.5f);
    // The margin is 5% of the full level, a tenth of the expected half, which leaves room for the
    // gain to settle at the start.
    EXPECT_NEAR(Run(0.2).Rms(), full / 2, full * 0.05);

    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_EQ(Run(0.1).Peak(), 0.0f);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndUnPauseGoesOnFromIt) {
    AudioSource& source = Make();
    source.SetClip(tone_);
    source.Play();
    Run(0.3);
    // Times are compared within 15 ms, one and a half slices.
    EXPECT_NEAR(source.time(), 0.3, 0.015);

    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Run(0.5).Peak(), 0.0f);
    // Half a second of clock and rendering has passed, yet the position must not move.
    EXPECT_NEAR(source.time(), 0.3, 0.015);

    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(Run(0.2).Peak(), 0.1f);
    EXPECT_NEAR(source.time(), 0.5, 0.015);

    source.Play();  // Play starts over
    Run(0.1);
    EXPECT_NEAR(source.time(), 0.1, 0.015);
}

TEST_F(AudioSourceTest, PlayDelayedStartsFromTheBeginningOnTheRuntimesClock) {
    AudioSource& source = Make();
    source.SetClip(tone_);
    source.Play();
    Run(0.2);
    source.PlayDelayed(1.0f);  // silences the playing clip for the delay
    EXPECT_TRUE(source.isPlaying());
    // A waiting source counts as playing though it is silent. After 0.95 s of the 1 s delay, the
    // next 0.25 s holds 0.05 s of silence and 0.2 s of sound, hence the time of 0.2 below.
    EXPECT_EQ(Run(0.95).Peak(), 0.0f);
    EXPECT_GT(Run(0.25).Peak(), 0.1f);
    EXPECT_NEAR(source.time(), 0.2, 0.015);

    // A pause while waiting holds the rest of the delay.
    source.Stop();
    source.PlayDelayed(0.5f);
    Run(0.2);
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    // The pause comes 0.2 s into the 0.5 s delay, so 0.3 s remain however long it lasts. After
    // UnPause, 0.25 s stay silent and the following 0.1 s crosses the start.
    EXPECT_EQ(Run(1.0).Peak(), 0.0f);
    source.UnPause();
    EXPECT_EQ(Run(0.25).Peak(), 0.0f);
    EXPECT_GT(Run(0.1).Peak(), 0.1f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndFollowTheSourcesVolumeAndStop) {
    AudioSource& source = Make();
    source.PlayOneShot(tone_);
    float single = Run(0.1).Peak();
    EXPECT_GT(single, 0.1f);
    EXPECT_FALSE(source.isPlaying());  // one-shots are not the main voice
    source.Stop();
    EXPECT_EQ(Run(0.05).Peak(), 0.0f);

    // 1 kHz and starts 250 ms apart: the two shots are in phase and add up.
    source.PlayOneShot(tone_);
    EXPECT_NEAR(Run(0.25).Peak(), single, single * 0.02);
    source.PlayOneShot(tone_);
    EXPECT_NEAR(Run(0.1).Peak(), 2 * single, single * 0.04);
    source.SetVolume(0.25f);
    Run(0.02);  // OpenAL glides to a new gain over a few milliseconds
    // Both shots still run, as the tone lasts 2 s, and each is now at a quarter: 0.25 + 0.25 =
    // 0.5.
    EXPECT_NEAR(Run(0.1).Peak(), 0.5f * single, single * 0.02);

    source.PlayOneShot(tone_, 2.0f);  // a volume scale above one amplifies that shot
    Run(0.02);
    // The new shot plays at 0.25 * 2 = 0.5. It starts 470 ms after the first, a whole number of 1
    // kHz periods, so all three stay in phase and add up to one full level.
    EXPECT_NEAR(Run(0.1).Peak(), (0.25f + 0.25f + 0.5f) * single, single * 0.04);
    source.Stop();
    EXPECT_EQ(Run(0.05).Peak(), 0.0f);
}

TEST_F(AudioSourceTest, LoopingGoesRoundAndAnEndedClipIsNotPlaying) {
    AudioSource& source = Make();
    source.SetClip(AudioClip::FromPcm("short", Sine(0.1)));
    source.SetLoop(true);
    source.Play();
    EXPECT_GT(Run(0.35).Peak(), 0.1f);
    EXPECT_TRUE(source.isPlaying());
    // 0.35 s of a 0.1 s clip is three rounds and 0.05 s; the time counts within the current round.
    EXPECT_NEAR(source.time(), 0.05, 0.015);

    // Turning looping off in mid-round lets that round finish: about 0.05 s remain, well inside
    // the 0.15 s run.
    source.SetLoop(false);
    Run(0.15);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_EQ(Run(0.05).Peak(), 0.0f);
}

TEST_F(AudioSourceTest, AClipThatDoesNotDecodeIsLoggedAndPlaysSilence) {
    auto dir = std::filesystem::temp_directory_path() / ("audio_bad_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // Covers a missing file, an empty one, plain text, and a WAV and an Ogg cut off in their
    // headers. The explicit lengths 16 and 14 keep the zero bytes, where a C string would end.
    std::string paths[] = {
        (dir / "missing.wav").string(),
        write("empty.wav", ""),
        write("text.ogg", "not a sound at all\n"),
        write("cut.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)),
        write("cut.ogg", std::string("OggS\0\x02\0\0\0\0\0\0\0\0", 14)),
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        LogCapture log;
        auto clip = AudioClip::Load(path);
        EXPECT_EQ(log.Count("AudioClip -> Can't decode " + path), 1);
        // A failed load still returns a clip, silent and of zero length, so a source can be given
        // it like any other.
        EXPECT_TRUE(clip->IsSilent());
        EXPECT_EQ(clip->length(), 0.0f);
        AudioSource& source = Make();
        source.SetClip(clip);
        source.Play();
        source.PlayOneShot(clip);
        EXPECT_EQ(Run(0.05).Peak(), 0.0f);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(source.time(), 0.0f);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(AudioSourceTest, SceneSettingsPlayOnAwakeAndDisablingStops) {
    auto* object = GameObject::Create("music");
    // Inactive before the component is added, so that Awake waits until the clip and playOnAwake
    // are set.
    object->SetActive(false);
    auto* source = object->AddComponent<AudioSource>();
    source->SetClip(tone_);
    source->playOnAwake = true;
    EXPECT_EQ(Run(0.05).Peak(), 0.0f);
    object->SetActive(true);  // first active: Awake
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GT(Run(0.05).Peak(), 0.1f);
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Run(0.05).Peak(), 0.0f);
}

TEST_F(AudioSourceTest, ANewClipStopsTheOldOne) {
    AudioSource& source = Make();
    source.SetClip(tone_);
    source.Play();
    Run(0.1);
    source.SetClip(AudioClip::FromPcm("other", Sine(1.0, 500)));
    // Setting a clip both stops the old sound and leaves the new one waiting for Play.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Run(0.05).Peak(), 0.0f);
    source.Play();
    EXPECT_GT(Run(0.1).Peak(), 0.1f);
}

}  // namespace
