#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A sound decoded whole into memory: the samples of a WAV file (8-, 16-, 24- or 32-bit PCM,
// 32-bit float) or an Ogg Vorbis file, as floats from -1 to 1 at the file's own rate. Sounds
// with more than two channels keep the first two. Also where the audio backends find the file
// for the name the game asks for.
class SoundFile {
public:
    int rate = 0;                // samples per second and channel
    int channels = 0;            // 1 (mono) or 2 (left, right interleaved)
    std::vector<float> samples;  // frames * channels values

    // lookup
    // The asset file that sounds for `name`: its own, or one with the same stem and another
    // sound extension (the pack ships "x.wav" or "x.ogg" where the game asks for "x.mp3");
    // "" for none.
    static std::string resolve(const std::string& name);

    // decoding: null, with the reason in `error`, for a file that is missing, damaged or of
    // another kind
    static std::shared_ptr<const SoundFile> load(const std::string& path, std::string& error);
    static std::shared_ptr<const SoundFile> decodeWav(const std::vector<uint8_t>& bytes, std::string& error);
    static std::shared_ptr<const SoundFile> decodeOgg(const std::string& path, std::string& error);

    std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0.0; }
};

}  // namespace eng
