#pragma once
#include <memory>
#include <string>

#include "engine/core/StaticEvent.h"
#include "engine/media/MediaTypes.h"
#include "engine/media/MediaComponent.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// Where a clip player's path points.
enum class MediaPathType {
    AbsolutePathOrURL,  // a file path (made absolute) or a file, http or https address
    RelativeToAssets,   // a file under the assets folder, with no way out of it
};

// The clip player: plays a file or address with its sound (mpv's own audio output) and keeps
// the newest frame in its render texture, which a RawImage shows. Its events (ready, started,
// first frame, finished, buffering, error) reach the listeners of `events` on the main thread,
// from its Update.
//
// Authored: "loop" (start over at the end; no Finished then), "scaleMode" (how a clip of
// another shape sits in the texture: Fit with black bars, Fill cropped, Stretch), "frameWidth"
// and "frameHeight" (the texture made at Awake when code has not given one before).
class ClipPlayer : public MediaComponent {
public:
    using EventList = StaticEvent<ClipPlayer*, MediaEvent, MediaError>;

    // Replaces what plays. A path that cannot be played gives one Error event.
    void OpenMedia(MediaPathType pathType, const std::string& path, bool autoPlay = true);
    void Play();
    void Pause();
    void Stop();

    EventList& Events() { return events_; }

    bool loop = false;
    ScaleMode scaleMode = ScaleMode::Fit;
    int frameWidth = 1280;
    int frameHeight = 720;

    bool IsPlaying() const { return player_ && player_->IsPlaying(); }

    static void Reflect(TypeBuilder<ClipPlayer>& t);

protected:
    void Awake() override;

private:
    EventList events_;
};

}  // namespace engine

template <>
struct engine::EnumNames<engine::ScaleMode> {
    static std::vector<std::pair<const char*, engine::ScaleMode>> Get() {
        return {{"Fit", engine::ScaleMode::Fit}, {"Fill", engine::ScaleMode::Fill}, {"Stretch", engine::ScaleMode::Stretch}};
    }
};
