/*
 * Films a run from two streams of the frame loop: afterFrame mixes one game frame of sound,
 * pictureDrawn reads back a drawn picture, and both go to an encoder thread. The encoder cannot be
 * opened before the first picture gives its size, so sound mixed earlier waits in a buffer. The
 * first failure is kept and stops the feeding of the encoder, while the run itself goes on.
 * runEnded has to come before addToReport, because it settles the outcome and totals that the
 * report states.
 */
#include "desktop/VideoCapture.h"

#include "desktop/OutputFile.h"
#include "desktop/RunReport.h"
#include "engine/AudioEngine.h"
#include "engine/MixingAudioEngine.h"
#include "engine/SdlRenderer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <cstdio>

// ---------------------------------------------------------------- creation

std::unique_ptr<VideoCapture> VideoCapture::create(const Options& options, std::string& error) {
    std::unique_ptr<VideoCapture> capture(new VideoCapture());
    capture->path_ = *options.video;
    capture->fps_ = options.videoFps;
    capture->headless_ = options.headless;
    // Written in place as it goes: a film cut short still plays what it has, and the index
    // at its end is written by seeking back into the same file.
    capture->file_ = OutputFile::open("--video", capture->path_, OutputFile::Mode::AsItGoes);
    if (!capture->file_) {
        error = "--video: '" + capture->path_ + "' cannot be written";
        return nullptr;
    }
    auto mixer = std::make_unique<eng::MixingAudioEngine>();
    // The audio engine slot owns the mixer from the next line on; this plain pointer is kept to
    // render from it and to recognise whether it is still the installed one.
    capture->mixer_ = mixer.get();
    capture->previousAudio_ = eng::AudioEngine::install(std::move(mixer));
    capture->frameSound_.resize(2 * eng::MixingAudioEngine::kSamplesPerFrame);
    if (options.headless) {
        int64_t total = options.headlessFrames();
        bool terminal = ::isatty(STDERR_FILENO) == 1;
        if (ProgressBar::wanted(total, terminal))
            capture->progress_.emplace("zelbrin: filming", total, stderr, terminal);
    }
    return capture;
}

VideoCapture::~VideoCapture() {
    if (file_ && !ended_) runEnded();
    // If another engine has been installed since, it stays: putting the old one back then would
    // throw out an engine this film does not own.
    if (mixer_ && &eng::AudioEngine::instance() == mixer_) eng::AudioEngine::install(std::move(previousAudio_));
}

// ---------------------------------------------------------------- filming

bool VideoCapture::filmed(int64_t frame, int fps) {
    if (frame < 1 || fps < 1) return false;
    if (fps >= 60) return true;
    // Film frame k falls in game frame f when (f-1)/60 <= k/fps < f/60; f is kept when some
    // whole k lies there.
    const int64_t first = ((frame - 1) * fps + 59) / 60;
    return first * 60 < frame * fps;
}

void VideoCapture::fail(const std::string& reason) {
    // Later failures are often consequences of the first, so only the first reason is kept.
    if (failed_) return;
    failed_ = true;
    error_ = reason;
}

void VideoCapture::afterFrame(int64_t /*frame*/) {
    if (ended_) return;
    auto start = Clock::now();
    // The mixer renders only while it is the engine the game plays through.
    if (mixer_ && &eng::AudioEngine::instance() == mixer_) {
        mixer_->render(frameSound_.data(), eng::MixingAudioEngine::kSamplesPerFrame);
    } else {
        // Silence of the same length keeps the sound track one frame long per game frame, so it
        // stays in step with the pictures.
        std::fill(frameSound_.begin(), frameSound_.end(), 0.0f);
    }
    ++soundFrames_;
    // The listener is served even after the film has failed, so the speakers do not fall silent
    // with it.
    if (listener_) listener_(frameSound_.data(), eng::MixingAudioEngine::kSamplesPerFrame);
    if (!failed_) {
        if (encoder_) {
            encoder_->addSound(frameSound_.data(), eng::MixingAudioEngine::kSamplesPerFrame);
        } else {
            // The sound of the first filmed frame lands here too when afterFrame runs before
            // pictureDrawn, as it does in the window's loop.
            earlySound_.insert(earlySound_.end(), frameSound_.begin(), frameSound_.end());
        }
    }
    encoding_ += Clock::now() - start;
    if (progress_) progress_->update(soundFrames_);
}

