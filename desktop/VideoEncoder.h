#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

// Encodes pictures and sound into a film with FFmpeg's libraries: a WebM file (VP9 pictures,
// Opus sound) or an MP4 file (H.264 pictures, AAC sound), by the name's extension. Encoders
// run at their quickest settings, made for real time, so filming a run costs little more than
// drawing it. The bytes go into a file descriptor the caller opened; a regular file is seeked
// in to finish its index, anything else (a pipe, a device) is written straight through, an
// MP4 then in fragments that need no seeking. The name is never opened as an FFmpeg address.
class VideoEncoder {
public:
    struct Settings {
        int width = 0;            // the pictures' size; an odd side is encoded one pixel larger
        int height = 0;
        int fps = 60;             // pictures per second
        int sampleRate = 48000;   // of the sound: stereo floats
    };

    // opening: null, with the reason in `error`, when the container or its encoders are not
    // there or the header cannot be written
    static std::unique_ptr<VideoEncoder> open(int fd, const std::string& name, const Settings& settings,
                                              std::string& error);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // filming: false once anything failed (error() says what); each picture is the next frame,
    // scaled to the film's size when it has another
    bool addPicture(const uint8_t* rgba, int width, int height, int stride);
    bool addSound(const float* stereo, int frames);  // left, right interleaved, -1 to 1
    bool finish();  // the last packets and the file's index; nothing can be added after it

    // what it made
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int64_t pictures() const { return pictures_; }
    const std::string& videoCodec() const { return videoCodec_; }
    const std::string& audioCodec() const { return audioCodec_; }

private:
    VideoEncoder() = default;
    bool openVideo(const Settings& settings, std::string& error);
    bool openAudio(const Settings& settings, std::string& error);
    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);  // null frame: drain
    bool encodeSound(int frames);  // `frames` from the front of the pending sound
    bool fail(const std::string& what, int code);

    int fd_ = -1;                     // not owned
    bool seekable_ = false;           // a regular file: the index is written at the end
    std::string writeError_;          // the first failed write, from the descriptor's side
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* picture_ = nullptr;      // the encoder's pixel format, reused
    AVFrame* sound_ = nullptr;        // one encoder frame of sound, reused
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;    // RGBA of any size to the film's format
    SwrContext* resampler_ = nullptr; // interleaved floats to the sound encoder's format
    std::vector<float> pendingSound_; // given but not yet a whole encoder frame
    int width_ = 0, height_ = 0;      // the film's size
    int64_t pictures_ = 0;            // pictures encoded: the next one's time stamp
    int64_t soundFrames_ = 0;         // sound frames encoded: the next one's time stamp
    bool headerWritten_ = false;
    bool finished_ = false;
    std::string error_;               // the first failure
    std::string videoCodec_, audioCodec_;
};
