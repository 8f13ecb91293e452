/*
 * Tallies answered requests and renders the totals as Prometheus text. Request files an answer
 * under its method, route and status, and its latency under the route alone. Text reads both maps
 * under the same mutex, so a scrape never finds a request in one and not the other. The remaining
 * counters are atomics outside that lock and may differ from the maps by requests in flight.
 */
#include "backend/Metrics.h"

#include <cstdio>

namespace snortlock::backend {

namespace {

// Escapes backslash, double quote and newline, which would otherwise break a quoted label value:
// a"b becomes a\"b.
std::string Label(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\' || c == '"') out.push_back('\\');
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Keeps six significant digits: 0.0005 stays 0.0005, but a sum of 1234567 prints as 1.23457e+06.
std::string Real(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void Counter(std::string& out, const char* name, const char* help, uint64_t value, const char* type = "counter") {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " +
           std::to_string(value) + "\n";
}

}  // namespace

void Metrics::Request(const std::string& method, const std::string& route, int status, double seconds) {
    if (status == 507) diskFull_++;
    std::lock_guard lock(mutex_);
    requests_[{method, route, status}]++;
    Latency& latency = latency_[route];
    // Buckets are cumulative, as the histogram format requires: 0.003 s raises the seven from
    // 0.005 up, while 3 s raises none and shows only in count and sum.
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) latency.buckets[i]++;
    latency.count++;
    latency.sum += seconds;
}

std::string Metrics::Text(size_t streams) const {
    std::string out =
        "# HELP snortlock_requests_total Requests answered, by method, route and status.\n"
        "# TYPE snortlock_requests_total counter\n";
    std::lock_guard lock(mutex_);
    for (const auto& [key, count] : requests_) {
        const auto& [method, route, status] = key;
        out += "snortlock_requests_total{method=\"" + Label(method) + "\",route=\"" + Label(route) + "\",status=\"" +
               std::to_string(status) + "\"} " + std::to_string(count) + "\n";
    }
    out += "# HELP snortlock_request_seconds Time to answer a request (an event stream: to start it), by route.\n"
           "# TYPE snortlock_request_seconds histogram\n";
    for (const auto& [route, latency] : latency_) {
        std::string labels = "route=\"" + Label(route) + "\"";
        for (size_t i = 0; i < kBuckets.size(); ++i)
            out += "snortlock_request_seconds_bucket{" + labels + ",le=\"" + Real(kBuckets[i]) + "\"} " +
                   std::to_string(latency.buckets[i]) + "\n";
        // The +Inf bucket is the total count, so it includes requests slower than the last bound.
        out += "snortlock_request_seconds_bucket{" + labels + ",le=\"+Inf\"} " + std::to_string(latency.count) + "\n";
        out += "snortlock_request_seconds_sum{" + labels + "} " + Real(latency.sum) + "\n";
        out += "snortlock_request_seconds_count{" + labels + "} " + std::to_string(latency.count) + "\n";
    }
    Counter(out, "snortlock_streams_open", "Event streams open now, the server's own tally follower included.", streams, "gauge");
    Counter(out, "snortlock_commits_total", "Database writes committed.", commits_);
    Counter(out, "snortlock_write_ids_deduped_total", "Repeated writes known by their write id and not applied again.", deduped_);
    Counter(out, "snortlock_store_errors_total", "Requests that failed in the store.", storeErrors_);
    Counter(out, "snortlock_disk_full_total", "Requests answered 507 (the disk is full).", diskFull_);
    return out;
}

}  // namespace snortlock::backend
