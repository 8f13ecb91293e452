#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/media/FrameExchange.h"
#include "engine/media/MediaTypes.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Texture.h"

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

namespace engine {

struct MpvLibrary;

// One libmpv core: opens a file or address, decodes it with sound through mpv's own audio
// output, and draws its frames on a render thread of its own into RGBA bitmaps of the frame
// size, placed by the scale mode. The main thread calls Poll() once per frame, which delivers
// the events of the current media to the listener, and takes the newest finished frame with
// TakeFrame (a buffer swap, no copy). Events of media replaced by a later Open or ended by
// Stop are dropped. Every other call is main-thread only and is carried out in call order,
// before it returns (it waits for mpv's core to finish its current step, not for the media).
// mpv's core is made on a thread of its own, as it takes a scene's load tens of milliseconds
// (the first player's also loads libmpv): the first Open waits for it; settings made before
// are applied once it is there.
class MpvPlayer {
public:
    using Listener = std::function<void(MediaEvent, MediaError)>;

    explicit MpvPlayer(const MediaOptions& options = MediaOptions::Defaults());
    ~MpvPlayer();
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    void SetListener(Listener listener) { listener_ = std::move(listener); }

    // An absolute file path, or a file, http or https address. A relative path is taken from
    // the working folder. Replaces what plays; with autoPlay off it opens paused.
    void Open(std::string_view location, bool autoPlay);
    void Play();
    void Pause();
    void Stop();

    void SetLoop(bool loop);
    // Frame size in pixels (default 1280x720); takes effect from the next frame drawn.
    void SetFrameSize(int width, int height);
    void SetScaleMode(ScaleMode mode);

    void Poll();
    // Swaps the newest frame of the current media into `into` (its old storage is reused for
    // later frames); false when none is newer than the last taken. Frames of earlier media
    // are never handed out, so a stopped player keeps showing its last frame.
    bool TakeFrame(Bitmap& into);
    // The same into a render texture: its pixels are swapped, not copied.
    bool TakeFrame(Texture& into);
    std::uint64_t FramesDrawn() const { return frames_.Published(); }

    bool IsPlaying() const { return started_ && !paused_ && entry_ != 0; }

private:
    void CreateCore(const MediaOptions& options);
    // Whether the core is made (false while it is being made, or when it could not be).
    bool CoreReady();
    void AwaitCore();
    void ApplyScaleMode();
    void Command(std::initializer_list<const char*> args);
    void SetProperty(const char* name, const char* value);
    void Handle(const mpv_event& event);
    void HandleEndFile(const mpv_event& event);
    void Raise(MediaEvent event, MediaError error = MediaError::None);
    void Fail(MediaError error, std::string_view detail);
    void RaiseStartedWhenDue();
    void ResetMediaState();
    void RenderLoop();
    void RenderFrame();

    Listener listener_;
    // Written while the core is made, read by the others once that has been awaited.
    const MpvLibrary* lib_ = nullptr;
    mpv_handle* mpv_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::future<void> creation_;  // the core's making; valid until awaited
    std::optional<ScaleMode> scaleMode_;

    std::string location_;
    std::int64_t entry_ = 0;        // mpv's playlist entry of the current media, 0 when none
    bool entryActive_ = false;      // mpv has begun that entry (its later events are ours)
    std::optional<MediaError> pendingError_;  // refused before reaching mpv; raised by Poll
    bool loop_ = false;
    bool paused_ = false;
    bool restarted_ = false;
    bool started_ = false;
    bool firstFrameRaised_ = false;
    bool buffering_ = false;
    std::uint64_t framesAtStart_ = 0;

    FrameExchange frames_;
    std::atomic<std::uint64_t> frameSize_;  // width << 32 | height
    std::mutex renderMutex_;
    std::condition_variable renderWake_;
    bool renderUpdate_ = false;
    bool renderQuit_ = false;
    std::thread renderThread_;
};

}  // namespace engine
