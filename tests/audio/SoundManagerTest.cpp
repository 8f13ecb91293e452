/*
 * Drives the sound kit's manager, handlers, switches and sliders over engine audio sources, and
 * checks source state, stored preferences, log lines and the rendered samples. The fixture builds
 * a manager with its tracks, and Run moves the runtime and the loopback device forward together,
 * so a test can check what is heard as well as what a source reports. Preferences are the state
 * shared between widgets and manager, and a test that wants another starting state stores it
 * before calling MakeManager. The later tests reach the same handlers through scene data and read
 * a preferences table from JSON.
 */
#include "kit/Sound Management/Scripts/SoundManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Assets.h"
#include "engine/scene/AuthoredEvent.h"
#include "engine/scene/SceneError.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Slider.h"
#include "kit/Player Prefs Editor/Scripts/PlayerPrefsTable.h"
#include "kit/Sound Management/Scripts/MusicHandler.h"
#include "kit/Sound Management/Scripts/MusicSwitcher.h"
#include "kit/Sound Management/Scripts/MusicVolumeManager.h"
#include "kit/Sound Management/Scripts/SFXHandler.h"
#include "kit/Sound Management/Scripts/SFXSwitcher.h"
#include "kit/Sound Management/Scripts/SFXVolumeManager.h"
#include "tests/audio/AudioTestSupport.h"

using namespace engine;
using namespace Tessarin::SoundManagment;

namespace {

// Sample frames per second. A 10 ms slice is then 480 frames exactly, so Run adds up slices
// without drift.
constexpr int kRate = 48000;

// A sound manager over real audio sources on OpenAL's loopback device, on the virtual clock.
class SoundKitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(AudioDevice::OpenLoopback(kRate)); }
    // Stored preferences decide whether sound starts on and how loud, so what an earlier test
    // stored must be gone before a manager is made.
    void SetUp() override { PlayerPrefs::DeleteAll(); }

    // The name becomes the child object's name, by which the manager finds the track. The volume
    // is the track's base volume, which the stored volume multiplies.
    struct Track {
        std::string name;
        float volume = 1;
    };
    // The manager's first child holds the music, its second the effects.
    SoundManager* MakeManager(const std::vector<Track>& music, const std::vector<Track>& effects) {
        auto* root = GameObject::Create("SoundManager");
        // Kept inactive until the tracks and the manager are in place, so that the manager's
        // start-up sees the whole set of children.
        root->SetActive(false);
        // All tracks share one clip, so tests tell them apart by the state of their sources and
        // not by their sound. Music loops, while an effect stops when the clip runs out.
        auto add = [&](GameObject* holder, const std::vector<Track>& tracks, bool loop) {
            for (const auto& track : tracks) {
                auto* source = GameObject::Create(track.name, holder)->AddComponent<AudioSource>();
                source->SetClip(tone_);
                source->SetVolume(track.volume);
                source->SetLoop(loop);
            }
        };
        add(GameObject::Create("Music", root), music, true);
        add(GameObject::Create("SFX", root), effects, false);
        auto* manager = root->AddComponent<SoundManager>();
        root->SetActive(true);
        return manager;
    }
    // Looks the source up by path at each call, for example Music/Theme. A missing child gives
    // null, but the SoundManager object itself has to exist.
    AudioSource* Source(const std::string& holder, const std::string& name) {
        auto* object = GameObject::Find("SoundManager")->FindChild(holder + "/" + name);
        return object ? object->GetComponent<AudioSource>() : nullptr;
    }
    AudioSource* MusicTrack(const std::string& name) { return Source("Music", name); }

    // Frames of 10 ms: the frame's updates and routines, then its sound. The loudest sample.
    float Run(double seconds) {
        constexpr int kSlice = kRate / 100;
        // Taken over both channels and without sign, so a result of exactly 0 means that each
        // sample was 0. That is why the tests can check silence with EXPECT_EQ.
        float peak = 0;
        std::vector<float> stereo(kSlice * 2);
        // Adding 0.5 rounds to the nearest frame, so a product that lands just below a whole
        // number does not lose one. Run(0.05) is 2400 frames, or five slices; a length that is not
        // a multiple of 10 ms runs on to the end of its last slice.
        for (int done = 0; done < int(seconds * kRate + 0.5); done += kSlice) {
            runtime_.Step(double(kSlice) / kRate);
            AudioDevice::Render(stereo.data(), kSlice);
            for (float v : stereo) peak = std::max(peak, std::fabs(v));
        }
        return peak;
    }

    // Builds a switch or slider component on an inactive object and activates it only once its
    // indicator field is set, so its start-up can already show or hide the indicator. The
    // indicator may be null.
    template <class T>
    T* Widget(GameObject* indicator = nullptr) {
        auto* object = GameObject::Create(typeid(T).name());
        object->SetActive(false);
        // Chosen by whether the type has a volumeSlider member. The Slider goes on before the
        // widget; the tests read volumeSlider without assigning it, so it has to be found on the
        // same object.
        if constexpr (requires(T& t) { t.volumeSlider; }) object->AddComponent<Slider>();
        auto* widget = object->AddComponent<T>();
        // The music types call the field musicOff and the effects types sfxOff. The branch must be
        // constexpr, because the other field's name would not compile for a given T.
        if constexpr (std::is_same_v<T, MusicSwitcher> || std::is_same_v<T, MusicVolumeManager>) widget->musicOff = indicator;
        else widget->sfxOff = indicator;
        object->SetActive(true);
        return widget;
    }

    // Declared before runtime_, so it exists when the runtime is constructed and is still there
    // when the runtime is destroyed, as members go in reverse order.
    LogCapture log_;
    Runtime runtime_{{.virtualClock = true}};
    // Four seconds long, so the music positions checked below, at most 0.4 s, stay far from the
    // loop point.
    std::shared_ptr<AudioClip> tone_ = AudioClip::FromPcm("tone", Sine(4.0));
};

