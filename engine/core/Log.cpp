#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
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
    std::ofstream file;
};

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
    if (r.toStderr || r.file.is_open()) {
        std::string line = std::string("[") + LevelName(level) + "] ";
        line.append(message);
        line.push_back('\n');
        if (r.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
        if (r.file.is_open()) r.file << line << std::flush;
    }
    for (auto& [id, sink] : r.sinks) sink(level, message);
}

void Log::SetEnabled(bool enabled) { g_enabled.store(enabled); }
bool Log::Enabled() { return g_enabled.load(); }

int Log::AddSink(Sink sink) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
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

void Log::SetFile(const std::string& path) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.file.is_open()) r.file.close();
    if (!path.empty()) r.file.open(path, std::ios::app);
}

struct LogCapture::State {
    std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture(bool silenceStderr) : silenced_(silenceStderr), state_(std::make_shared<State>()) {
    auto state = state_;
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

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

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
