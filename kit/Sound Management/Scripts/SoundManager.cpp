/*
 * Builds key and name tables for music and effects from the scene's children, then plays what the
 * static events ask for. Awake fills the tables, applies the stored volumes and on/off states and
 * starts track 0; from OnEnable to OnDisable the subscribed handlers take the requests. Music
 * requests end in PlayCurrentMusic, which acts on currentMusic and musicState, while effect
 * requests go through PlaySFX, gated by sfxState. Each source vector runs parallel to its vector
 * of base volumes, and a key is the shared index into both.
 */
#include "kit/Sound Management/Scripts/SoundManager.h"

#include <strings.h>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/Sound Management/Scripts/MusicHandler.h"
#include "kit/Sound Management/Scripts/MusicSwitcher.h"
#include "kit/Sound Management/Scripts/MusicVolumeManager.h"
#include "kit/Sound Management/Scripts/SFXHandler.h"
#include "kit/Sound Management/Scripts/SFXSwitcher.h"
#include "kit/Sound Management/Scripts/SFXVolumeManager.h"

namespace Tessarin::SoundManagment {

using engine::AudioSource;
using engine::Format;
using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;

ENGINE_COMPONENT(SoundManager);

// Names that differ only in letter case, such as "Click" and "click", compare as equivalent, so
// the maps treat them as one key both when spotting duplicates and when looking up.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

using Sources = std::vector<engine::Ref<AudioSource>>;
using NameToKey = std::map<std::string, int32_t, CaseInsensitiveLess>;

// One table from the children of `holder`: sources by key, their base volumes, names to keys.
// Children whose name is taken already are logged and added to `removed`.
void BuildTable(const GameObject* holder, const char* kind, Sources& sources, std::vector<float>& volumes,
                NameToKey& keys, std::vector<GameObject*>& removed) {
    // A missing holder leaves the table empty, so every later key for it fails the Valid check.
    if (!holder) return;
    for (GameObject* child : holder->children()) {
        const std::string& name = child->name();
        // Duplicates take no key, so keys can differ from child positions: children "A", "a", "B"
        // give A key 0, drop "a" and give B key 1.
        if (keys.contains(name)) {
            Log::Error(Format("SoundManager -> {0} with the same name Exists: {1} | No duplicates allowed | Removing It!", kind, name));
            removed.push_back(child);
            continue;
        }
        auto* source = child->GetComponent<AudioSource>();
        // Such a key stays invalid, as a destroyed source's would.
        if (!source) Log::Warning(Format("SoundManager -> {0} {1} has no AudioSource", kind, name));
        // The size before the append is the index the source is about to get. A child without a
        // source still takes a slot, which keeps sources and volumes aligned.
        keys.emplace(name, int32_t(sources.size()));
        sources.emplace_back(source);
        volumes.push_back(source ? source->volume() : 0.0f);
    }
}

// The range test must come before the indexing. It also rejects the -1 that Find gives for an
// unknown name, so such a key ends in a logged error when played.
bool Valid(const Sources& sources, int32_t key) { return key >= 0 && key < int32_t(sources.size()) && sources[key]; }

// Scales from the base volume recorded in BuildTable, not from the current one, so repeated
// changes don't compound: base 0.8 with factor 0.5 gives 0.4, and factor 1 later gives 0.8 again.
void ApplyVolume(const Sources& sources, const std::vector<float>& volumes, float factor) {
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i]) sources[i]->SetVolume(volumes[i] * factor);
}

int32_t Find(const NameToKey& keys, const std::string& name) {
    auto it = keys.find(name);
    return it == keys.end() ? -1 : it->second;
}

}  // namespace

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) {
    Singleton<SoundManager>::Reflect(t);
    t.Method("TamperMusicVolume", &SoundManager::TamperMusicVolume).Method("TamperSFXsVolume", &SoundManager::TamperSFXsVolume);
}

void SoundManager::Awake() {
    Singleton<SoundManager>::Awake();
    // This is a reference to the child list, so duplicates are only collected while the tables are
    // built and destroyed after both loops are done.
    const auto& children = gameObject().children();
    std::vector<GameObject*> removed;
    BuildTable(children.size() > 0 ? children[0] : nullptr, "Music", _Music, _MusicVolumes, _MusicNameToKey, removed);
    BuildTable(children.size() > 1 ? children[1] : nullptr, "SFX", _SFX, _SFXVolumes, _SFXNameToKey, removed);
    for (GameObject* object : removed) engine::Destroy(object);
    currentMusic = 0;
    // The volumes go on after BuildTable has read the unscaled base values and before the first
    // track starts, so it doesn't begin at the wrong loudness. With nothing stored the factor is
    // 1.
    OnMusicVolumeChanged(PlayerPrefs::GetFloat(MusicVolumeManager::PlayerPrefsKey, 1));
    OnSFXVolumeChanged(PlayerPrefs::GetFloat(SFXVolumeManager::PlayerPrefsKey, 1));
    // Must be read before PlayCurrentMusic, which decides by this flag whether to play or pause.
    musicState = GetMusicState();
    PlayCurrentMusic();
    sfxState = GetSFXsState();
}

