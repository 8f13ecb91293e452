/*
 * Answers image lookups from a memory map first and from one file per URL second. Storing a sprite
 * fills the map at once but only queues its device write. The coroutine begun in Start takes that
 * queue one entry at a time: it encodes the sprite, hands the text to a worker thread and waits
 * for the task before taking the next. Workers get their own copies of path and data and touch no
 * member, so the map and the queue stay with the calling thread. Threads stay in writers_ until
 * they are joined.
 */
#include "kit/Utilities/Scripts/ImageCacheManager.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <typeinfo>

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/Url.h"
#include "engine/scene/GameObject.h"
#include "kit/Utilities/Scripts/SpriteConvertUtils.h"

namespace Tessarin::Utilities {
namespace {

// Gives the log a readable type name; when demangling fails, the raw name from typeid is used
// instead.
std::string ErrorTypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so it has to be released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

// Through a file of its own name and a rename. Cache file names never hold a '.', so the
// temporary names cannot meet a cache file.
void WriteWholeFile(const std::string& path, const std::string& data) {
    // The process id and this counter keep temporary names apart, even when two threads write the
    // same path at once.
    static std::atomic<unsigned> counter{0};
    const std::string temporary = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    auto fail = [&](const char* what) {
        // Read before unlink, which may overwrite errno.
        const int code = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(code, std::generic_category(), what);
    };
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("open");
    // write may take fewer bytes than asked, so the loop goes on from `written`; an interrupted
    // call is simply repeated. Empty data skips the loop and leaves an empty file.
    for (std::size_t written = 0; written < data.size();) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of zero sets no errno, so one is supplied for the exception.
            if (n == 0) errno = EIO;
            ::close(fd);
            fail("write");
        }
        written += static_cast<std::size_t>(n);
    }
    // close can report a delayed write error, so it has to succeed before the rename puts the file
    // in place.
    if (::close(fd) != 0) fail("close");
    // The temporary file lies in the target's own folder, which keeps the rename within one file
    // system, where it replaces the target in one step.
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("rename");
}

}  // namespace

engine::Ref<ImageCacheManager> ImageCacheManager::instance_;

ENGINE_COMPONENT(ImageCacheManager);

void ImageCacheManager::Reflect(engine::TypeBuilder<ImageCacheManager>& t) {
    t.Field("urlPrefix", &ImageCacheManager::urlPrefix)
        .Field("cacheInMemory", &ImageCacheManager::cacheInMemory)
        .Field("cacheInDevice", &ImageCacheManager::cacheInDevice);
}

// Destroying a joinable std::thread ends the process, so the threads are joined here too; after
// OnDestroy has run, the list is already empty and this does nothing.
ImageCacheManager::~ImageCacheManager() { JoinWriters(true); }

// The first component to wake becomes the instance; a later one has its whole game object
// destroyed.
void ImageCacheManager::Awake() {
    if (!instance_)
        instance_ = this;
    else if (instance_.get() != this)
        engine::Destroy(&gameObject());
    engine::DontDestroyOnLoad(&gameObject());
}

void ImageCacheManager::Start() { StartCoroutine(SavingLocalCache()); }

void ImageCacheManager::OnDestroy() { JoinWriters(true); }

// A device hit is put into memory as well, so the next lookup skips reading and decoding.
// cacheInDevice governs writing only: files already there are still read when it is off.
engine::SpritePtr ImageCacheManager::GetImage(const std::string& url) {
    if (auto it = memoryCache.find(url); it != memoryCache.end() && it->second) {
        engine::Log::Info("ImageCacheManager -> Image is in Memory Cache");
        return it->second;
    }
    engine::SpritePtr sprite = LoadLocal(url);
    if (!sprite) {
        engine::Log::Info("ImageCacheManager -> Image is not Cached");
        return nullptr;
    }
    engine::Log::Info("ImageCacheManager -> Image is in Device Cache");
    if (cacheInMemory) memoryCache.try_emplace(url, sprite);
    return sprite;
}

// The map takes its copy first, because the queue then moves the sprite away.
void ImageCacheManager::CacheImage(const std::string& url, engine::SpritePtr sprite) {
    if (cacheInMemory) memoryCache.try_emplace(url, sprite);
    if (cacheInDevice) deviceCache.push_back({url, std::move(sprite)});
}

