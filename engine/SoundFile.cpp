/*
 * Finds the file behind a sound name and decodes it whole into float samples. load picks the
 * decoder from the file's first bytes, not from its extension: decodeWav works on the bytes
 * already read, while decodeOgg opens the path again through vorbisfile. Both check the kind, rate
 * and channels before making a sound, keep at most two channels, stop at about kMaxFrames and free
 * nothing the caller must know of. A refusal is a null result with the reason in `error`.
 */
#include "engine/SoundFile.h"

#include "engine/FileUtils.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

// Ten minutes of stereo at 48 kHz: no sound of the game comes near it, and a header that
// claims more is not believed.
constexpr std::size_t kMaxFrames = std::size_t{48000} * 60 * 10;

// Built byte by byte, so neither the machine's byte order nor the alignment of `p` matters: bytes
// 80 BB 00 00 give 0xBB80, which is 48000.
uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One sample of `bits` at `p` as a float from -1 to 1.
float sampleAt(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        uint32_t raw = le32(p);
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f;  // NaN is silence
    }
    switch (bits) {
        // 8-bit WAV samples are unsigned with 128 as silence, so 0 becomes -1 and 255 becomes
        // 127/128; the wider sizes are signed.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<int16_t>(le16(p)) / 32768.0f;
        case 24: {
            // The three bytes go to the top of the word, so the sample's sign bit lands on the
            // sign bit of the int32_t: 00 00 80 gives -2147483648, which is -1 after the division.
            int32_t v = static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24);
            return static_cast<float>(v / 2147483648.0);
        }
        default: return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
    }
}

}  // namespace

// ---------------------------------------------------------------- lookup

std::string SoundFile::resolve(const std::string& name) {
    FileUtils& files = FileUtils::instance();
    std::string full = files.fullPathForFilename(name);
    if (!full.empty()) return full;
    std::size_t dot = name.find_last_of('.');
    std::size_t slash = name.find_last_of('/');
    // A dot before the last slash belongs to a folder. In "a.b/hit" the dot is at 1 and the slash
    // at 3, so the stem is the whole name and every extension in the list is tried.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
    std::string stem = name.substr(0, dot);
    std::string asked = name.substr(dot);
    for (const char* extension : {".wav", ".ogg", ".mp3", ".flac"}) {
        if (asked == extension) continue;
        full = files.fullPathForFilename(stem + extension);
        if (!full.empty()) return full;
    }
    return {};
}

// ---------------------------------------------------------------- decoding

std::shared_ptr<const SoundFile> SoundFile::load(const std::string& path, std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = FileUtils::instance().getDataFromFile(path);
    if (!bytes) {
        error = "cannot be read";
        return nullptr;
    }
    if (bytes->size() >= 12 && std::memcmp(bytes->data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes->data() + 8, "WAVE", 4) == 0)
        return decodeWav(*bytes, error);
    if (bytes->size() >= 4 && std::memcmp(bytes->data(), "OggS", 4) == 0) return decodeOgg(path, error);
    error = "is neither a WAV nor an Ogg Vorbis file";
    return nullptr;
}

std::shared_ptr<const SoundFile> SoundFile::decodeWav(const std::vector<uint8_t>& bytes, std::string& error) {
    const uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* pcm = nullptr;
    std::size_t pcmSize = 0;
    // Chunks follow the 12-byte header, each an id, a length and the data padded to even.
    for (std::size_t at = 12; at + 8 <= size;) {
        uint32_t length = le32(data + at + 4);
        std::size_t body = at + 8;
        // The loop condition keeps `body` from passing `size`, so this subtraction cannot wrap.
        std::size_t available = std::min<std::size_t>(length, size - body);
        if (std::memcmp(data + at, "fmt ", 4) == 0 && available >= 16) {
            format = le16(data + body);
            channels = le16(data + body + 2);
            rate = le32(data + body + 4);
            bits = le16(data + body + 14);
            if (format == 0xFFFE && available >= 26) format = le16(data + body + 24);  // the sub-format's tag
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            pcm = data + body;
            pcmSize = available;  // a cut-off file plays what it has
        }
        // A length reaching past the end ends the walk, after the chunk's remaining bytes have
        // been taken above.
        if (length > size - body) break;
        // A chunk of 5 bytes moves on by 6, over its padding byte.
        at = body + length + (length & 1u);
    }
    bool isFloat = format == 3 && bits == 32;
    if (!pcm || !(format == 1 || isFloat) || !(bits == 8 || bits == 16 || bits == 24 || bits == 32) || channels < 1 ||
        rate < 1000 || rate > 384000) {
        error = "is a WAV file of a kind that is not read (PCM or float, 1000 to 384000 Hz)";
        return nullptr;
    }
    // Counts all the file's channels, not just those kept, so the step from frame to frame passes
    // over the extra ones. It is at least 1, because bits and channels were checked above.
    const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * static_cast<std::size_t>(channels);
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo at 4 bytes a frame make 2
    // frames.
    const std::size_t frames = std::min(pcmSize / frameBytes, kMaxFrames);
    auto sound = std::make_shared<SoundFile>();
    sound->rate = static_cast<int>(rate);
    sound->channels = std::min(channels, 2);
    sound->samples.reserve(frames * static_cast<std::size_t>(sound->channels));
    for (std::size_t f = 0; f < frames; ++f) {
        const uint8_t* frame = pcm + f * frameBytes;
        for (int c = 0; c < sound->channels; ++c)
            sound->samples.push_back(sampleAt(frame + c * (bits / 8), bits, isFloat));
    }
    return sound;
}

std::shared_ptr<const SoundFile> SoundFile::decodeOgg(const std::string& path, std::string& error) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        error = "is not an Ogg Vorbis file that can be read";
        return nullptr;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 384000) {
        // Once ov_fopen has succeeded, each way out has to pass through ov_clear, which closes the
        // file.
        ov_clear(&file);
        error = "is an Ogg Vorbis file of a kind that is not read";
        return nullptr;
    }
    auto sound = std::make_shared<SoundFile>();
    sound->rate = static_cast<int>(info->rate);
    sound->channels = std::min(info->channels, 2);
    int section = 0;
    // The cap is tested before each read, so the last block may run a little past it.
    for (std::size_t frames = 0; frames < kMaxFrames;) {
        float** pcm = nullptr;
        long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got == OV_HOLE) continue;  // a gap in the stream: what follows still plays
        if (got <= 0) break;           // the end, or damage from here on: what came before plays
        // A chained stream may change its channel count between sections, while the sound keeps
        // the count it began with. When a mono section follows a stereo one, `have` is 1 and both
        // c = 0 and c = 1 read pcm[0], so the samples stay interleaved in pairs.
        const vorbis_info* now = ov_info(&file, section);
        int have = now ? now->channels : 0;
        if (have < 1) break;
        for (long f = 0; f < got; ++f)
            for (int c = 0; c < sound->channels; ++c)
                sound->samples.push_back(std::clamp(pcm[std::min(c, have - 1)][f], -1.0f, 1.0f));
        frames += static_cast<std::size_t>(got);
    }
    ov_clear(&file);
    return sound;
}

}  // namespace eng
