#pragma once
#include <cstdint>

namespace engine {

class Clock;

// Frame time as the components see it. Values are taken once at the start of each frame from
// the runtime's clock, except realtimeSinceStartup, which reads the clock at the call.
class Time {
public:
    static float time();                 // scaled seconds since start, at this frame's start
    static double timeAsDouble();
    static float deltaTime();            // scaled seconds of this frame
    static float unscaledDeltaTime();
    static double unscaledTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static int frameCount();             // frames begun so far
    static void SetTimeScale(float scale);

    // Runtime side.
    static void Reset(const Clock* clock, double maximumDeltaTime);
    static void BeginFrame();
};

}  // namespace engine
