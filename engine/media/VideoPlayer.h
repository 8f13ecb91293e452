#pragma once
#include <memory>
#include <string>

#include "engine/media/MediaComponent.h"
#include "engine/media/VideoClip.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

enum class VideoSource { VideoClip, Url };

// The engine's own video player: plays a video clip asset or an address into its target
// texture, with the clip player's mpv core. Errors are logged by that core and stop playback.
//
// Authored: "source" (VideoClip or Url), "clip", "url", "isLooping", "playOnAwake" (off
// unless set).
class VideoPlayer : public MediaComponent {
public:
    VideoSource source = VideoSource::VideoClip;
    VideoClipPtr clip;
    std::string url;
    bool isLooping = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const { return player_ && player_->IsPlaying(); }

    static void Reflect(TypeBuilder<VideoPlayer>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    void KeepTargetSize();

    // Frames are drawn at the target texture's size; a released texture gets its last size back.
    int width_ = 1280;
    int height_ = 720;
};

// Render texture operations: forget the pixels (transparent black), and free their memory
// until something draws into the texture again.
void DiscardContents(Texture& texture);
void ReleaseRenderTexture(Texture& texture);

}  // namespace engine

template <>
struct engine::EnumNames<engine::VideoSource> {
    static std::vector<std::pair<const char*, engine::VideoSource>> Get() {
        return {{"VideoClip", engine::VideoSource::VideoClip}, {"Url", engine::VideoSource::Url}};
    }
};
