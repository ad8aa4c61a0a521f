#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Ogg Vorbis files for the long tracks: mono at the pack's sample rate, variable bit rate. The
// stream's serial number is given, never random, so the same samples always make the same bytes.
class OggWriter {
public:
    // Samples in -1..1; the bytes of a complete file, or none (with `error`) when the encoder refuses.
    static std::vector<uint8_t> encode(const std::vector<float>& samples, int serial, std::string& error);

    static constexpr float kQuality = 0.3f;  // about 40 kbit/s at 22 kHz mono: clean enough for phone speakers
};

}  // namespace assetgen
