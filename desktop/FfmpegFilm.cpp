#include "desktop/FfmpegFilm.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

constexpr int kIoBufferSize = 1 << 16;

struct Container {
    const char* extension;  // lower case, with the dot
    const char* muxer;      // FFmpeg's name of the format
    const char* video[2];   // encoders by preference: the quick real-time one first
    const char* audio[2];
};

const Container kContainers[] = {
    {".webm", "webm", {"libvpx-vp9", "libvpx"}, {"libopus", "libvorbis"}},
    {".mp4", "mp4", {"libx264", "mpeg4"}, {"aac", "libmp3lame"}},
};

const Container* containerFor(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const Container& c : kContainers) {
        std::size_t n = std::strlen(c.extension);
        if (lower.size() > n && lower.compare(lower.size() - n, n, c.extension) == 0) return &c;
    }
    return nullptr;
}

const AVCodec* firstEncoder(const char* const (&names)[2], std::string& chosen) {
    for (const char* name : names) {
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name)) {
            chosen = name;
            return codec;
        }
    }
    return nullptr;
}

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int encoderThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

// The descriptor's side of FFmpeg's output: every byte reaches the file as it is given.
struct Sink {
    int fd;
    std::string* error;
};

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int writePacket(void* opaque, const uint8_t* data, int size) {
#else
int writePacket(void* opaque, uint8_t* data, int size) {
#endif
    auto* sink = static_cast<Sink*>(opaque);
    int left = size;
    while (left > 0) {
        ssize_t n = ::write(sink->fd, data, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (sink->error->empty()) *sink->error = n < 0 ? std::strerror(errno) : std::strerror(ENOSPC);
            return AVERROR(EIO);
        }
        data += n;
        left -= static_cast<int>(n);
    }
    return size;
}

int64_t seekPacket(void* opaque, int64_t offset, int whence) {
    auto* sink = static_cast<Sink*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(sink->fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    off_t at = ::lseek(sink->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

}  // namespace

// ---------------------------------------------------------------- opening

std::unique_ptr<VideoEncoder> FfmpegFilm::open(int fd, const std::string& name, const Settings& settings,
                                               std::string& error) {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' own chatter stays out of the program's output
    const Container* container = containerFor(name);
    if (!container) {
        error = "a film is a .webm or an .mp4 file";
        return nullptr;
    }
    if (settings.width < 1 || settings.height < 1 || settings.fps < 1 || settings.sampleRate < 1) {
        error = "a film needs a picture size, a frame rate and a sample rate";
        return nullptr;
    }
    std::unique_ptr<FfmpegFilm> encoder(new FfmpegFilm());
    FfmpegFilm& e = *encoder;
    e.fd_ = fd;
    struct stat st {};
    e.seekable_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd, 0, SEEK_CUR) >= 0;

    int code = avformat_alloc_output_context2(&e.format_, nullptr, container->muxer, nullptr);
    if (code < 0 || !e.format_) {
        error = std::string("this FFmpeg cannot write ") + container->muxer + " files";
        return nullptr;
    }
    const AVCodec* videoCodec = firstEncoder(container->video, e.videoCodec_);
    const AVCodec* audioCodec = firstEncoder(container->audio, e.audioCodec_);
    if (!videoCodec || !audioCodec) {
        error = std::string("this FFmpeg has no ") + (videoCodec ? "sound" : "picture") + " encoder for " +
                container->muxer + " files";
        return nullptr;
    }
    if (!e.openVideo(settings, error) || !e.openAudio(settings, error)) return nullptr;

    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    auto* sink = new Sink{fd, &e.writeError_};
    e.io_ =
        avio_alloc_context(buffer, kIoBufferSize, 1, sink, nullptr, writePacket, e.seekable_ ? seekPacket : nullptr);
    if (!e.io_) {
        av_free(buffer);
        delete sink;
        error = "no memory for the film's output";
        return nullptr;
    }
    e.io_->seekable = e.seekable_ ? AVIO_SEEKABLE_NORMAL : 0;
    e.format_->pb = e.io_;
    e.format_->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVDictionary* options = nullptr;
    // Written straight through, an MP4 is a run of fragments, each carrying its own index.
    if (!e.seekable_ && std::strcmp(container->muxer, "mp4") == 0)
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    code = avformat_write_header(e.format_, &options);
    av_dict_free(&options);
    if (code < 0) {
        error = "the film's header cannot be written: " + (e.writeError_.empty() ? describe(code) : e.writeError_);
        return nullptr;
    }
    e.headerWritten_ = true;
    e.packet_ = av_packet_alloc();
    if (!e.packet_) {
        error = "no memory for the film's packets";
        return nullptr;
    }
    return encoder;
}

bool FfmpegFilm::openVideo(const Settings& settings, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(videoCodec_.c_str());
    videoStream_ = avformat_new_stream(format_, nullptr);
    video_ = avcodec_alloc_context3(codec);
    if (!videoStream_ || !video_) {
        error = "no memory for the film's pictures";
        return false;
    }
    // 4:2:0 colour is half the size in each direction, so each side is even.
    width_ = settings.width + (settings.width & 1);
    height_ = settings.height + (settings.height & 1);
    video_->width = width_;
    video_->height = height_;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = AVRational{1, settings.fps};
    video_->framerate = AVRational{settings.fps, 1};
    video_->gop_size = settings.fps * 2;  // a player can jump to every other second
    video_->max_b_frames = 0;
    video_->thread_count = encoderThreads();
    video_->colorspace = AVCOL_SPC_SMPTE170M;  // what the scaler's conversion uses
    video_->color_range = AVCOL_RANGE_MPEG;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (videoCodec_ == "libvpx-vp9" || videoCodec_ == "libvpx") {
        // Real-time speed: the quickest search, no look-ahead, rows of tiles in parallel.
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "lag-in-frames", "0", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "tile-columns", "1", 0);
        av_dict_set(&options, "crf", "34", 0);
        video_->bit_rate = 2'500'000;  // a ceiling for the busiest fights
    } else if (videoCodec_ == "libx264") {
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "crf", "23", 0);
    } else {
        video_->bit_rate = 4'000'000;
    }
    int code = avcodec_open2(video_, codec, &options);
    av_dict_free(&options);
    if (code < 0) {
        error = "the picture encoder " + videoCodec_ + " does not start: " + describe(code);
        return false;
    }
    videoStream_->time_base = video_->time_base;
    videoStream_->avg_frame_rate = video_->framerate;
    if (avcodec_parameters_from_context(videoStream_->codecpar, video_) < 0) {
        error = "the picture encoder's parameters cannot be kept";
        return false;
    }
    picture_ = av_frame_alloc();
    if (!picture_) {
        error = "no memory for the film's pictures";
        return false;
    }
    picture_->format = video_->pix_fmt;
    picture_->width = width_;
    picture_->height = height_;
    if (av_frame_get_buffer(picture_, 0) < 0) {
        error = "no memory for the film's pictures";
        return false;
    }
    return true;
}

