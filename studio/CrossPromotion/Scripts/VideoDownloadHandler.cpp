/*
 * Fills one cache path with a whole MP4 clip, in a coroutine run by monoParser. An attempt waits
 * out the backoff, accepts a valid file already on disk, or else takes from the retry budget,
 * requests the url, checks the bytes and writes them. The constructor and Fail both go through
 * Download, so a retry repeats the same steps in a new coroutine. The state, last error and
 * backoff carry over from one attempt to the next.
 */
#include "studio/CrossPromotion/Scripts/VideoDownloadHandler.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Mp4Check.h"
#include "engine/net/RetryBudget.h"
#include "engine/time/Time.h"
#include "studio/Shared/Scripts/WebClient.h"

namespace Tarn::CrossPromotion {
namespace {

// Writes under a temporary name and renames, so the cache path only ever holds a whole file
// (a cached file is never fetched again). Empty on success, else why not.
std::string WriteWholeFile(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // A failure here is not checked on its own: opening the file below then fails and reports it.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The temporary file sits beside its target, so the rename stays within one folder.
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (out) out.flush();
        if (!out) {
            // The reason is read before the removal, which could overwrite errno.
            std::string why = std::strerror(errno);
            fs::remove(temporary, ec);
            return engine::Format("cannot write {0}: {1}", temporary, why);
        }
    }
    // The inner block has closed the stream by now, so the complete file is what gets renamed.
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return engine::Format("cannot rename {0} to {1}: {2}", temporary, path, ec.message());
    }
    return {};
}

}  // namespace

// The coroutine works on this handler's members, so the handler must stay alive as long as
// monoParser may run it. monoParser must not be null, as it is used at once.
VideoDownloadHandler::VideoDownloadHandler(engine::Component* monoParser, std::string videoPath, std::string url,
                                           bool autoRetry)
    : monoParser(monoParser), videoPath(std::move(videoPath)), url(std::move(url)), autoRetry(autoRetry) {
    Download();
}

void VideoDownloadHandler::Download() {
    state = State::Downloading;
    monoParser->StartCoroutine(Downloading());
}

engine::Routine VideoDownloadHandler::Downloading() {
    // A first attempt normally passes straight through; after a failure this is where the retry is
    // held back.
    if (!backoff.Ready(engine::Time::unscaledTime()))
        co_await engine::WaitUntil([this] { return backoff.Ready(engine::Time::unscaledTime()); });
    std::error_code ec;
    if (std::filesystem::is_regular_file(videoPath, ec)) {
        // A file cut or damaged under its name would count as cached for good: it is fetched again.
        std::string damaged = engine::Mp4Check::File(videoPath);
        if (damaged.empty()) {
            engine::Log::Info(engine::Format("VideoDownloadHandler -> Video @{0} Is Already Cached @{1}", url, videoPath));
            state = State::Succeeded;
            co_return;
        }
        engine::Log::Warning(engine::Format("VideoDownloadHandler -> Cached video @{0} is not a whole clip ({1}); "
                                            "it is fetched again", videoPath, damaged));
        // With the damaged file gone, control falls through to the download below.
        std::filesystem::remove(videoPath, ec);
    }
    // Taken only once a download is really needed, so a cached clip costs no budget. Success hands
    // it back further down, while the failure paths return without doing so.
    auto& budget = engine::net::RetryBudget::Background();
    if (!budget.Take(engine::Time::unscaledTime()))
        co_await engine::WaitUntil([&budget] { return budget.Take(engine::Time::unscaledTime()); });
    // Shared with the completion, which may outlive this routine.
    auto response = std::make_shared<std::optional<Shared::WebResult>>();
    Shared::WebClient::Current().Get(url, [response](const Shared::WebResult& r) { *response = r; });
    co_await engine::WaitUntil([answer = response.get()] { return answer->has_value(); });

    const Shared::WebResult& result = **response;
    if (!result.success) {
        Fail(result.error);
        co_return;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(result.body.data());
    // The body is checked in memory before anything is written, so a truncated answer never
    // reaches the cache path. An empty result means the clip is whole.
    if (std::string cut = engine::Mp4Check::Bytes({bytes, result.body.size()}); !cut.empty()) {
        Fail("not a whole MP4 file: " + cut);
        co_return;
    }
    if (std::string error = WriteWholeFile(videoPath, result.body); !error.empty()) {
        Fail(error);
        co_return;
    }
    engine::Log::Info(engine::Format("VideoDownloadHandler -> Video @{0} Download Succeeded & Cached @{1}", url, videoPath));
    budget.Return();
    backoff.Succeed();
    state = State::Succeeded;
}

void VideoDownloadHandler::Fail(const std::string& error) {
    // The failure is recorded before Download runs, because the new coroutine asks the same
    // backoff when it may start. Its result also decides whether this failure is logged.
    if (backoff.Fail(engine::Time::unscaledTime()))
        engine::Log::Error(engine::Format("VideoDownloadHandler -> Error Downloading Video @{0} -> {1}", url, error) +
                           backoff.StreakNote());
    lastError = error;
    // Set before the retry, since Download puts the state back to Downloading; the other order
    // would leave a running retry marked as failed.
    state = State::Failed;
    if (autoRetry) Download();
}

}  // namespace Tarn::CrossPromotion
