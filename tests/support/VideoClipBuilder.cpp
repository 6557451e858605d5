// Encodes test clips with the decoding libraries' own encoders: FFV1
// pictures and 16-bit PCM sound in a Matroska container.
#include "support/VideoClipBuilder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <memory>

namespace pf::test {

namespace {

// Owns what the encoding allocates, so writeVideoClip can return early at any step without
// cleaning up. The two streams belong to the format context and go with it, which is why the
// destructor does not free them.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* vs = nullptr;
    AVStream* as = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Writer() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // Freeing the format context does not close its output file, so the file is closed
            // first, while the context still holds the pointer to it.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    // Sends one frame and writes whatever packets the encoder has ready; an encoder may hand back
    // none or several for a frame. A null frame flushes the encoder, after which it takes no more
    // frames.
    bool drain(AVCodecContext* ctx, AVStream* stream, const AVFrame* f) {
        if (avcodec_send_frame(ctx, f) < 0) return false;
        while (avcodec_receive_packet(ctx, packet) == 0) {
            // Each picture lasts one tick of its time base, so the file's
            // length counts the last one in.
            if (ctx->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
            // The muxer may replace a stream's time base when the header is written, so times are
            // converted here. If it picked 1/1000, picture 3 at 10 frames per second would go from
            // 3 to 300.
            av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    }
};

bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

}  // namespace

// Both streams have to be in place before the header is written, and the trailer comes after the
// last packet. framesPerSecond must not be zero, as it is a denominator here and the divisor of
// the sound's length. A failure after the file was opened leaves a partial file behind.
bool writeVideoClip(const std::filesystem::path& file, const VideoClip& clip, std::string* error) {
    Writer w;
    const std::string name = file.string();
    if (avformat_alloc_output_context2(&w.format, nullptr, "matroska", name.c_str()) < 0) return fail(error, "format");
    const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (!vc) return fail(error, "no FFV1 encoder");
    w.vs = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(vc);
    w.video->width = clip.width;
    w.video->height = clip.height;
    w.video->pix_fmt = AV_PIX_FMT_BGR0;
    w.video->time_base = AVRational{1, clip.framesPerSecond};
    w.video->framerate = AVRational{clip.framesPerSecond, 1};
    w.video->thread_count = 1;
    // Has to be set before the encoder opens: the encoder then puts its setup data into the
    // context, from where the next call copies it to the stream for the container's header.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, vc, nullptr) < 0) return fail(error, "FFV1 open");
    avcodec_parameters_from_context(w.vs->codecpar, w.video);
    w.vs->time_base = w.video->time_base;

    if (clip.withSound) {
        const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!ac) return fail(error, "no PCM encoder");
        w.as = avformat_new_stream(w.format, nullptr);
        w.audio = avcodec_alloc_context3(ac);
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = 22050;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        av_channel_layout_copy(&w.audio->ch_layout, &mono);
        w.audio->time_base = AVRational{1, 22050};
        if (avcodec_open2(w.audio, ac, nullptr) < 0) return fail(error, "PCM open");
        avcodec_parameters_from_context(w.as->codecpar, w.audio);
        w.as->time_base = w.audio->time_base;
    }
    if (avio_open(&w.format->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) return fail(error, "open file");
    if (avformat_write_header(w.format, nullptr) < 0) return fail(error, "header");
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();

    for (std::size_t i = 0; i < clip.colours.size(); ++i) {
        // Unref drops the previous picture's buffer and also resets the frame's fields, so format
        // and size are set again before a new buffer is requested.
        av_frame_unref(w.frame);
        w.frame->format = AV_PIX_FMT_BGR0;
        w.frame->width = clip.width;
        w.frame->height = clip.height;
        if (av_frame_get_buffer(w.frame, 0) < 0) return fail(error, "frame");
        const std::uint32_t c = clip.colours[i];
        for (int y = 0; y < clip.height; ++y) {
            // Rows may be padded for alignment, so the row start is found with linesize rather
            // than width * 4.
            std::uint8_t* row = w.frame->data[0] + y * w.frame->linesize[0];
            for (int x = 0; x < clip.width; ++x) {
                // BGR0 stores blue first: 0x112233 becomes the bytes 33 22 11 00.
                row[x * 4 + 0] = c & 0xFF;
                row[x * 4 + 1] = (c >> 8) & 0xFF;
                row[x * 4 + 2] = (c >> 16) & 0xFF;
                row[x * 4 + 3] = 0;
            }
        }
        w.frame->pts = static_cast<int64_t>(i);
        if (!w.drain(w.video, w.vs, w.frame)) return fail(error, "encode picture");
    }
    if (!w.drain(w.video, w.vs, nullptr)) return fail(error, "flush pictures");

    if (w.audio) {
        // The tone lasts as long as the pictures: five colours at 10 frames per second give 22050
        // * 5 / 10 = 11025 samples, written as ten blocks of 1024 and one of 785. Multiplying
        // before dividing keeps the fraction of a second that an integer division first would
        // lose.
        const int total = static_cast<int>(22050 * clip.colours.size() / clip.framesPerSecond);
        const int block = 1024;
        for (int at = 0; at < total; at += block) {
            av_frame_unref(w.frame);
            w.frame->format = AV_SAMPLE_FMT_S16;
            w.frame->nb_samples = std::min(block, total - at);
            w.frame->sample_rate = 22050;
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            av_channel_layout_copy(&w.frame->ch_layout, &mono);
            if (av_frame_get_buffer(w.frame, 0) < 0) return fail(error, "sound frame");
            auto* s = reinterpret_cast<std::int16_t*>(w.frame->data[0]);
            // The phase runs on at + k, the position in the whole track, so the sine continues
            // across block borders without a jump.
            for (int k = 0; k < w.frame->nb_samples; ++k)
                s[k] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * (at + k) / 22050.0));
            // Sound time is counted in samples, matching the 1/22050 time base.
            w.frame->pts = at;
            if (!w.drain(w.audio, w.as, w.frame)) return fail(error, "encode sound");
        }
        if (!w.drain(w.audio, w.as, nullptr)) return fail(error, "flush sound");
    }
    if (av_write_trailer(w.format) < 0) return fail(error, "trailer");
    return true;
}

}  // namespace pf::test
