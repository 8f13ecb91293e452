/*
 * Sends log lines to stderr, to an optional size-limited file and to registered sinks. The static
 * methods share one Registry, whose mutex guards the settings, the file and the sink list; the
 * on/off flag is an atomic outside it, so a disabled log returns from Write without locking. Sinks
 * run while that mutex is held, so a sink must not log or call another method that takes it.
 * LogCapture is itself a sink that collects lines under a mutex of its own.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool toStderr = true;
    LogLevel minimum = LogLevel::Info;
    std::ofstream file;
    std::string path;
    std::uintmax_t maxBytes = 0;
    std::uintmax_t bytes = 0;

    // Needs path and maxBytes set beforehand. A size that cannot be read, as for a new file,
    // counts as zero; a file already at the limit is moved aside before opening.
    void OpenFile() {
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        bytes = ec ? 0 : size;
        if (bytes >= maxBytes) Rotate();
        file.open(path, std::ios::app);
    }
    // Leaves the file closed, and both callers open it again afterwards. A failed rename is
    // ignored, so logging carries on.
    void Rotate() {
        if (file.is_open()) file.close();
        std::error_code ec;
        std::filesystem::rename(path, path + ".1", ec);
        bytes = 0;
    }
};

// "2026-12-25 13:04:05.123 " in local time.
std::string Timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // Appended where strftime stopped; the zero padding turns 7 milliseconds into ".007 ".
    std::snprintf(text + n, sizeof text - n, ".%03d ", static_cast<int>(millis));
    return text;
}

// Built on first use, so code that logs during static initialization finds it ready.
Registry& registry() {
    static Registry r;
    return r;
}

std::atomic<bool> g_enabled{true};

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    if (!g_enabled.load(std::memory_order_relaxed)) return;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if ((r.toStderr || r.file.is_open()) && level >= r.minimum) {
        std::string line = std::string("[") + LevelName(level) + "] ";
        line.append(message);
        line.push_back('\n');
        if (r.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
        if (r.file.is_open()) {
            std::string stamped = Timestamp() + line;
            // Checked before writing, so a line that would cross the limit opens the new file
            // instead. With a limit of 1000 and 950 bytes written, a 100-byte line rotates first.
            if (r.bytes + stamped.size() > r.maxBytes) {
                r.Rotate();
                r.file.open(r.path, std::ios::app);
            }
            // Flushed per line, so lines already logged are not left in the stream's buffer if the
            // process dies.
            r.file << stamped << std::flush;
            r.bytes += stamped.size();
        }
    }
    // Sinks get the bare message, without level prefix, time stamp or newline.
    for (auto& [id, sink] : r.sinks) sink(level, message);
}

void Log::SetEnabled(bool enabled) { g_enabled.store(enabled); }
bool Log::Enabled() { return g_enabled.load(); }

int Log::AddSink(Sink sink) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Ids count up and are not handed out again, so removing a stale id cannot hit a newer sink.
    int id = r.nextId++;
    r.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.sinks, [id](const auto& s) { return s.first == id; });
}

void Log::SetStderrEnabled(bool enabled) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.toStderr = enabled;
}

void Log::SetMinimumLevel(LogLevel level) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.minimum = level;
}

// Compares with LevelName's own texts, case included; level stays untouched when nothing matches.
bool Log::ParseLevel(std::string_view name, LogLevel& level) {
    for (LogLevel candidate : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == LevelName(candidate)) {
            level = candidate;
            return true;
        }
    return false;
}

void Log::SetFile(const std::string& path, std::uintmax_t maxBytes) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.file.is_open()) r.file.close();
    r.path = path;
    r.maxBytes = maxBytes;
    if (!path.empty()) r.OpenFile();
}

struct LogCapture::State {
    std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture(bool silenceStderr) : silenced_(silenceStderr), state_(std::make_shared<State>()) {
    auto state = state_;
    // The sink holds its own reference to the state instead of the LogCapture object.
    sinkId_ = Log::AddSink([state](LogLevel level, std::string_view text) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back({level, std::string(text)});
    });
    if (silenced_) Log::SetStderrEnabled(false);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId_);
    if (silenced_) Log::SetStderrEnabled(true);
}

// Returns a copy taken under the lock, so the caller can walk it while other threads log.
std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

// Counts matching lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (const auto& l : state_->lines)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
