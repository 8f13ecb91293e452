/*
 * Ties the scene component to its player: Awake settles the texture, creates the player and
 * forwards its events, and the other methods pass requests on. Before Awake and after OnDestroy
 * there is no player, and requests are silently ignored.
 */
#include "engine/media/ClipPlayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace engine {

ENGINE_COMPONENT(ClipPlayer);

void ClipPlayer::Reflect(TypeBuilder<ClipPlayer>& t) {
    t.Field("loop", &ClipPlayer::loop)
        .Field("scaleMode", &ClipPlayer::scaleMode)
        .Field("frameWidth", &ClipPlayer::frameWidth)
        .Field("frameHeight", &ClipPlayer::frameHeight)
        .Field("targetTextureName", &ClipPlayer::targetTextureName)
        .Method("Play", &ClipPlayer::Play)
        .Method("Pause", &ClipPlayer::Pause)
        .Method("Stop", &ClipPlayer::Stop);
}

void ClipPlayer::Awake() {
    // A texture set by code wins, then the named one, and a new one is made only if neither
    // exists.
    UseNamedTexture(frameWidth, frameHeight);
    if (!targetTexture) targetTexture = Texture::Create(frameWidth, frameHeight, "clip player");
    MediaComponent::Awake();
    // Needs the player made by the base Awake just above. The texture's real size counts, as it
    // may differ from the authored one.
    player_->SetFrameSize(targetTexture->Width() > 0 ? targetTexture->Width() : frameWidth,
                          targetTexture->Height() > 0 ? targetTexture->Height() : frameHeight);
    player_->SetScaleMode(scaleMode);
    player_->SetListener([this](MediaEvent event, MediaError error) { events_.Raise(this, event, error); });
}

void ClipPlayer::OpenMedia(MediaPathType pathType, const std::string& path, bool autoPlay) {
    if (!player_) return;
    // The public fields are read again here, so changing loop or scaleMode during playback takes
    // effect at the next open.
    player_->SetLoop(loop);
    player_->SetScaleMode(scaleMode);
    if (pathType == MediaPathType::AbsolutePathOrURL) return player_->Open(path, autoPlay);
    // An empty location is refused by the player with one Error, like any other bad path.
    player_->Open(Assets::Resolve(path).value_or(""), autoPlay);
}

void ClipPlayer::Play() {
    if (player_) player_->Play();
}

void ClipPlayer::Pause() {
    if (player_) player_->Pause();
}

void ClipPlayer::Stop() {
    if (player_) player_->Stop();
}

}  // namespace engine