TEST_F(SoundKitTest, AFirstRunStartsWithMusicAndEffectsOnAtFullVolume) {
    auto* manager = MakeManager({{"Theme", 0.8f}, {"Calm"}}, {{"Tap"}});
    EXPECT_TRUE(manager->GetMusicState());
    EXPECT_TRUE(manager->GetSFXsState());
    // The first child under Music starts without being asked; the others wait for a request.
    EXPECT_TRUE(MusicTrack("Theme")->isPlaying());
    EXPECT_FALSE(MusicTrack("Calm")->isPlaying());
    EXPECT_FLOAT_EQ(MusicTrack("Theme")->volume(), 0.8f);
    EXPECT_GT(Run(0.05), 0.1f);

    auto* offM = GameObject::Create("musicOff");
    auto* offS = GameObject::Create("sfxOff");
    EXPECT_TRUE(Widget<MusicSwitcher>(offM)->musicState);
    EXPECT_TRUE(Widget<SFXSwitcher>(offS)->sfxState);
    // Both indicators mean "off", so the widgets hide them when they start with sound on.
    EXPECT_FALSE(offM->activeSelf());
    EXPECT_FALSE(offS->activeSelf());
    EXPECT_FLOAT_EQ(Widget<MusicVolumeManager>(offM)->volumeSlider->value(), 1.0f);
    EXPECT_FLOAT_EQ(Widget<SFXVolumeManager>()->volumeSlider->value(), 1.0f);
    EXPECT_FALSE(offM->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey(MusicVolumeManager::PlayerPrefsKey));  // setting the first value stores nothing
}

TEST_F(SoundKitTest, NamesDifferingOnlyInLetterCaseAreDuplicatesAndTheSecondGoes) {
    auto* manager = MakeManager({{"Theme"}, {"THEME"}, {"Calm"}}, {{"Tap"}, {"tap"}});
    EXPECT_EQ(log_.Count("SoundManager -> Music with the same name Exists: THEME | No duplicates allowed | Removing It!"), 1);
    EXPECT_EQ(log_.Count("SoundManager -> SFX with the same name Exists: tap | No duplicates allowed | Removing It!"), 1);
    // A key is a track's position among those kept. Calm was third, but with THEME dropped it gets
    // key 1 instead of 2.
    EXPECT_EQ(manager->MusicNameToKey("theme"), 0);
    EXPECT_EQ(manager->MusicNameToKey("Calm"), 1);  // the removed one shifts the keys after it
    EXPECT_EQ(manager->SFXNameToKey("TAP"), 0);
    EXPECT_EQ(manager->MusicNameToKey("missing"), -1);
    // The keys are right at once, but the objects are counted only after a frame has passed: three
    // music children become two, and two effects become one.
    runtime_.Step(0.01);
    EXPECT_EQ(GameObject::Find("SoundManager")->FindChild("Music")->children().size(), 2u);
    EXPECT_EQ(GameObject::Find("SoundManager")->FindChild("SFX")->children().size(), 1u);
}

