#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// Plays clips on OpenAL voices: one main voice for the clip (Play, PlayDelayed, Pause,
// UnPause, Stop, time, isPlaying, loop) and extra voices for overlapping one-shots, which
// follow the source's volume, Pause, UnPause and Stop. Delayed starts fall due in the
// source's Update on the runtime's unscaled clock. Disabling the source stops it. Without an
// audio device every call is harmless and nothing sounds.
//
// Authored: "clip" (an audio file under the assets folder), "volume", "loop", "playOnAwake"
// (off unless set: a scene's tracks and effects wait to be asked for).
class AudioSource : public Component {
public:
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops what the main voice plays.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // 0..1
    bool loop() const { return loop_; }
    void SetLoop(bool loop);

    // Starts the clip from its beginning, restarting it when it already plays.
    void Play();
    // Stops the clip now and starts it from its beginning `delay` seconds later.
    void PlayDelayed(float delay);
    // Plays `clip` once at volume x volumeScale beside whatever else this source plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    void Stop();

    // Seconds into the clip of the main voice; 0 when stopped or not yet started.
    float time() const;
    // The main voice plays, or waits for its delayed start; false while paused.
    bool isPlaying() const;

    bool playOnAwake = false;

    static void Reflect(TypeBuilder<AudioSource>& t);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Shot {
        unsigned voice;
        float scale;
        std::shared_ptr<AudioClip> clip;
    };
    unsigned Voice();
    void StartMain();
    void ReclaimShots();
    int MainState() const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    unsigned voice_ = 0;
    std::optional<double> startAt_;     // delayed start on the runtime's clock
    std::optional<double> pausedDelay_; // what was left of the delay when paused
    bool paused_ = false;
    std::vector<Shot> shots_;
};

}  // namespace engine
