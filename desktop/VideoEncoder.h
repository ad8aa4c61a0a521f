#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Encodes pictures and sound into a film: a WebM file (VP9 pictures, Opus sound) or an MP4 file
// (H.264 pictures, AAC sound), by the name's extension. Encoders run at their quickest settings,
// made for real time, so filming a run costs little more than drawing it. The bytes go into a
// file descriptor the caller opened; a regular file is seeked in to finish its index, anything
// else (a pipe, a device) is written straight through, an MP4 then in fragments that need no
// seeking. The name is never opened as an address.
//
// The encoders and their libraries are large and most runs film nothing, so they live in a
// module of their own (libzelbrin_film.so, beside the game's library) that is loaded the first
// time a film is opened: a run without a film never pays for loading them.
class VideoEncoder {
public:
    struct Settings {
        int width = 0;            // the pictures' size; an odd side is encoded one pixel larger
        int height = 0;
        int fps = 60;             // pictures per second
        int sampleRate = 48000;   // of the sound: stereo floats
    };

    static constexpr const char* kModule = "libzelbrin_film.so";

    // opening: null, with the reason in `error`, when the module, the container or its encoders
    // are not there or the header cannot be written
    static std::unique_ptr<VideoEncoder> open(int fd, const std::string& name, const Settings& settings,
                                              std::string& error);
    virtual ~VideoEncoder() = default;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // filming: false once anything failed (error() says what); each picture is the next frame,
    // scaled to the film's size when it has another
    virtual bool addPicture(const uint8_t* rgba, int width, int height, int stride) = 0;
    virtual bool addSound(const float* stereo, int frames) = 0;  // left, right interleaved, -1 to 1
    virtual bool finish() = 0;  // the last packets and the file's index; nothing can be added after it

    // what it made
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int64_t pictures() const { return pictures_; }
    const std::string& videoCodec() const { return videoCodec_; }
    const std::string& audioCodec() const { return audioCodec_; }

protected:
    VideoEncoder() = default;

    int width_ = 0, height_ = 0;      // the film's size
    int64_t pictures_ = 0;            // pictures encoded: the next one's time stamp
    std::string error_;               // the first failure
    std::string videoCodec_, audioCodec_;
};