bool FfmpegFilm::openAudio(const Settings& settings, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(audioCodec_.c_str());
    audioStream_ = avformat_new_stream(format_, nullptr);
    audio_ = avcodec_alloc_context3(codec);
    if (!audioStream_ || !audio_) {
        error = "no memory for the film's sound";
        return false;
    }
    audio_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = settings.sampleRate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&audio_->ch_layout, &stereo);
    audio_->bit_rate = 128'000;
    audio_->time_base = AVRational{1, settings.sampleRate};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(audio_, codec, nullptr);
    if (code < 0) {
        error = "the sound encoder " + audioCodec_ + " does not start: " + describe(code);
        return false;
    }
    audioStream_->time_base = audio_->time_base;
    if (avcodec_parameters_from_context(audioStream_->codecpar, audio_) < 0) {
        error = "the sound encoder's parameters cannot be kept";
        return false;
    }
    const bool anySize = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    sound_ = av_frame_alloc();
    if (!sound_) {
        error = "no memory for the film's sound";
        return false;
    }
    sound_->format = audio_->sample_fmt;
    av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
    sound_->sample_rate = audio_->sample_rate;
    sound_->nb_samples = anySize || audio_->frame_size <= 0 ? settings.sampleRate / 50 : audio_->frame_size;
    if (av_frame_get_buffer(sound_, 0) < 0) {
        error = "no memory for the film's sound";
        return false;
    }
    code = swr_alloc_set_opts2(&resampler_, &audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate,
                               &audio_->ch_layout, AV_SAMPLE_FMT_FLT, settings.sampleRate, 0, nullptr);
    if (code < 0 || swr_init(resampler_) < 0) {
        error = "the sound cannot be converted for " + audioCodec_;
        return false;
    }
    return true;
}

