#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/routines/Routine.h"
#include "kit/Sound Management/Scripts/Singleton.h"

namespace Tessarin::SoundManagment {

// Ordinal, letter case ignored.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Owns the app's music tracks (children of its first child) and sound effects (children of
// its second), addressed by key (position) or name; plays them on request, keeps one current
// track and applies the stored on/off states and volumes. Requests come through the static
// events of the handlers, switches and sliders.
class SoundManager : public Singleton<SoundManager> {
public:
    int32_t MusicNameToKey(const std::string& name) const;
    int32_t SFXNameToKey(const std::string& name) const;
    // 0..1 applies that music factor now without storing it; anything else reapplies the stored one.
    void TamperMusicVolume(float volume);
    void TamperSFXsVolume(float volume);
    bool GetMusicState() const;
    bool GetSFXsState() const;

    static void Reflect(engine::TypeBuilder<SoundManager>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void MusicStateChanged(bool state);
    void SfxStateChanged(bool state);
    void OnMusicVolumeChanged(float volume);
    void OnSFXVolumeChanged(float volume);
    void PlayMusic(int32_t key);
    void PlaySFX(int32_t key, float delay, bool oneShot);
    void PlayCurrentMusic();
    engine::Routine PlayingOneShot(int32_t key, float delay);

    bool musicState = true;
    bool sfxState = true;
    std::vector<engine::Ref<engine::AudioSource>> _Music;
    std::vector<float> _MusicVolumes;
    std::map<std::string, int32_t, CaseInsensitiveLess> _MusicNameToKey;
    std::vector<engine::Ref<engine::AudioSource>> _SFX;
    std::vector<float> _SFXVolumes;
    std::map<std::string, int32_t, CaseInsensitiveLess> _SFXNameToKey;
    int32_t currentMusic = 0;
};

}  // namespace Tessarin::SoundManagment
