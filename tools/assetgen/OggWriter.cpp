/*
 * Turns mono float samples into the bytes of an Ogg Vorbis file held in memory. Samples go to the
 * Vorbis encoder in chunks and come back as blocks, then packets; the Ogg stream gathers the
 * packets into pages, whose bytes are appended to the result. The header packets go in ahead of
 * any audio.
 */
#include "tools/assetgen/OggWriter.h"

#include "tools/assetgen/WavWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace assetgen {

std::vector<uint8_t> OggWriter::encode(const std::vector<float>& samples, int serial, std::string& error) {
    std::vector<uint8_t> bytes;
    vorbis_info info;
    vorbis_info_init(&info);
    // The info needs clearing even when the setup fails, and the empty result tells the caller of
    // the failure.
    if (vorbis_encode_init_vbr(&info, 1, WavWriter::kSampleRate, kQuality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refuses the settings";
        return bytes;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "zelbrin_assetgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_page page;
    // A page points into the stream's own memory, so its bytes are copied out before the stream is
    // used again.
    auto keep = [&] {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0) keep();  // the audio starts on a page of its own

    constexpr std::size_t kChunk = 4096;
    bool ended = false;
    for (std::size_t at = 0; !ended;) {
        // With 10000 samples n runs 4096, 4096, 1808 and then 0; an empty input gives 0 at once
        // and still ends the stream.
        std::size_t n = std::min(kChunk, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) buffer[0][i] = std::clamp(samples[at + i], -1.f, 1.f);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Pages come out as they fill; whatever is left is flushed after the loop.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    keep();
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        if (n == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) keep();

    // Torn down in reverse, since the block refers to dsp, and dsp to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

}  // namespace assetgen