TEST_F(SoundKitTest, WithMusicOffPlayMusicMakesATrackCurrentThatStartsWhenMusicComesOn) {
    // Stored before the manager is made, so that it starts with music off. The switch stores 0 for
    // off and 1 for on.
    PlayerPrefs::SetInt(MusicSwitcher::PlayerPrefsKey, 0);
    MakeManager({{"A"}, {"B"}, {"C"}}, {});
    EXPECT_EQ(Run(0.05), 0.0f);
    auto& handler = *GameObject::Create("Button")->AddComponent<MusicHandler>();
    // Key 2 is C. The request makes no sound yet, but it replaces A as the track to start later.
    handler.Play(2);
    EXPECT_EQ(Run(0.1), 0.0f);
    EXPECT_FALSE(MusicTrack("C")->isPlaying());

    Widget<MusicSwitcher>(GameObject::Create("off"))->SetState(true);
    EXPECT_TRUE(MusicTrack("C")->isPlaying());
    EXPECT_FALSE(MusicTrack("A")->isPlaying());
    EXPECT_GT(Run(0.2), 0.1f);
    // The tolerance is one and a half slices of 10 ms, since a position can be off by a slice.
    EXPECT_NEAR(MusicTrack("C")->time(), 0.2, 0.015);  // from its beginning
    EXPECT_EQ(PlayerPrefs::GetInt(MusicSwitcher::PlayerPrefsKey, -1), 1);

    handler.Play(2);  // the playing track starts over
    Run(0.05);
    // A track that had carried on would be near 0.25 here.
    EXPECT_NEAR(MusicTrack("C")->time(), 0.05, 0.015);
}

TEST_F(SoundKitTest, SwitchingMusicOffAndOnResumesWhereItPaused) {
    MakeManager({{"Theme"}}, {});
    auto* indicator = GameObject::Create("musicOff");
    auto* musicSwitch = Widget<MusicSwitcher>(indicator);
    Run(0.3);
    musicSwitch->SwitchState();
    EXPECT_TRUE(indicator->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt(MusicSwitcher::PlayerPrefsKey, -1), 0);
    EXPECT_FALSE(MusicTrack("Theme")->isPlaying());
    // Half a second passes while the music is off and the position stays at 0.3. With 0.1 s more
    // after switching on it reads 0.4; a restart would give 0.1, and a track that ran on in
    // silence 0.9.
    EXPECT_EQ(Run(0.5), 0.0f);
    EXPECT_NEAR(MusicTrack("Theme")->time(), 0.3, 0.015);

    musicSwitch->SwitchState();
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_GT(Run(0.1), 0.1f);
    EXPECT_NEAR(MusicTrack("Theme")->time(), 0.4, 0.015);
}

TEST_F(SoundKitTest, StoredVolumeTimesBaseVolumeAndTamperingLeavesTheStoreAlone) {
    PlayerPrefs::SetFloat(MusicVolumeManager::PlayerPrefsKey, 0.5f);
    auto* manager = MakeManager({{"Theme", 0.8f}}, {});
    AudioSource* theme = MusicTrack("Theme");
    // Base volume 0.8 times stored volume 0.5.
    EXPECT_FLOAT_EQ(theme->volume(), 0.4f);
    Run(0.05);
    // The level at volume 0.4, kept as the reference for the check after the tampering ends.
    float at04 = Run(0.1);

    manager->TamperMusicVolume(0);
    EXPECT_FLOAT_EQ(theme->volume(), 0.0f);
    // These 20 ms are rendered but not measured, so a gain change still being applied cannot
    // disturb the exact zero expected next.
    Run(0.02);
    EXPECT_EQ(Run(0.1), 0.0f);
    // The default of -1 tells a missing key apart from a stored value.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(MusicVolumeManager::PlayerPrefsKey, -1), 0.5f);

    // A negative value ends the tampering: the volume goes back to stored times base, 0.5 * 0.8 =
    // 0.4.
    manager->TamperMusicVolume(-1);
    EXPECT_FLOAT_EQ(theme->volume(), 0.4f);
    Run(0.02);
    EXPECT_NEAR(Run(0.1), at04, at04 * 0.02);
}

