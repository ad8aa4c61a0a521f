#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

// Game time is counted in whole frames of exactly 1/60 s, so that a 1.0 s wait ends on the
// 60th frame however the floats round.
constexpr int kFramesPerSecond = 60;
constexpr float kFrameSeconds = 1.0f / kFramesPerSecond;

// The nearest whole number of frames; negative or undefined times count as none, and absurdly
// long ones are capped (about 48 years) so that counters never overflow.
inline int64_t framesFromSeconds(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    constexpr double kMaxFrames = 1e11;
    double frames = static_cast<double>(seconds) * kFramesPerSecond;
    if (frames > kMaxFrames) frames = kMaxFrames;
    return static_cast<int64_t>(std::llround(frames));
}

inline float secondsFromFrames(int64_t frames) { return static_cast<float>(frames) / kFramesPerSecond; }

}  // namespace eng
