/*
 * Plays one main clip and a number of overlapping one-shot sounds through OpenAL voices. The main
 * voice is made on first use and kept, while one-shots have voices of their own, stored in shots_
 * together with their clip until they end. A delayed start waits in startAt_ as a point in time,
 * or in pausedDelay_ as the time remaining while paused. Update starts the main clip when that
 * time comes and frees the one-shot voices that have ended, so both rely on it running regularly.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// A burst of one-shots beyond this takes over the oldest voice instead of growing.
constexpr std::size_t kMaxShots = 16;

unsigned NewVoice() {
    if (!AudioDevice::EnsureOpen()) return 0;
    ALuint voice = 0;
    alGetError();
    alGenSources(1, &voice);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Positions count from the listener, so a voice left at the origin stays centred wherever the
    // listener is.
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    return voice;
}

int StateOf(unsigned voice) {
    ALint state = AL_INITIAL;
    // Voice 0 means none was made; it reads as AL_INITIAL, which is neither playing nor paused.
    if (voice) alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state;
}

// Gives a stopped voice `clip` and starts it.
void StartVoice(unsigned voice, AudioClip* clip, float gain, bool loop) {
    // OpenAL does not accept another buffer on a playing or paused source, so the voice is rewound
    // first.
    alSourceRewind(voice);
    alSourcei(voice, AL_BUFFER, ALint(clip ? clip->Buffer() : 0));
    alSourcef(voice, AL_GAIN, gain);
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // A silent clip is never started, so isPlaying does not report it as playing.
    if (clip && !clip->IsSilent()) alSourcePlay(voice);
}

}  // namespace

ENGINE_COMPONENT(AudioSource);

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip_)
        .Field("volume", &AudioSource::volume_)
        .Field("loop", &AudioSource::loop_)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

void AudioSource::Awake() {
    // The field is reflected directly and bypasses SetVolume's clamp, so a value such as 1.5
    // becomes 1 here, before the first Play.
    volume_ = std::clamp(volume_, 0.0f, 1.0f);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

// OpenAL refuses to delete a buffer still attached to a source; this body runs before clip_ and
// shots_ let go of their clips.
AudioSource::~AudioSource() {
    // Voices go before the clips they hold.
    for (const Shot& shot : shots_) alDeleteSources(1, &shot.voice);
    if (voice_) alDeleteSources(1, &voice_);
}

unsigned AudioSource::Voice() {
    if (!voice_) voice_ = NewVoice();
    return voice_;
}

int AudioSource::MainState() const { return StateOf(voice_); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    startAt_.reset();
    pausedDelay_.reset();
    if (voice_) {
        alSourceRewind(voice_);
        // Detached before clip_ is replaced, because dropping the last reference deletes the
        // clip's buffer.
        alSourcei(voice_, AL_BUFFER, 0);
    }
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_) alSourcef(voice_, AL_GAIN, volume_);
    // One-shots keep their own scale: volume 0.5 with scale 0.5 plays at 0.25.
    for (const Shot& shot : shots_) alSourcef(shot.voice, AL_GAIN, volume_ * shot.scale);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_) alSourcei(voice_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::StartMain() {
    // Without a device Voice gives 0 and nothing starts.
    if (unsigned voice = Voice()) StartVoice(voice, clip_.get(), volume_, loop_);
}

void AudioSource::Play() {
    startAt_.reset();
    pausedDelay_.reset();
    paused_ = false;
    StartMain();
}

void AudioSource::PlayDelayed(float delay) {
    if (delay <= 0) return Play();
    if (voice_) alSourceRewind(voice_);
    paused_ = false;
    pausedDelay_.reset();
    // Measured on the unscaled clock; the sound starts at the first Update at or after this time.
    startAt_ = Time::unscaledTime() + delay;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || clip->IsSilent()) return;
    // Ended one-shots are cleared first, so that they do not count toward the limit.
    ReclaimShots();
    unsigned voice = 0;
    if (shots_.size() >= kMaxShots) {
        // New shots are added at the back, so the front one is the oldest.
        voice = shots_.front().voice;
        shots_.erase(shots_.begin());
    } else {
        voice = NewVoice();
    }
    if (!voice) return;
    StartVoice(voice, clip.get(), volume_ * volumeScale, false);
    shots_.push_back({voice, volumeScale, clip});
}

void AudioSource::Pause() {
    if (MainState() == AL_PLAYING) alSourcePause(voice_);
    for (const Shot& shot : shots_)
        if (StateOf(shot.voice) == AL_PLAYING) alSourcePause(shot.voice);
    if (startAt_) {
        // A start at 12.0 paused at 10.5 keeps 1.5 seconds; resumed at 20.0 it starts at 21.5. An
        // overdue start keeps 0.
        pausedDelay_ = std::max(0.0, *startAt_ - Time::unscaledTime());
        startAt_.reset();
    }
    paused_ = true;
}

void AudioSource::UnPause() {
    // Only a preceding Pause makes this act; Play, PlayDelayed and Stop clear the flag.
    if (!paused_) return;
    paused_ = false;
    if (MainState() == AL_PAUSED) alSourcePlay(voice_);
    for (const Shot& shot : shots_)
        if (StateOf(shot.voice) == AL_PAUSED) alSourcePlay(shot.voice);
    if (pausedDelay_) startAt_ = Time::unscaledTime() + *pausedDelay_;
    pausedDelay_.reset();
}

void AudioSource::Stop() {
    startAt_.reset();
    pausedDelay_.reset();
    paused_ = false;
    if (voice_) alSourceRewind(voice_);
    // Rewound voices are back in AL_INITIAL, so ReclaimShots deletes them all, paused ones
    // included; the main voice is kept for the next Play.
    for (const Shot& shot : shots_) alSourceRewind(shot.voice);
    ReclaimShots();
}

float AudioSource::time() const {
    int state = MainState();
    // A stopped or not yet started sound reports 0. Otherwise an offset of 22050 samples at 44100
    // Hz gives 0.5 seconds.
    if (!clip_ || clip_->frequency() <= 0 || (state != AL_PLAYING && state != AL_PAUSED)) return 0.0f;
    ALint offset = 0;
    alGetSourcei(voice_, AL_SAMPLE_OFFSET, &offset);
    return float(double(offset) / clip_->frequency());
}

// A delayed start still waiting counts as playing; a paused sound does not.
bool AudioSource::isPlaying() const { return startAt_.has_value() || MainState() == AL_PLAYING; }

void AudioSource::Update() {
    if (startAt_ && Time::unscaledTime() >= *startAt_) {
        // Cleared before starting, so the delay fires once.
        startAt_.reset();
        StartMain();
    }
    ReclaimShots();
}

void AudioSource::ReclaimShots() {
    std::erase_if(shots_, [](const Shot& shot) {
        int state = StateOf(shot.voice);
        // Paused shots are kept, since UnPause has to find them again.
        if (state == AL_PLAYING || state == AL_PAUSED) return false;
        alDeleteSources(1, &shot.voice);
        return true;
    });
}

}  // namespace engine
