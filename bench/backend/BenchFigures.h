#pragma once
// Figures the stream benches compute the same way.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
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

// StreamClients::WaitAll over groups of streams, each read by a thread of its own so that the
// reading side does not dominate the delay it measures; the arrivals of all streams.
inline std::vector<StreamClients::Clock::time_point> WaitAll(std::vector<std::unique_ptr<StreamClients>>& groups,
                                                             const std::string& marker,
                                                             std::chrono::milliseconds timeout) {
    std::vector<std::vector<StreamClients::Clock::time_point>> arrived(groups.size());
    std::vector<std::thread> readers;
    for (size_t i = 0; i < groups.size(); ++i)
        readers.emplace_back([&, i] { arrived[i] = groups[i]->WaitAll(marker, timeout); });
    for (auto& reader : readers) reader.join();
    std::vector<StreamClients::Clock::time_point> all;
    for (auto& group : arrived) all.insert(all.end(), group.begin(), group.end());
    return all;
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