// The events are static and don't belong to this object, so each subscription here needs its
// matching Unsubscribe in OnDisable; add or remove them in pairs.
void SoundManager::OnEnable() {
    MusicSwitcher::OnMusicStateChanged.Subscribe(this, &SoundManager::MusicStateChanged);
    SFXSwitcher::OnSFXStateChanged.Subscribe(this, &SoundManager::SfxStateChanged);
    MusicVolumeManager::OnMusicVolumeChanged.Subscribe(this, &SoundManager::OnMusicVolumeChanged);
    SFXVolumeManager::OnSFXVolumeChanged.Subscribe(this, &SoundManager::OnSFXVolumeChanged);
    SFXHandler::OnPlaySFX.Subscribe(this, &SoundManager::PlaySFX);
    MusicHandler::OnPlayMusic.Subscribe(this, &SoundManager::PlayMusic);
}

void SoundManager::OnDisable() {
    MusicSwitcher::OnMusicStateChanged.Unsubscribe(this, &SoundManager::MusicStateChanged);
    SFXSwitcher::OnSFXStateChanged.Unsubscribe(this, &SoundManager::SfxStateChanged);
    MusicVolumeManager::OnMusicVolumeChanged.Unsubscribe(this, &SoundManager::OnMusicVolumeChanged);
    SFXVolumeManager::OnSFXVolumeChanged.Unsubscribe(this, &SoundManager::OnSFXVolumeChanged);
    SFXHandler::OnPlaySFX.Unsubscribe(this, &SoundManager::PlaySFX);
    MusicHandler::OnPlayMusic.Unsubscribe(this, &SoundManager::PlayMusic);
}

int32_t SoundManager::MusicNameToKey(const std::string& name) const { return Find(_MusicNameToKey, name); }
int32_t SoundManager::SFXNameToKey(const std::string& name) const { return Find(_SFXNameToKey, name); }

void SoundManager::TamperMusicVolume(float volume) {
    // Both bounds count as valid, so 0 mutes. A NaN fails both comparisons and falls back to the
    // stored volume too.
    OnMusicVolumeChanged(volume >= 0 && volume <= 1 ? volume : PlayerPrefs::GetFloat(MusicVolumeManager::PlayerPrefsKey, 1));
}

void SoundManager::TamperSFXsVolume(float volume) {
    OnSFXVolumeChanged(volume >= 0 && volume <= 1 ? volume : PlayerPrefs::GetFloat(SFXVolumeManager::PlayerPrefsKey, 1));
}

// Reads the setting as SoundPrefs::ReadState does: only 1 is on, and nothing stored counts as on.
bool SoundManager::GetMusicState() const { return PlayerPrefs::GetInt(MusicSwitcher::PlayerPrefsKey, 1) == 1; }
bool SoundManager::GetSFXsState() const { return PlayerPrefs::GetInt(SFXSwitcher::PlayerPrefsKey, 1) == 1; }

void SoundManager::MusicStateChanged(bool state) {
    musicState = state;
    PlayCurrentMusic();
}

// Only sets the flag that PlaySFX checks when a request arrives; effects already started are left
// alone.
void SoundManager::SfxStateChanged(bool state) { sfxState = state; }

void SoundManager::OnMusicVolumeChanged(float volume) { ApplyVolume(_Music, _MusicVolumes, volume); }
void SoundManager::OnSFXVolumeChanged(float volume) { ApplyVolume(_SFX, _SFXVolumes, volume); }

// Brings the current track in line with musicState. It is called at startup, after a switch of the
// state and after a change of track.
void SoundManager::PlayCurrentMusic() {
    if (!Valid(_Music, currentMusic)) {
        Log::Error(Format("SoundManager -> Can't play Music at key: {0}", currentMusic));
        return;
    }
    AudioSource& track = *_Music[currentMusic];
    if (!musicState) {
        track.Pause();
        return;
    }
    // Position 0 means the track has not begun, so it is started; a track paused at, say, 12.5
    // seconds skips this and is resumed by the next line instead.
    if (track.time() == 0) track.Play();
    if (!track.isPlaying()) track.UnPause();
}

void SoundManager::PlayMusic(int32_t key) {
    if (!Valid(_Music, key)) {
        Log::Error(Format("SoundManager -> Can't play Music at key: {0}", key));
        return;
    }
    // The old track may have been destroyed or never been valid, hence the check. An invalid new
    // key has returned above, so it doesn't interrupt what is playing.
    if (Valid(_Music, currentMusic)) _Music[currentMusic]->Stop();
    // Recorded even while music is off, so that switching it on later plays the track last asked
    // for.
    currentMusic = key;
    PlayCurrentMusic();
}

void SoundManager::PlaySFX(int32_t key, float delay, bool oneShot) {
    if (!Valid(_SFX, key)) {
        Log::Error(Format("SoundManager -> Can't play SFX at key: {0}", key));
        return;
    }
    // Checked after the key, so a bad key is logged even while effects are off.
    if (!sfxState) return;
    if (oneShot)
        StartCoroutine(PlayingOneShot(key, delay));
    else
        _SFX[key]->PlayDelayed(delay);
}

engine::Routine SoundManager::PlayingOneShot(int32_t key, float delay) {
    co_await engine::WaitForSeconds(delay);
    // The source is fetched again after the wait because it may have been destroyed meanwhile. The
    // key is still in range, since _SFX is filled in Awake and doesn't shrink.
    if (AudioSource* source = _SFX[key].get()) source->PlayOneShot(source->clip());
}

}  // namespace Tessarin::SoundManagment
