/*
 * Exposes the player's settings to scenes and forwards Play and Stop to the inherited player_. The
 * target texture's size is remembered in width_ and height_, and each Play hands that size, the
 * loop flag and the chosen source to player_.
 */
#include "engine/media/VideoPlayer.h"

#include <algorithm>

namespace engine {

ENGINE_COMPONENT(VideoPlayer);

void VideoPlayer::Reflect(TypeBuilder<VideoPlayer>& t) {
    t.Field("source", &VideoPlayer::source)
        .Field("clip", &VideoPlayer::clip)
        .Field("url", &VideoPlayer::url)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("targetTextureName", &VideoPlayer::targetTextureName)
        .Method("Play", &VideoPlayer::Play)
        .Method("Stop", &VideoPlayer::Stop);
}

void VideoPlayer::Awake() {
    UseNamedTexture(width_, height_);
    KeepTargetSize();
    MediaComponent::Awake();
    if (playOnAwake) Play();
}

// A target given by code after Awake and released before the first Play keeps its size too.
void VideoPlayer::Start() { KeepTargetSize(); }

void VideoPlayer::KeepTargetSize() {
    // A missing or released texture leaves the last known size in place, so playing again draws at
    // that size.
    if (!targetTexture || targetTexture->Empty()) return;
    width_ = targetTexture->Width();
    height_ = targetTexture->Height();
}

void VideoPlayer::Play() {
    if (!player_) return;
    KeepTargetSize();
    // Size and loop are set before Open, so they already hold for the new media's first frame.
    player_->SetFrameSize(width_, height_);
    player_->SetLoop(isLooping);
    bool fromClip = source == VideoSource::VideoClip;
    player_->Open(fromClip ? (clip ? clip->originalPath : std::string()) : url, true);
}

void VideoPlayer::Stop() {
    if (player_) player_->Stop();
}

void DiscardContents(Texture& texture) {
    // Only the bytes are zeroed; the bitmap keeps its size.
    Bitmap& pixels = texture.EditPixels();
    std::fill(pixels.pixels.begin(), pixels.pixels.end(), std::uint8_t{0});
}

void ReleaseRenderTexture(Texture& texture) { texture.EditPixels() = Bitmap(); }

}  // namespace engine
