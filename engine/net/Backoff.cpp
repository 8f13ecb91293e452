/*
 * Computes randomised retry delays from a count of failures, which each Next raises by one.
 */
#include "engine/net/Backoff.h"

#include <algorithm>
#include <random>

namespace engine::net {
namespace {

std::mt19937_64& Generator() {
    // One generator per thread, so drawing needs no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

}  // namespace

std::chrono::milliseconds Backoff::Jitter(std::chrono::milliseconds ceiling) {
    if (ceiling.count() <= 0) return std::chrono::milliseconds(0);
    std::uniform_int_distribution<long long> pick(0, ceiling.count());
    return std::chrono::milliseconds(pick(Generator()));
}

std::chrono::milliseconds Backoff::Next() {
    long long ceiling = first_.count();
    // Doubling stops at the cap, so many failures cannot overflow: from 100 with cap 1000, four
    // failures reach 1600, cut to 1000, giving 500 to 1000 ms.
    for (int i = 0; i < failures_ && ceiling < cap_.count(); ++i) ceiling *= 2;
    ceiling = std::min(ceiling, static_cast<long long>(cap_.count()));
    ++failures_;
    return std::chrono::milliseconds(ceiling / 2) + Jitter(std::chrono::milliseconds(ceiling - ceiling / 2));
}

}  // namespace engine::net