FfmpegFilm::~FfmpegFilm() {
    if (headerWritten_ && !finished_) finish();  // a film cut short still plays what it has
    if (io_) {
        delete static_cast<Sink*>(io_->opaque);
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (format_) avformat_free_context(format_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    av_frame_free(&picture_);
    av_frame_free(&sound_);
    av_packet_free(&packet_);
    sws_freeContext(scaler_);
    swr_free(&resampler_);
}

// ---------------------------------------------------------------- filming

bool FfmpegFilm::fail(const std::string& what, int code) {
    if (error_.empty()) error_ = what + ": " + (writeError_.empty() ? describe(code) : writeError_);
    return false;
}

bool FfmpegFilm::send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int code = avcodec_send_frame(codec, frame);
    if (code < 0 && code != AVERROR_EOF) return fail("the encoder refused a frame", code);
    for (;;) {
        code = avcodec_receive_packet(codec, packet_);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return fail("the encoder failed", code);
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        code = av_interleaved_write_frame(format_, packet_);
        if (code < 0) return fail("the film cannot be written", code);
        // Bytes reach the file through a buffer, so a failed write shows up here first.
        if (!writeError_.empty()) return fail("the film cannot be written", AVERROR(EIO));
    }
}

bool FfmpegFilm::addPicture(const uint8_t* rgba, int width, int height, int stride) {
    if (!error_.empty() || finished_) return false;
    if (!rgba || width < 1 || height < 1 || stride < width * 4)
        return fail("a picture without pixels", AVERROR(EINVAL));
    if (av_frame_make_writable(picture_) < 0) return fail("no memory for a picture", AVERROR(ENOMEM));
    // A picture one pixel short of an even side is copied as it is and its last row or column
    // repeated; any other size is scaled to the film's.
    const bool asItIs = (width == width_ || width + 1 == width_) && (height == height_ || height + 1 == height_);
    const int outWidth = asItIs ? width : width_;
    const int outHeight = asItIs ? height : height_;
    scaler_ = sws_getCachedContext(scaler_, width, height, AV_PIX_FMT_RGBA, outWidth, outHeight, video_->pix_fmt,
                                   asItIs ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return fail("the picture cannot be converted", AVERROR(EINVAL));
    const uint8_t* planes[1] = {rgba};
    const int strides[1] = {stride};
    sws_scale(scaler_, planes, strides, 0, height, picture_->data, picture_->linesize);
    uint8_t* luma = picture_->data[0];
    const int pitch = picture_->linesize[0];
    if (outWidth < width_)
        for (int y = 0; y < outHeight; ++y) luma[y * pitch + outWidth] = luma[y * pitch + outWidth - 1];
    if (outHeight < height_) std::memcpy(luma + outHeight * pitch, luma + (outHeight - 1) * pitch, width_);
    picture_->pts = pictures_++;
    return send(video_, videoStream_, picture_);
}

bool FfmpegFilm::encodeSound(int frames) {
    if (av_frame_make_writable(sound_) < 0) return fail("no memory for the sound", AVERROR(ENOMEM));
    const int capacity = sound_->nb_samples;
    const auto* in = reinterpret_cast<const uint8_t*>(pendingSound_.data());
    int converted = swr_convert(resampler_, sound_->data, capacity, &in, frames);
    if (converted < 0) return fail("the sound cannot be converted", converted);
    sound_->nb_samples = converted;
    sound_->pts = soundFrames_;
    soundFrames_ += converted;
    pendingSound_.erase(pendingSound_.begin(), pendingSound_.begin() + 2 * static_cast<std::ptrdiff_t>(frames));
    bool sent = send(audio_, audioStream_, sound_);
    sound_->nb_samples = capacity;
    return sent;
}

bool FfmpegFilm::addSound(const float* stereo, int frames) {
    if (!error_.empty() || finished_) return false;
    if (frames <= 0) return true;
    pendingSound_.insert(pendingSound_.end(), stereo, stereo + 2 * static_cast<std::size_t>(frames));
    const int frameSize = sound_->nb_samples;
    while (pendingSound_.size() >= 2 * static_cast<std::size_t>(frameSize))
        if (!encodeSound(frameSize)) return false;
    return true;
}

bool FfmpegFilm::finish() {
    if (finished_) return error_.empty();
    finished_ = true;
    if (!headerWritten_) return false;
    if (error_.empty() && !pendingSound_.empty()) {
        // The last sound is padded with silence to a whole frame unless the encoder takes a short one.
        const int frameSize = sound_->nb_samples;
        const bool shortLast =
            audio_->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        int frames = static_cast<int>(pendingSound_.size() / 2);
        if (!shortLast) pendingSound_.resize(2 * static_cast<std::size_t>(frameSize), 0.0f);
        encodeSound(shortLast ? frames : frameSize);
    }
    if (!writeError_.empty()) fail("the film cannot be written", AVERROR(EIO));
    if (error_.empty()) send(video_, videoStream_, nullptr);
    if (error_.empty()) send(audio_, audioStream_, nullptr);
    int code = av_write_trailer(format_);
    avio_flush(io_);
    if (!writeError_.empty()) fail("the film cannot be written", AVERROR(EIO));
    if (code < 0) fail("the film's index cannot be written", code);
    return error_.empty();
}

// ---------------------------------------------------------------- the module's door

extern "C" VideoEncoder* zelbrin_open_film(int fd, const std::string* name, const VideoEncoder::Settings* settings,
                                           std::string* error) {
    return FfmpegFilm::open(fd, *name, *settings, *error).release();
}
