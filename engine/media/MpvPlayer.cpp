#include "engine/media/MpvPlayer.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SerialWorker.h"
#include "engine/media/MpvLibrary.h"

namespace engine {
namespace {

constexpr std::uint64_t kDefaultFrameSize = (std::uint64_t{1280} << 32) | 720;

// The location mpv is given, or none for an address kind that is not played. Only file
// paths and web addresses reach mpv: its other protocols (lavfi graphs, memory, subprocess
// hooks) are not for clips that come from the network.
std::optional<std::string> PlayableLocation(std::string_view location) {
    auto scheme = location.find("://");
    if (scheme == std::string_view::npos) {
        std::error_code ec;
        auto path = std::filesystem::absolute(std::filesystem::path(location), ec);
        return ec ? std::string(location) : path.string();
    }
    std::string kind(location.substr(0, scheme));
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
    if (kind == "file" || kind == "http" || kind == "https") return std::string(location);
    return std::nullopt;
}

MediaError ErrorOf(int mpvError) {
    switch (mpvError) {
        case MPV_ERROR_LOADING_FAILED: return MediaError::LoadFailed;
        case MPV_ERROR_UNKNOWN_FORMAT: return MediaError::UnknownFormat;
        case MPV_ERROR_NOTHING_TO_PLAY: return MediaError::NothingToPlay;
        default: return MediaError::PlaybackFailed;
    }
}

void SetOption(const MpvLibrary& lib, mpv_handle* mpv, const char* name, const std::string& value) {
    int rc = lib.set_option_string(mpv, name, value.c_str());
    if (rc < 0) Log::Warning(Format("MpvPlayer -> option {0}={1} refused: {2}", name, value, lib.error_string(rc)));
}

// Cores are made one after another on one thread, the first after loading libmpv. While the
// library comes in, the dynamic loader's lock is taken again and again, and a thread started
// then waits for it: the main thread starts no thread per core.
SerialWorker& CoreMaker() {
    static SerialWorker maker;
    return maker;
}

}  // namespace

MpvPlayer::MpvPlayer(const MediaOptions& options) : frameSize_(kDefaultFrameSize) {
    creation_ = CoreMaker().Post([this, options] { CreateCore(options); });
}

void MpvPlayer::CreateCore(const MediaOptions& options) {
    lib_ = MpvLibrary::Get();
    if (!lib_) return;
    mpv_ = lib_->create();
    if (!mpv_) {
        Log::Error("MpvPlayer -> mpv could not be created");
        return;
    }
    SetOption(*lib_, mpv_, "vo", "libmpv");
    if (!options.audioOutput.empty()) SetOption(*lib_, mpv_, "ao", options.audioOutput);
    SetOption(*lib_, mpv_, "network-timeout", std::to_string(options.networkTimeoutSeconds));
    SetOption(*lib_, mpv_, "terminal", "no");
    SetOption(*lib_, mpv_, "config", "no");
    SetOption(*lib_, mpv_, "load-scripts", "no");
    SetOption(*lib_, mpv_, "ytdl", "no");
    SetOption(*lib_, mpv_, "input-default-bindings", "no");
    SetOption(*lib_, mpv_, "idle", "yes");
    SetOption(*lib_, mpv_, "hwdec", "no");
    if (options.decoderThreads > 0) SetOption(*lib_, mpv_, "vd-lavc-threads", std::to_string(options.decoderThreads));
    // mpv's own playlist parser would turn a text file into addresses to fetch.
    SetOption(*lib_, mpv_, "demuxer", "lavf");
    SetOption(*lib_, mpv_, "sub-auto", "no");
    SetOption(*lib_, mpv_, "audio-file-auto", "no");
    SetOption(*lib_, mpv_, "cover-art-auto", "no");
    // The built-in scripts each run a Lua state on a thread of their own; nothing here uses them.
    for (const char* script : {"osc", "load-stats-overlay", "load-osd-console", "load-auto-profiles"})
        SetOption(*lib_, mpv_, script, "no");
    // Scaling threads default to one per core, each with its own malloc arena holding frame-sized
    // buffers; one is enough for clips of at most 720p, drawn off the main thread.
    SetOption(*lib_, mpv_, "zimg-threads", "1");
    // The read-ahead cache of addresses defaults to 150 MB forward and 50 MB back; a clip needs
    // a few seconds of it. Local files are read as they play.
    SetOption(*lib_, mpv_, "demuxer-max-bytes", "16MiB");
    SetOption(*lib_, mpv_, "demuxer-max-back-bytes", "4MiB");
    // Keeping the audio output across clips makes each new clip wait for the old one's
    // buffered sound to drain.
    SetOption(*lib_, mpv_, "gapless-audio", "no");
    if (lib_->initialize(mpv_) < 0) {
        Log::Error("MpvPlayer -> mpv could not be initialised");
        lib_->terminate_destroy(mpv_);
        mpv_ = nullptr;
        return;
    }
    lib_->request_log_messages(mpv_, "error");
    lib_->observe_property(mpv_, 0, "paused-for-cache", MPV_FORMAT_FLAG);

    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (lib_->render_context_create(&render_, mpv_, params) < 0) {
        Log::Error("MpvPlayer -> mpv's software renderer could not be created");
        render_ = nullptr;
        return;
    }
    lib_->render_context_set_update_callback(
        render_,
        [](void* self) {
            auto* player = static_cast<MpvPlayer*>(self);
            std::lock_guard lock(player->renderMutex_);
            player->renderUpdate_ = true;
            player->renderWake_.notify_one();
        },
        this);
    renderThread_ = std::thread([this] { RenderLoop(); });
}

MpvPlayer::~MpvPlayer() {
    if (creation_.valid()) creation_.wait();
    if (renderThread_.joinable()) {
        {
            std::lock_guard lock(renderMutex_);
            renderQuit_ = true;
        }
        renderWake_.notify_one();
        renderThread_.join();
    }
    // The render context must go before its core.
    if (render_) lib_->render_context_free(render_);
    if (mpv_) lib_->terminate_destroy(mpv_);
}

bool MpvPlayer::CoreReady() {
    if (creation_.valid()) {
        if (creation_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        AwaitCore();
    }
    return mpv_ != nullptr;
}

void MpvPlayer::AwaitCore() {
    if (!creation_.valid()) return;
    creation_.get();
    ApplyScaleMode();
}

// Requests are synchronous like loadfile: mpv runs a synchronous call at once but queues an
// asynchronous one, so a queued stop would land after the loadfile that follows it. Before
// the core is made there is nothing to stop or set: Open applies the media's settings.
void MpvPlayer::Command(std::initializer_list<const char*> args) {
    if (!CoreReady()) return;
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    lib_->command(mpv_, argv.data());
}

void MpvPlayer::SetProperty(const char* name, const char* value) {
    if (!CoreReady()) return;
    lib_->set_property_string(mpv_, name, value);
}

void MpvPlayer::ResetMediaState() {
    entry_ = 0;
    entryActive_ = false;
    pendingError_.reset();
    restarted_ = started_ = firstFrameRaised_ = buffering_ = false;
}

void MpvPlayer::Open(std::string_view location, bool autoPlay) {
    AwaitCore();
    ResetMediaState();
    location_ = std::string(location);
    paused_ = !autoPlay;
    auto playable = location.empty() ? std::nullopt : PlayableLocation(location);
    if (!mpv_ || !playable) {
        pendingError_ = !mpv_ || location.empty() ? MediaError::LoadFailed : MediaError::Unsupported;
        Command({"stop"});
        return;
    }
    SetProperty("pause", paused_ ? "yes" : "no");
    SetProperty("loop-file", loop_ ? "inf" : "no");
    const char* argv[] = {"loadfile", playable->c_str(), "replace", nullptr};
    mpv_node result{};
    int rc = lib_->command_ret(mpv_, argv, &result);
    if (rc < 0) {
        pendingError_ = ErrorOf(rc);
        return;
    }
    if (result.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < result.u.list->num; ++i)
            if (std::string_view(result.u.list->keys[i]) == "playlist_entry_id")
                entry_ = result.u.list->values[i].u.int64;
    lib_->free_node_contents(&result);
}

void MpvPlayer::Play() {
    paused_ = false;
    SetProperty("pause", "no");
}

void MpvPlayer::Pause() {
    paused_ = true;
    SetProperty("pause", "yes");
}

void MpvPlayer::Stop() {
    ResetMediaState();
    Command({"stop"});
}

void MpvPlayer::SetLoop(bool loop) {
    loop_ = loop;
    SetProperty("loop-file", loop ? "inf" : "no");
}

void MpvPlayer::SetFrameSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    frameSize_.store((std::uint64_t(width) << 32) | std::uint32_t(height));
}

void MpvPlayer::SetScaleMode(ScaleMode mode) {
    scaleMode_ = mode;
    ApplyScaleMode();
}

void MpvPlayer::ApplyScaleMode() {
    if (!scaleMode_) return;
    SetProperty("keepaspect", *scaleMode_ == ScaleMode::Stretch ? "no" : "yes");
    SetProperty("panscan", *scaleMode_ == ScaleMode::Fill ? "1.0" : "0.0");
}

void MpvPlayer::Raise(MediaEvent event, MediaError error) {
    if (listener_) listener_(event, error);
}

void MpvPlayer::Fail(MediaError error, std::string_view detail) {
    Log::Error(Format("MpvPlayer -> Can't play {0}: {1}", location_, detail));
    ResetMediaState();
    Raise(MediaEvent::Error, error);
}

void MpvPlayer::RaiseStartedWhenDue() {
    if (entryActive_ && restarted_ && !paused_ && !started_) {
        started_ = true;
        Raise(MediaEvent::Started);
    }
}

bool MpvPlayer::TakeFrame(Bitmap& into) { return firstFrameRaised_ && frames_.Take(into); }

bool MpvPlayer::TakeFrame(Texture& into) {
    // Swapped straight into the texture, whose old pixels the renderer reuses: three frame
    // buffers in all. Frames arrive with every alpha set to 255.
    return firstFrameRaised_ && frames_.Fresh() && frames_.Take(into.EditOpaquePixels());
}

void MpvPlayer::Poll() {
    if (pendingError_) {
        auto error = *pendingError_;
        Fail(error, error == MediaError::Unsupported ? "unsupported address" : "nothing to open");
    }
    while (CoreReady()) {
        const mpv_event* event = lib_->wait_event(mpv_, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        Handle(*event);
    }
    // mpv restarts playback only once this media's first frame is drawn; frames published
    // before it began belong to the media it replaced.
    if (entryActive_ && restarted_ && !firstFrameRaised_ && frames_.Published() > framesAtStart_) {
        firstFrameRaised_ = true;
        Raise(MediaEvent::FirstFrame);
    }
    RaiseStartedWhenDue();
}

void MpvPlayer::Handle(const mpv_event& event) {
    switch (event.event_id) {
        case MPV_EVENT_START_FILE:
            if (entry_ != 0 && static_cast<mpv_event_start_file*>(event.data)->playlist_entry_id == entry_) {
                entryActive_ = true;
                frames_.Discard();
                framesAtStart_ = frames_.Published();
            }
            break;
        case MPV_EVENT_FILE_LOADED:
            if (entryActive_) Raise(MediaEvent::Ready);
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (entryActive_) {
                restarted_ = true;
                RaiseStartedWhenDue();
            }
            break;
        case MPV_EVENT_END_FILE:
            HandleEndFile(event);
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* property = static_cast<mpv_event_property*>(event.data);
            if (!entryActive_ || !property->data) break;
            if (std::string_view(property->name) == "paused-for-cache") {
                bool waiting = *static_cast<int*>(property->data) != 0;
                if (waiting && !buffering_) Raise(MediaEvent::Buffering);
                buffering_ = waiting;
            }
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            auto* message = static_cast<mpv_event_log_message*>(event.data);
            std::string_view text = message->text;
            if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
            Log::Warning(Format("MpvPlayer -> mpv [{0}] {1}", message->prefix, text));
            break;
        }
        default:
            break;
    }
}

void MpvPlayer::HandleEndFile(const mpv_event& event) {
    auto* end = static_cast<mpv_event_end_file*>(event.data);
    if (entry_ == 0 || end->playlist_entry_id != entry_) return;
    switch (end->reason) {
        case MPV_END_FILE_REASON_EOF:
            entryActive_ = false;
            entry_ = 0;
            Raise(MediaEvent::Finished);
            break;
        case MPV_END_FILE_REASON_ERROR:
            Fail(ErrorOf(end->error), lib_->error_string(end->error));
            break;
        case MPV_END_FILE_REASON_REDIRECT:
            // A playlist: its entries would be played as new media nobody asked for.
            Command({"stop"});
            Fail(MediaError::Unsupported, "playlists are not played");
            break;
        default:
            entryActive_ = false;
            entry_ = 0;
            break;
    }
}

void MpvPlayer::RenderLoop() {
    std::unique_lock lock(renderMutex_);
    for (;;) {
        renderWake_.wait(lock, [this] { return renderUpdate_ || renderQuit_; });
        if (renderQuit_) return;
        renderUpdate_ = false;
        lock.unlock();
        if (lib_->render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) {
            // Without a queued video frame mpv would only paint its black background.
            mpv_render_frame_info info{};
            mpv_render_param query = {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
            if (lib_->render_context_get_info(render_, query) >= 0 && (info.flags & MPV_RENDER_FRAME_INFO_PRESENT))
                RenderFrame();
        }
        lock.lock();
    }
}

void MpvPlayer::RenderFrame() {
    std::uint64_t size = frameSize_.load();
    int dims[2] = {int(size >> 32), int(size & 0xffffffffu)};
    Bitmap& back = frames_.Back(dims[0], dims[1]);
    std::size_t stride = std::size_t(dims[0]) * 4;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, dims},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, back.pixels.data()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (lib_->render_context_render(render_, params) < 0) return;
    // rgb0 leaves the fourth byte undefined; the bitmap is opaque RGBA.
    std::uint8_t* p = back.pixels.data();
    for (std::size_t i = 3, n = back.pixels.size(); i < n; i += 4) p[i] = 255;
    frames_.Publish();
}

}  // namespace engine
