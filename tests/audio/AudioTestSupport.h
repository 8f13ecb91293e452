/*
 * Generates tones of known length, level and phase, so that audio tests can work out in advance
 * what they should measure.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioDecoder.h"

// A sine tone as 16-bit PCM.
inline engine::Pcm Sine(double seconds, double hertz = 1000, double amplitude = 0.5, int frequency = 48000, int channels = 1) {
    engine::Pcm pcm;
    pcm.channels = channels;
    pcm.frequency = frequency;
    auto frames = static_cast<std::size_t>(seconds * frequency);
    for (std::size_t i = 0; i < frames; ++i) {
        // The amplitude must not exceed 1, or the value leaves the 16-bit range; 0.5 peaks near
        // 16384.
        auto v = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hertz * double(i) / frequency)));
        for (int c = 0; c < channels; ++c) pcm.samples.push_back(v);
    }
    return pcm;
}