TEST_F(SoundKitTest, OneShotsRequestedTwiceSoundTogetherAfterTheirDelay) {
    MakeManager({}, {{"Laugh"}});
    auto& handler = *GameObject::Create("Button")->AddComponent<SFXHandler>();
    // The arguments are key, delay in seconds and the one-shot flag. One shot alone gives the peak
    // that the pair is compared with.
    handler.Play(0, 0, true);
    float single = Run(0.1);
    Run(4.0);  // the clip ends

    handler.Play(0, 1.5f, true);
    handler.Play(0, 1.5f, true);
    // 149 slices of silence, ending just before the 1.5 s delay. The next 0.03 s carry the clock
    // past it unmeasured.
    EXPECT_EQ(Run(1.49), 0.0f);
    Run(0.03);
    // Both shots start in the same frame with the same clip, so their samples add up to twice the
    // peak. Had the second request replaced the first, the peak would equal single.
    EXPECT_NEAR(Run(0.1), 2 * single, single * 0.05);
}

TEST_F(SoundKitTest, EffectsOffDropRequestsAndAZeroSliderSilencesEffectsThatStillPlay) {
    MakeManager({}, {{"Tap"}});
    auto* sfxSwitch = Widget<SFXSwitcher>(GameObject::Create("sfxOff"));
    sfxSwitch->SetState(false);
    auto& handler = *GameObject::Create("Button")->AddComponent<SFXHandler>();
    // Clears what the set-up may have logged, so that the empty log below is about the dropped
    // request alone.
    log_.Clear();
    handler.Play(0);
    EXPECT_EQ(Run(0.1), 0.0f);
    // With effects switched off the source does not even start. This differs from the zero slider
    // below, where it plays at volume 0.
    EXPECT_FALSE(Source("SFX", "Tap")->isPlaying());
    EXPECT_TRUE(log_.Lines().empty());
    sfxSwitch->SetState(true);

    auto* indicator = GameObject::Create("sfxOff");
    auto* slider = Widget<SFXVolumeManager>(indicator);
    slider->volumeSlider->SetValue(0);  // the player drags it to the left end
    EXPECT_TRUE(indicator->activeSelf());
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(SFXVolumeManager::PlayerPrefsKey, -1), 0.0f);
    handler.Play(0);
    EXPECT_TRUE(Source("SFX", "Tap")->isPlaying());
    EXPECT_FLOAT_EQ(Source("SFX", "Tap")->volume(), 0.0f);
    EXPECT_EQ(Run(0.1), 0.0f);
    slider->volumeSlider->SetValue(0.5f);
    EXPECT_FALSE(indicator->activeSelf());
    // The effect started at volume 0 is still within its four seconds, so the slider changes it
    // while it plays: 0.5 times base volume 1.
    EXPECT_FLOAT_EQ(Source("SFX", "Tap")->volume(), 0.5f);
}

TEST_F(SoundKitTest, BadKeysAndNamesAreLoggedAndPlayNothing) {
    MakeManager({{"Theme"}}, {{"Tap"}});
    auto& music = *GameObject::Create("Button")->AddComponent<MusicHandler>();
    auto& sfx = *GameObject::Create("Button")->AddComponent<SFXHandler>();
    // One key below the range and one past its end, as each list holds a single track at key 0.
    // The expected log lines must match the manager's text letter for letter.
    sfx.Play(-1, 0, false);
    music.Play(7);
    sfx.Play(std::string("Boing"));
    music.Play(std::string("Opera"));
    EXPECT_EQ(log_.Count("SoundManager -> Can't play SFX at key: -1"), 1);
    EXPECT_EQ(log_.Count("SoundManager -> Can't play Music at key: 7"), 1);
    EXPECT_EQ(log_.Count("SoundManager -> no SFX availble with name: Boing"), 1);
    EXPECT_EQ(log_.Count("SoundManager -> no Music available with name: Opera"), 1);
    // A refused music request leaves the current track playing.
    EXPECT_TRUE(MusicTrack("Theme")->isPlaying());
    EXPECT_FALSE(Source("SFX", "Tap")->isPlaying());
    sfx.Play(std::string("TAP"));
    EXPECT_TRUE(Source("SFX", "Tap")->isPlaying());
}

