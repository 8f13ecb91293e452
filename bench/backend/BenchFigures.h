#pragma once
// Figures the stream benches compute the same way.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "StreamClients.h"

namespace snortlock::backend::bench {

// A field of /proc/PID/status ("VmRSS", "VmHWM", "Threads"), as its number (kB for sizes).
inline double ProcStatus(int pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1));
    return 0;
}

inline double Percentile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::min(values.size() - 1, static_cast<size_t>(values.size() * q))];
}

// The delays of writes to the streams that read them, in milliseconds.
struct Deliveries {
    std::vector<double> toAll;  // per write, until the last stream had it
    std::vector<double> each;   // per write and stream
    size_t missed = 0;          // streams a write never reached

    // Adds one write made at `start`, given each stream's arrival time (max() if none).
    void Add(StreamClients::Clock::time_point start, const std::vector<StreamClients::Clock::time_point>& arrived) {
        double last = 0;
        for (auto t : arrived) {
            if (t == StreamClients::Clock::time_point::max()) {
                ++missed;
                continue;
            }
            double ms = std::chrono::duration<double, std::milli>(t - start).count();
            each.push_back(ms);
            last = std::max(last, ms);
        }
        toAll.push_back(last);
    }
};

}  // namespace snortlock::backend::bench
