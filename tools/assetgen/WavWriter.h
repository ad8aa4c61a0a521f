#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Plain PCM WAV files: 16-bit signed, mono, the pack's one sample rate.
class WavWriter {
public:
    static constexpr int kSampleRate = 22050;  // plenty for phone-speaker effects and chiptune music

    // Samples in -1..1, clipped; the bytes of a complete file.
    static std::vector<uint8_t> encode(const std::vector<float>& samples);
};

}  // namespace assetgen
