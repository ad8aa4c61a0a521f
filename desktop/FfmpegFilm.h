#pragma once

#include "desktop/VideoEncoder.h"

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

// The film encoder made with FFmpeg's libraries, built into the film module alone; the program
// reaches it through VideoEncoder::open, which loads the module and calls zelbrin_open_film.
class FfmpegFilm : public VideoEncoder {
public:
    static std::unique_ptr<VideoEncoder> open(int fd, const std::string& name, const Settings& settings,
                                              std::string& error);
    ~FfmpegFilm() override;

    bool addPicture(const uint8_t* rgba, int width, int height, int stride) override;
    bool addSound(const float* stereo, int frames) override;
    bool finish() override;

private:
    FfmpegFilm() = default;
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
    int64_t soundFrames_ = 0;         // sound frames encoded: the next one's time stamp
    bool headerWritten_ = false;
    bool finished_ = false;
};

// The module's one entry: the film, or null with the reason in `error`.
extern "C" VideoEncoder* zelbrin_open_film(int fd, const std::string* name, const VideoEncoder::Settings* settings,
                                           std::string* error);
