#pragma once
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
    // Also append every line to this file (empty path: stop).
    static void SetFile(const std::string& path);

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