engine::SpritePtr ImageCacheManager::LoadLocal(const std::string& url) {
    auto path = CachePath(url);
    if (!path) return nullptr;
    std::ifstream file(*path, std::ios::binary);
    if (!file) return nullptr;
    std::ostringstream text;
    text << file.rdbuf();
    engine::SpritePtr sprite = SpriteConvertUtils::StringToSprite(text.str());
    if (!sprite) engine::Log::Warning("ImageCacheManager -> The cache file is damaged and counts as not cached: " + *path);
    return sprite;
}

std::string ImageCacheManager::ConvertUrlToFileName(const std::string& url) const {
    // Each occurrence of the prefix is cut, not just a leading one. With urlPrefix "x/",
    // "x/a/b-1.png" becomes "a/b-1.png" and finally "a_b_1_png". An empty prefix is skipped
    // because find would match it forever.
    std::string name = url;
    if (!urlPrefix.empty())
        for (auto at = name.find(urlPrefix); at != std::string::npos; at = name.find(urlPrefix, at))
            name.erase(at, urlPrefix.size());
    // Decoding has to come before the replacement, or an escaped slash (%2F) would turn into "_2F"
    // instead of "_".
    name = engine::net::UrlDecode(name);
    // An escaped NUL would cut the name short where the file system reads it.
    for (char& c : name)
        if (c == ':' || c == '/' || c == '?' || c == '.' || c == '%' || c == '-' || c == '\0') c = '_';
    return name;
}

std::optional<std::string> ImageCacheManager::CachePath(const std::string& url) const {
    // Separators and dots are gone from the name, so it always names a file inside the folder;
    // only an empty name would name the folder itself.
    std::string name = ConvertUrlToFileName(url);
    if (name.empty()) return std::nullopt;
    return engine::Application::persistentDataPath() + "/" + name;
}

engine::net::Task<> ImageCacheManager::WriteAsync(const std::string& path, std::string data) {
    JoinWriters(false);
    engine::net::TaskSource<> done;
    // Captures copies and not `this`, since the caller's strings may be gone before the thread
    // runs.
    std::thread thread([path, data = std::move(data), done] {
        try {
            WriteWholeFile(path, data);
        } catch (const std::exception& error) {
            // An exception that leaves a thread's function ends the process, so it is turned into
            // a log line here.
            engine::Log::Error(engine::Format("Error Writing Data @ {0} -> {1} | {2}", path, ErrorTypeName(error), error.what()));
        }
        // Reached after a failure too; otherwise SavingLocalCache would wait forever and the queue
        // would stall.
        done.SetResult({});
    });
    writers_.push_back({std::move(thread), done.GetTask()});
    return done.GetTask();
}

engine::Routine ImageCacheManager::SavingLocalCache() {
    for (;;) {
        if (deviceCache.empty()) {
            co_await engine::NextFrame();
            continue;
        }
        CacheEntry entry = std::move(deviceCache.front());
        deviceCache.pop_front();
        auto path = CachePath(entry.url);
        // Encoding runs here in the coroutine; only the file write is moved to the worker.
        std::string data = SpriteConvertUtils::SpriteToString(entry.sprite, true);
        if (!path || data.empty()) {
            engine::Log::Warning("ImageCacheManager -> Nothing to write for " + entry.url);
            continue;
        }
        engine::net::Task<> written = WriteAsync(*path, std::move(data));
        // Waiting for each write keeps two entries for one URL in queue order, so the later one
        // ends up in the file.
        co_await engine::WaitUntil([&written] { return written.IsDone(); });
        JoinWriters(false);
    }
}

// Without `wait`, only threads whose task is done are joined. Setting the result is their last
// statement, so that join hardly blocks; with `wait`, it blocks until each write has ended.
void ImageCacheManager::JoinWriters(bool wait) {
    std::erase_if(writers_, [wait](Writer& writer) {
        if (!wait && !writer.written.IsDone()) return false;
        writer.thread.join();
        return true;
    });
}

}  // namespace Tessarin::Utilities
