/*
 * Keeps one shared frame-time state that BeginFrame advances and the getters read. Reset comes
 * first: it installs the clock, which is borrowed and must outlive its use here, and returns
 * totals, frame count and scale to their starting values.
 */
#include "engine/time/Time.h"

#include <algorithm>

#include "engine/time/Clock.h"

namespace engine {
namespace {
struct State {
    const Clock* clock = nullptr;
    double maxDelta = 1.0 / 3.0;
    double lastReal = 0;
    double scaled = 0;
    double unscaled = 0;
    double delta = 0;
    double unscaledDelta = 0;
    float scale = 1;
    int frames = 0;
};
State g;
}  // namespace

float Time::time() { return static_cast<float>(g.scaled); }
double Time::timeAsDouble() { return g.scaled; }
float Time::deltaTime() { return static_cast<float>(g.delta); }
float Time::unscaledDeltaTime() { return static_cast<float>(g.unscaledDelta); }
double Time::unscaledTime() { return g.unscaled; }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() { return g.clock ? g.clock->Now() : 0.0; }
int Time::frameCount() { return g.frames; }
// Negative scales become 0, which freezes scaled time; the new scale counts from the next
// BeginFrame.
void Time::SetTimeScale(float scale) { g.scale = std::max(0.0f, scale); }

void Time::Reset(const Clock* clock, double maximumDeltaTime) {
    g = State{};
    g.clock = clock;
    g.maxDelta = maximumDeltaTime;
    g.lastReal = clock ? clock->Now() : 0.0;
}

void Time::BeginFrame() {
    double now = g.clock ? g.clock->Now() : g.lastReal;
    // After a 2 second stall with a limit of 1/3, the frame advances by 1/3 and the rest is
    // dropped, since lastReal still moves to now.
    double real = std::clamp(now - g.lastReal, 0.0, g.maxDelta);
    g.lastReal = now;
    g.unscaledDelta = real;
    g.delta = real * g.scale;
    g.unscaled += real;
    g.scaled += g.delta;
    ++g.frames;
}

}  // namespace engine
