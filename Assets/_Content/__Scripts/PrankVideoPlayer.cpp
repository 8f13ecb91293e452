/*
 * Passes play and stop requests to a clip player and turns that player's start and error events
 * into static signals, which GameController's handlers act on. Listening begins in Start and ends
 * in OnDestroy; other media events raise nothing.
 */
#include "Assets/_Content/__Scripts/PrankVideoPlayer.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace com::Brackenlow::Snortlock {

using engine::MediaEvent;

engine::StaticEvent<> PrankVideoPlayer::OnVideoStart;
engine::StaticEvent<> PrankVideoPlayer::OnVideoFailure;

ENGINE_COMPONENT(PrankVideoPlayer);

void PrankVideoPlayer::Reflect(engine::TypeBuilder<PrankVideoPlayer>& t) {
    t.Field("mediaPlayer", &PrankVideoPlayer::mediaPlayer)
        .Method("Play", &PrankVideoPlayer::Play)
        .Method("Stop", &PrankVideoPlayer::Stop);
}

void PrankVideoPlayer::Start() {
    if (!mediaPlayer) return;
    mediaPlayer->Events().Subscribe(this, &PrankVideoPlayer::HandleMediaPlayerEvents);
    // Kept apart from the public field, so that OnDestroy unsubscribes from the same player even
    // if mediaPlayer has been pointed at another since.
    subscribed_ = mediaPlayer;
}

void PrankVideoPlayer::OnDestroy() {
    if (subscribed_) subscribed_->Events().Unsubscribe(this, &PrankVideoPlayer::HandleMediaPlayerEvents);
}

void PrankVideoPlayer::Play(const std::string& videoUrl) {
    engine::Log::Info(engine::Format("Playing Video: {0}", videoUrl));
    if (mediaPlayer) mediaPlayer->OpenMedia(engine::MediaPathType::AbsolutePathOrURL, videoUrl, true);
}

void PrankVideoPlayer::Stop() {
    if (mediaPlayer) mediaPlayer->Stop();
}

void PrankVideoPlayer::HandleMediaPlayerEvents(engine::ClipPlayer*, MediaEvent eventType, engine::MediaError) {
    if (eventType == MediaEvent::Error)
        OnVideoFailure.Raise();
    else if (eventType == MediaEvent::Started)
        OnVideoStart.Raise();
}

}  // namespace com::Brackenlow::Snortlock
