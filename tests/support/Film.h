#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace test {

// What a player finds in a film: read back and decoded whole with FFmpeg's libraries.
struct Film {
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
    int64_t pictures = 0;    // decoded
    double seconds = 0;      // the container's duration
    double fps = 0;          // the picture stream's average rate
    int sampleRate = 0;
    double soundSeconds = 0; // decoded samples / rate
    float peak = 0;          // the loudest decoded sample
};

// The film at `path` opened and decoded whole; nothing when FFmpeg cannot read it.
std::optional<Film> readFilm(const std::string& path);

}  // namespace test
