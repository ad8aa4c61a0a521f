/*
 * Opens a media file, decodes it to the end and gathers stream facts and totals of what came out.
 * Each stream with a known codec gets its own decoder; packets are routed by stream index, and
 * drain empties the decoder after each one. A failed setup clears ok, which skips the reading but
 * still passes through the shared cleanup.
 */
#include "support/Film.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

namespace test {

std::optional<Film> readFilm(const std::string& path) {
    av_log_set_level(AV_LOG_FATAL);  // a decoder's remarks on the stream's edges are no failure
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    Film film;
    // Indexed by stream number. A slot stays null where FFmpeg has no decoder, and that stream's
    // packets are skipped.
    AVCodecContext* decoders[8] = {};
    bool ok = avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams <= 8;
    for (unsigned i = 0; ok && i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(p->codec_id);
        if (!codec) continue;
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], p);
        ok = avcodec_open2(decoders[i], codec, nullptr) >= 0;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            film.videoCodec = codec->name;
            film.width = p->width;
            film.height = p->height;
            film.fps = av_q2d(format->streams[i]->avg_frame_rate);
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            film.audioCodec = codec->name;
            film.sampleRate = p->sample_rate;
        }
    }
    // The duration counts in microseconds, so 2500000 becomes 2.5; an unknown one is negative and
    // gives 0.
    film.seconds = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t samples = 0;
    auto drain = [&](AVCodecContext* decoder) {
        // A negative result means that the decoder wants more input, is finished or failed; each
        // ends the loop.
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                ++film.pictures;
            } else if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT) {
                // nb_samples counts per channel, so stereo does not double the length.
                samples += frame->nb_samples;
                // Planar sound has one plane per channel, packed sound interleaves all channels in
                // the first: 1024 stereo samples are 2 planes of 1024 values or 1 plane of 2048.
                int planes = frame->format == AV_SAMPLE_FMT_FLTP ? frame->ch_layout.nb_channels : 1;
                int values = frame->format == AV_SAMPLE_FMT_FLTP ? frame->nb_samples
                                                                  : frame->nb_samples * frame->ch_layout.nb_channels;
                for (int c = 0; c < planes; ++c)
                    for (int s = 0; s < values; ++s)
                        film.peak = std::max(film.peak, std::abs(reinterpret_cast<const float*>(frame->data[c])[s]));
            }
        }
    };
    while (ok && av_read_frame(format, packet) >= 0) {
        AVCodecContext* decoder = decoders[packet->stream_index];
        if (decoder && avcodec_send_packet(decoder, packet) >= 0) drain(decoder);
        av_packet_unref(packet);
    }
    for (AVCodecContext* decoder : decoders)
        if (decoder) {
            // A null packet starts the flush. Without it, frames the decoder still holds back
            // would be missing from the totals.
            avcodec_send_packet(decoder, nullptr);
            drain(decoder);
        }
    if (film.sampleRate > 0) film.soundSeconds = static_cast<double>(samples) / film.sampleRate;
    av_frame_free(&frame);
    av_packet_free(&packet);
    for (AVCodecContext*& decoder : decoders) avcodec_free_context(&decoder);
    avformat_close_input(&format);
    if (!ok) return std::nullopt;
    return film;
}

}  // namespace test