TEST_F(SoundKitTest, OneManagerOnlyAndHandlersWithoutOneStayQuiet) {
    auto& handler = *GameObject::Create("Button")->AddComponent<MusicHandler>();
    handler.Play(0);  // nobody listens
    EXPECT_TRUE(log_.Lines().empty());
    // Searches by type because SoundManager::Instance() would itself create a manager when there
    // is none.
    EXPECT_EQ(runtime_.FindObjectsOfType<SoundManager>().size(), 0u);

    auto* made = SoundManager::Instance();  // an empty manager on an object of its own
    EXPECT_EQ(made->gameObject().name(), "SoundManager");
    // With no preference stored music is on, so a new manager tries to start its first track. This
    // one has no tracks, and key 0 is reported.
    EXPECT_EQ(log_.Count("SoundManager -> Can't play Music at key: 0"), 1);
    EXPECT_EQ(SoundManager::Instance(), made);

    // The second component does get created, but its whole object is gone after the next step, so
    // the pointer must not be used past that point.
    auto* second = GameObject::Create("Another")->AddComponent<SoundManager>();
    EXPECT_NE(second, made);
    runtime_.Step(0.01);
    EXPECT_EQ(GameObject::Find("Another"), nullptr);
    EXPECT_EQ(SoundManager::Instance(), made);
}

}  // namespace

namespace {

TEST_F(SoundKitTest, ASceneWiresTheManagerItsTracksAndAButtonThatAsksForAnEffectByName) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("sound_scene_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Writes one second of a 1 kHz tone, mono and 16 bit, and needs sox on the path. The quotes
    // allow spaces in the folder name.
    std::string command = "sox -q -n -r 48000 -c 1 -b 16 '" + (dir / "tone.wav").string() + "' synth 1 sine 1000";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Has to come before the load, because the scene names its clip relative to this root.
    Assets::SetRoot(dir.string());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded.
    std::ofstream(dir / "sound.scene.json") << R"({"objects": [
      {"id": "manager", "name": "SoundManager", "components": [{"type": "SoundManager", "fields": {"doNotDestroy": true}}]},
      {"id": "music", "name": "Music", "parent": "manager"},
      {"name": "Theme", "parent": "music", "components": [{"type": "AudioSource", "fields": {"clip": "tone.wav", "volume": 0.5, "loop": true}}]},
      {"id": "sfx", "name": "SFX", "parent": "manager"},
      {"name": "Tap", "parent": "sfx", "components": [{"type": "AudioSource", "fields": {"clip": "tone.wav"}}]},
      {"id": "button", "name": "Button", "components": [{"type": "SFXHandler"}]}
    ]})";
    ASSERT_TRUE(SceneManager::LoadSceneFile((dir / "sound.scene.json").string()));
    auto* manager = SoundManager::Instance();
    EXPECT_TRUE(manager->gameObject().dontDestroyOnLoad());
    EXPECT_TRUE(MusicTrack("Theme")->isPlaying());
    EXPECT_FLOAT_EQ(MusicTrack("Theme")->volume(), 0.5f);

    AuthoredEvent<> onClick;
    LoadContext ctx;
    // A persistent call names its target by id, so the id "button" is mapped here to the object
    // found by its name.
    ctx.objects["button"] = GameObject::Find("Button");
    onClick.AddPersistentCall(ReadPersistentCall(
        nlohmann::json::parse(R"({"target": "button", "component": "SFXHandler", "method": "Play", "argument": "tap"})"), ctx));
    onClick.Invoke();
    // The authored "tap" reaches the object Tap, as lookup by name ignores letter case.
    EXPECT_TRUE(Source("SFX", "Tap")->isPlaying());
    std::filesystem::remove_all(dir);
}