void VideoCapture::pictureDrawn(int64_t /*frame*/, eng::SdlRenderer& renderer) {
    if (ended_ || failed_) return;
    if (encoder_ && encoder_->failed()) return;  // said at the end
    auto start = Clock::now();
    std::optional<eng::SdlRenderer::Image> image = renderer.readDesignArea();
    if (!image || image->width < 1 || image->height < 1) {
        fail("the frame's picture cannot be read");
        return;
    }
    if (!encoder_) {
        VideoEncoder::Settings settings;
        settings.width = image->width;
        settings.height = image->height;
        settings.fps = fps_;
        settings.sampleRate = eng::MixingAudioEngine::kRate;
        std::string error;
        // The encoder writes through a descriptor that file_ still owns; file_ is declared before
        // encoder_, so it is also destroyed after it.
        std::unique_ptr<VideoEncoder> encoder = VideoEncoder::open(file_->descriptor(), path_, settings, error);
        if (!encoder) {
            fail(error);
            return;
        }
        encoder_ = std::make_unique<EncoderThread>(std::move(encoder));
        // The buffer holds left and right floats interleaved, so half its size is the number of
        // stereo frames. It goes in ahead of any later sound, which keeps the track in order.
        encoder_->addSound(earlySound_.data(), static_cast<int>(earlySound_.size() / 2));
        earlySound_.clear();
    }
    encoder_->addPicture(std::move(image->rgba), image->width, image->height);
    encoding_ += Clock::now() - start;
}

void VideoCapture::runEnded() {
    if (ended_ || !file_) return;
    // Set before the work, so that the destructor does not end the film a second time and late
    // frames are ignored.
    ended_ = true;
    if (progress_) progress_->finish(soundFrames_);
    auto start = Clock::now();
    if (!failed_ && !encoder_) fail("no frame was drawn");
    // The encoder is finished even after an earlier failure, and fail() then keeps the earlier
    // reason. Its totals are read only after this call, and the file is closed last because
    // finishing still writes to it.
    if (encoder_ && !encoder_->finish()) fail(encoder_->error());
    if (encoder_) {
        const VideoEncoder& film = encoder_->encoder();
        pictures_ = film.pictures();
        width_ = film.width();
        height_ = film.height();
        videoCodec_ = film.videoCodec();
        audioCodec_ = film.audioCodec();
    }
    // The program names the film among the outputs that failed and ends the run in failure.
    if (failed_) OutputFile::reportFailure("--video", path_, error_);
    if (!file_->close()) failed_ = true;
    encoding_ += Clock::now() - start;
}

// ---------------------------------------------------------------- the report

void VideoCapture::addToReport(RunReport& report) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("path");
    w.String(path_.c_str());
    w.Key("written");
    w.Bool(!failed_ && ended_);
    if (failed_) {
        w.Key("error");
        w.String(error_.c_str());
    }
    w.Key("fps");
    w.Int(fps_);
    w.Key("frames");
    w.Int64(pictures_);
    w.Key("width");
    w.Int(width_);
    w.Key("height");
    w.Int(height_);
    w.Key("videoCodec");
    w.String(videoCodec_.c_str());
    w.Key("audioCodec");
    w.String(audioCodec_.c_str());
    w.Key("soundSeconds");
    w.Double(static_cast<double>(soundFrames_) / 60.0);
    w.Key("encodingSeconds");  // reading pictures, mixing and encoding: no part of the frame times
    w.Double(std::chrono::duration<double>(encoding_).count());
    w.EndObject();
    report.sections.push_back({"video", std::string(buffer.GetString(), buffer.GetSize())});
}
