#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The engine log. Thread-safe; sinks are called on the logging thread, in the order added.
// While disabled, messages are produced by callers and dropped here.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    static void SetEnabled(bool enabled);
    static bool Enabled();

    // Returns an id for RemoveSink. The stderr sink is present from the start.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void SetStderrEnabled(bool enabled);
    // Lines below this level are left out of stderr and the file (sinks still get them).
    static void SetMinimumLevel(LogLevel level);
    // "info", "warning" or "error"; false for any other name.
    static bool ParseLevel(std::string_view name, LogLevel& level);
    // Also append every line, time-stamped, to this file (empty path: stop). The file is kept
    // under `maxBytes`: past it the file moves to "<path>.1" (replacing the older one) and a
    // new one begins, so two files at most hold the log.
    static void SetFile(const std::string& path, std::uintmax_t maxBytes = kDefaultFileBytes);
    static constexpr std::uintmax_t kDefaultFileBytes = 8u << 20;

    static const char* LevelName(LogLevel level);
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

private:
    int sinkId_;
    bool silenced_;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace engine
