#pragma once
#include <string>

#include "engine/core/StaticEvent.h"
#include "engine/media/ClipPlayer.h"
#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Snortlock {

// Plays a prank clip from the cache through the clip player and turns its events into two
// app-wide signals: the clip began playing, the clip failed to play.
class PrankVideoPlayer : public engine::Component {
public:
    static engine::StaticEvent<> OnVideoStart;
    static engine::StaticEvent<> OnVideoFailure;

    engine::Ref<engine::ClipPlayer> mediaPlayer;

    void Play(const std::string& videoUrl);
    void Stop();
    void HandleMediaPlayerEvents(engine::ClipPlayer* mediaPlayer, engine::MediaEvent eventType, engine::MediaError code);

    static void Reflect(engine::TypeBuilder<PrankVideoPlayer>& t);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::ClipPlayer> subscribed_;  // the player whose event list holds our listener
};

}  // namespace com::Brackenlow::Snortlock
