#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace snortlock::backend {

// What operators scrape from /metrics, in the Prometheus text format: requests by route and
// status, their latency, and the counters of the write path. Per process.
class Metrics {
public:
    static constexpr std::array<double, 10> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 2.5};

    void Request(const std::string& method, const std::string& route, int status, double seconds);
    void Commit() { commits_++; }
    void WriteIdDeduped() { deduped_++; }
    void StoreFailed() { storeErrors_++; }

    // The whole exposition; `streams` is the number of event streams open now.
    std::string Text(size_t streams) const;

private:
    struct Latency {
        std::array<uint64_t, kBuckets.size()> buckets{};
        uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, std::string, int>, uint64_t> requests_;  // method, route, status
    std::map<std::string, Latency> latency_;                                 // by route
    std::atomic<uint64_t> commits_{0}, deduped_{0}, storeErrors_{0}, diskFull_{0};
};

}  // namespace snortlock::backend