// Each overload of the handlers' Play is reachable from scene data, chosen by the authored
// arguments: a key, a key with a delay and the one-shot flag, a name.
TEST(SoundHandlerCalls, AuthoredArgumentsReachEveryOverloadOfPlay) {
    Runtime runtime{{.virtualClock = true}};
    LogCapture log;
    auto* button = GameObject::Create("Button");
    button->AddComponent<SFXHandler>();
    button->AddComponent<MusicHandler>();
    std::vector<std::string> heard;
    // The events are static members, so a test can listen to the handlers directly, with no
    // manager of its own making. The text shows which overload ran: a bare key arrives with delay
    // 0 and without "once".
    auto sfx = SFXHandler::OnPlaySFX.Subscribe([&](int32_t key, float delay, bool oneShot) {
        heard.push_back("sfx " + std::to_string(key) + " " + Format("{0}", delay) + (oneShot ? " once" : ""));
    });
    auto music = MusicHandler::OnPlayMusic.Subscribe([&](int32_t key) { heard.push_back("music " + std::to_string(key)); });
    // The call is a JSON fragment that is spliced into the object built in the loop. A null logged
    // means that the case expects no particular log line.
    struct Case {
        const char* call;
        std::string heard;  // empty: the name overload, which logs an unknown name
        const char* logged;
    };
    const Case cases[] = {
        {R"("component": "SFXHandler", "argument": 3)", "sfx 3 0", nullptr},
        {R"("component": "SFXHandler", "arguments": [4, 0.5, true])", "sfx 4 0.5 once", nullptr},
        {R"("component": "SFXHandler", "argument": "pop")", "", "SoundManager -> no SFX availble with name: pop"},
        {R"("component": "MusicHandler", "argument": 2)", "music 2", nullptr},
        {R"("component": "MusicHandler", "argument": "theme")", "", "SoundManager -> no Music available with name: theme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        heard.clear();
        log.Clear();
        LoadContext ctx;
        ctx.objects["button"] = button;
        AuthoredEvent<> onClick;
        // The first case becomes an object with target "button", method "Play", component
        // "SFXHandler" and argument 3. The method name is the same throughout, so only the
        // arguments can choose the overload.
        onClick.AddPersistentCall(ReadPersistentCall(
            nlohmann::json::parse(std::string(R"({"target": "button", "method": "Play", )") + c.call + "}"), ctx));
        onClick.Invoke();
        EXPECT_EQ(heard, c.heard.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.heard});
        if (c.logged) EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(log.Contains("does not fit"));
    }
    // Arguments no overload takes are refused when the scene is read.
    LoadContext ctx;
    ctx.objects["button"] = button;
    EXPECT_THROW(ReadPersistentCall(nlohmann::json::parse(
                     R"({"target": "button", "component": "SFXHandler", "method": "Play", "arguments": ["a", 1]})"), ctx),
                 SceneError);
    // The listeners refer to the local vector heard. Left subscribed on a static event, they would
    // write to it after it is gone.
    SFXHandler::OnPlaySFX.Unsubscribe(sfx);
    MusicHandler::OnPlayMusic.Unsubscribe(music);
}

// An entry's type may be given by name, by number, where 2 is Float, or left out, which gives
// String. The values are written as text for all three types.
TEST(PlayerPrefsTableTest, ReadsItsEntriesFromData) {
    LoadContext ctx;
    PlayerPrefsTable table;
    FieldCodec<PlayerPrefsTable>::Read(nlohmann::json::parse(R"({"prefs": [
        {"type": "Integer", "Key": "PLAYERPREFS_WINS", "value": "3"},
        {"type": 2, "Key": "PLAYERPREFS_MUSICVOLUME", "value": "0.5"},
        {"Key": "PLAYERPREFS_LOCALIZAION_LOCAL", "value": "ar"}]})"), table, ctx);
    ASSERT_EQ(table.prefs.size(), 3u);
    EXPECT_EQ(table.prefs[0].type, PlayerPrefsEntry::Type::Integer);
    EXPECT_EQ(table.prefs[0].Key, "PLAYERPREFS_WINS");
    EXPECT_EQ(table.prefs[1].type, PlayerPrefsEntry::Type::Float);
    EXPECT_EQ(table.prefs[2].type, PlayerPrefsEntry::Type::String);
    EXPECT_EQ(table.prefs[2].value, "ar");
}

}  // namespace
