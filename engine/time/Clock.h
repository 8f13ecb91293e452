#pragma once
#include <chrono>

namespace engine {

// Seconds on a monotonic clock. The app runs on RealClock; tests step a VirtualClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0;
};

}  // namespace engine
