/*
 * Builds a complete WAV file in memory: a 44-byte header, then the samples as 16-bit integers. The
 * helpers append to one growing buffer, so the order of the calls is the file's layout.
 */
#include "tools/assetgen/WavWriter.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first, as RIFF requires on any host: 22050 goes out as 22 56 00 00 in hex.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> WavWriter::encode(const std::vector<float>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);                  // size of the format block
    put16(out, 1);                   // integer PCM
    put16(out, 1);                   // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2);     // bytes per second
    put16(out, 2);                   // bytes per frame
    put16(out, 16);                  // bits per sample
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : samples) {
        // Clipping first keeps the value within 16 bits. The scale is symmetric: 1 gives 32767, -1
        // gives -32767, and 0.5 rounds to 16384.
        long v = std::lround(std::clamp(s, -1.f, 1.f) * 32767.f);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

}  // namespace assetgen
