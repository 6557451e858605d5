// The video stream over the system's decoding libraries (libavformat,
// libavcodec, libswscale, libswresample).
#include "platform/media/VideoStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/audio/PcmStream.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/Texture.h"

namespace pf::media {

namespace {
// A picture larger than this is refused (bad or hostile files).
constexpr int kMaxSide = 8192;
// Pictures decoded ahead and waiting to be shown.
constexpr std::size_t kQueuedPictures = 3;

// Turns a timestamp counted in units of `base` into seconds: 45000 at 1/90000 is 0.5. A missing
// timestamp becomes 0.
double seconds(int64_t ts, AVRational base) {
    return ts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(ts) * av_q2d(base);
}
}  // namespace

// Owns the library objects for one open file. decodeAhead reads packets and feeds the codecs;
// takePictures queues pictures with their times for tick to show, while takeSound resamples and
// pushes sound straight on. Handles start null, so the destructor also works after an open that
// failed halfway.
struct VideoStream::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scale = nullptr;
    SwrContext* resample = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    double startTime = 0;
    bool readEnded = false;     // no packet left to read
    bool videoDrained = false;  // the decoder gave its last picture
    double lastEnd = 0;         // end of the last picture decoded
    double frameStep = 0;
    // The queue owns its frames: whoever pops one must free it, and clearPictures frees the rest.
    std::deque<std::pair<double, AVFrame*>> pictures;  // decoded, not shown, by time
    std::unique_ptr<audio::PcmStream> sound;
    std::vector<std::int16_t> pcm;

    ~Decoder() {
        clearPictures();
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scale);
        swr_free(&resample);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    void clearPictures() {
        for (auto& p : pictures) av_frame_free(&p.second);
        pictures.clear();
    }

    static AVCodecContext* openCodec(AVStream* stream) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec == nullptr) return nullptr;
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (ctx == nullptr) return nullptr;
        // One thread: pictures come out in the order packets go in, without
        // the delay of frame threads.
        ctx->thread_count = 1;
        if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
            avcodec_free_context(&ctx);
            return nullptr;
        }
        return ctx;
    }

    bool open(const std::string& path, bool headless, VideoMetadata& meta) {
        // A broken file is reported through the stream's status, not on stderr.
        av_log_set_level(AV_LOG_FATAL);
        AVDictionary* options = nullptr;
        // The whitelist limits the demuxer to local files, including files that a playlist names.
        // av_dict_free then releases whatever entries the open call left in the dictionary.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) return false;
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex < 0) return false;
        AVStream* vs = format->streams[videoIndex];
        video = openCodec(vs);
        if (video == nullptr || video->width <= 0 || video->height <= 0 || video->width > kMaxSide ||
            video->height > kMaxSide)
            return false;
        // Files may start at a time other than 0. takePictures subtracts this offset and rewind
        // adds it back, so a picture stamped 2.0 in a file starting at 1.5 is at position 0.5.
        startTime = vs->start_time == AV_NOPTS_VALUE ? 0.0 : seconds(vs->start_time, vs->time_base);
        AVRational rate = av_guess_frame_rate(format, vs, nullptr);
        // The rate is a fraction: 30000/1001 gives about 29.97 pictures a second and a step of
        // about 0.0334 seconds. An unknown rate leaves both at 0.
        meta.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        frameStep = meta.frameRate > 0 ? 1.0 / meta.frameRate : 0;
        meta.width = video->width;
        meta.height = video->height;
        // The container's length, counted in AV_TIME_BASE units, comes first and the video
        // stream's own is the fallback. With neither, duration stays 0 and tick takes the end from
        // lastEnd.
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            meta.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
        else if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
            meta.duration = seconds(vs->duration, vs->time_base);

        audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        if (audioIndex >= 0) openSound(format->streams[audioIndex], headless);
        // Read after openSound, which frees `audio` when the device or the resampler fails, so
        // this tells whether sound will really play.
        meta.hasAudio = audio != nullptr;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet != nullptr && frame != nullptr;
    }

    // A video whose sound cannot be played plays without it.
    void openSound(AVStream* stream, bool headless) {
        audio = openCodec(stream);
        if (audio == nullptr) return;
        sound = audio::PcmStream::open(headless);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (!sound || swr_alloc_set_opts2(&resample, &stereo, AV_SAMPLE_FMT_S16, sound->frequency(),
                                          &audio->ch_layout, audio->sample_fmt, audio->sample_rate, 0,
                                          nullptr) < 0 ||
            swr_init(resample) < 0) {
            // All three are undone together. The rest of the decoder relies on a non-null `audio`
            // meaning that the resampler and `sound` are ready too.
            avcodec_free_context(&audio);
            swr_free(&resample);
            sound.reset();
        }
    }

    // Drains the codec until it has no picture ready, since one packet can yield none or several.
    // An error ends the loop in the same way.
    void takePictures() {
        while (avcodec_receive_frame(video, frame) == 0) {
            AVStream* vs = format->streams[videoIndex];
            const double at = seconds(frame->best_effort_timestamp, vs->time_base) - startTime;
            lastEnd = std::max(lastEnd, at + frameStep);
            // The clone is a new reference to the same picture data, so `frame` can be reused for
            // the next picture while the queue keeps this one.
            pictures.emplace_back(at, av_frame_clone(frame));
            av_frame_unref(frame);
        }
    }

    void takeSound() {
        while (avcodec_receive_frame(audio, frame) == 0) {
            // An upper bound that counts samples still held in the resampler. The buffer needs two
            // values per sample for stereo, so 1024 samples take 2048 entries; only the `got`
            // samples really written are pushed.
            const int out = swr_get_out_samples(resample, frame->nb_samples);
            if (out > 0) {
                pcm.resize(static_cast<std::size_t>(out) * 2);
                auto* data = reinterpret_cast<std::uint8_t*>(pcm.data());
                const int got = swr_convert(resample, &data, out, const_cast<const std::uint8_t**>(frame->extended_data),
                                            frame->nb_samples);
                if (got > 0 && sound) sound->push({pcm.data(), static_cast<std::size_t>(got) * 2});
            }
            av_frame_unref(frame);
        }
    }

    // Reads and decodes until a picture later than `position` waits (or the
    // budget is spent, or the file ends).
    void decodeAhead(double position) {
        int packets = 0;
        // Stops once a picture lies beyond the position: at 0.10 with 0.04 and 0.08 queued it
        // reads on, and a picture at 0.12 ends it. The limits are checked between packets, so a
        // packet yielding several pictures can overfill the queue.
        while (!videoDrained && packets < kPacketsPerFrame &&
               (pictures.size() < kQueuedPictures && (pictures.empty() || pictures.back().first <= position))) {
            if (readEnded) {
                // A null packet makes the codec give out the pictures it still holds back.
                // videoDrained then keeps later calls from sending anything until rewind clears
                // it.
                avcodec_send_packet(video, nullptr);
                takePictures();
                videoDrained = true;
                break;
            }
            ++packets;
            if (av_read_frame(format, packet) < 0) {
                // A read error counts as the end of the file too. Sound is drained here; the video
                // follows on the next pass, through readEnded.
                readEnded = true;
                if (audio) {
                    avcodec_send_packet(audio, nullptr);
                    takeSound();
                }
                continue;
            }
            if (packet->stream_index == videoIndex) {
                avcodec_send_packet(video, packet);
                takePictures();
            } else if (audio && packet->stream_index == audioIndex) {
                if (avcodec_send_packet(audio, packet) >= 0) takeSound();
            }
            av_packet_unref(packet);
        }
    }

    // Stream index -1 means the time is in AV_TIME_BASE units. The backward flag lands on a point
    // at or before the target, so decoding may start with pictures earlier than `to`. The codecs
    // must be flushed, both to forget old reference pictures and to accept packets again after a
    // drain. lastEnd is kept, as it is a maximum over the file.
    void rewind(double to) {
        const auto ts = static_cast<int64_t>((to + startTime) * AV_TIME_BASE);
        av_seek_frame(format, -1, ts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(video);
        if (audio) avcodec_flush_buffers(audio);
        clearPictures();
        readEnded = false;
        videoDrained = false;
        if (sound) sound->clear();
    }
};

VideoStream::VideoStream(Runtime& runtime) : runtime_(runtime) {}

// The flag is cleared for a report call that may still be running: it holds its own shared copy,
// which outlives this object.
VideoStream::~VideoStream() {
    *alive_ = false;
    close();
}

// Open means the poll hook is registered. That includes a file that failed to open, until tick has
// reported it.
bool VideoStream::isOpen() const { return runtime_.hasHook(hook_); }

// A failed open still registers the hook, so that tick reports it on a later frame. paused_ is not
// reset: a stream paused before play starts paused, and its new sound is paused to match. The old
// picture and texture stay until the new video's first picture replaces them.
void VideoStream::play(const std::string& path) {
    close();
    path_ = path;
    meta_ = {};
    position_ = 0;
    started_ = false;
    ended_ = false;
    firstShown_ = false;
    decoder_ = std::make_unique<Decoder>();
    notFound_ = path.empty() || !decoder_->open(path, runtime_.isHeadless(), meta_);
    if (notFound_) decoder_.reset();
    if (decoder_ && decoder_->sound && paused_) decoder_->sound->pause();
    lastNow_ = runtime_.now();
    hook_ = runtime_.addHook(Phase::Poll, [this] { tick(); });
}

// Clearing hook_ lets report notice a close made inside a callback. The decoder dies here, so tick
// must not touch it after such a callback. Position, picture and texture are kept.
void VideoStream::close() {
    if (isOpen()) runtime_.removeHook(hook_);
    hook_ = {};
    decoder_.reset();
}

void VideoStream::pause() {
    paused_ = true;
    if (decoder_ && decoder_->sound) decoder_->sound->pause();
}

void VideoStream::resume() {
    paused_ = false;
    // Restarts the clock step, so time from before the resume is not added to the position.
    lastNow_ = runtime_.now();
    if (decoder_ && decoder_->sound) decoder_->sound->resume();
}

// Ignored without a decoder or for a NaN or infinite time; negative times become 0. Clearing
// ended_ lets a finished video play on from the new position.
void VideoStream::seek(double to) {
    if (!decoder_ || !std::isfinite(to)) return;
    to = std::max(0.0, to);
    decoder_->rewind(to);
    position_ = to;
    ended_ = false;
}

std::uint64_t VideoStream::soundFramesPushed() const {
    return decoder_ && decoder_->sound ? decoder_->sound->pushedFrames() : 0;
}

// Copies the flag and the hook first, because the callback may destroy the stream. The flag is
// tested before any member is read. Comparing hooks catches a play call in the callback, which
// leaves the stream open but with a different decoder.
bool VideoStream::report(const std::function<void()>& call) {
    const std::shared_ptr<bool> alive = alive_;
    const HookId hook = hook_;
    call();
    return *alive && hook_ == hook && isOpen();
}

void VideoStream::tick() {
    if (notFound_) {
        // Closing comes before the callback, which may start another play or destroy the stream;
        // nothing is touched after it. The callback is copied because the member could be replaced
        // while it runs.
        close();
        if (auto cb = onStatus) cb(VideoStatus::StreamNotFound);
        return;
    }
    if (!started_) {
        started_ = true;
        if (auto cb = onMetaData; cb && !report([&] { cb(meta_); })) return;
        if (auto cb = onStatus; cb && !report([&] { cb(VideoStatus::PlayStart); })) return;
    }
    const double now = runtime_.now();
    // Time stands still until the first picture is shown, so a slow start skips nothing. A clock
    // that steps back adds 0; a step from 1000 to 1016 adds 0.016 seconds.
    if (!paused_ && firstShown_ && !ended_) position_ += std::max(0.0, now - lastNow_) / 1000.0;
    lastNow_ = now;
    Decoder& d = *decoder_;
    d.decodeAhead(position_);
    // The latest picture that is due; the first one shows at once.
    AVFrame* due = nullptr;
    // Late pictures are skipped: at 0.10 with 0.04, 0.08 and 0.12 queued, 0.04 is freed, 0.08 is
    // shown and 0.12 waits. Before the first showing, one picture is taken whatever its time. The
    // small tolerance absorbs rounding in the summed position.
    while (!d.pictures.empty() && (d.pictures.front().first <= position_ + 1e-6 || !firstShown_)) {
        av_frame_free(&due);
        due = d.pictures.front().second;
        d.pictures.pop_front();
        if (!firstShown_) break;
    }
    if (due != nullptr) {
        if (!picture_ || picture_->width() != due->width || picture_->height() != due->height)
            picture_ = std::make_shared<gpu::BitmapData>(due->width, due->height);
        // Reuses the converter while size and pixel format stay the same and replaces it
        // otherwise. Size is unchanged, so this only converts to RGBA, written straight into
        // picture_ at 4 bytes a pixel: a width of 640 has rows of 2560 bytes.
        d.scale = sws_getCachedContext(d.scale, due->width, due->height, static_cast<AVPixelFormat>(due->format),
                                       due->width, due->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                       nullptr);
        if (d.scale != nullptr) {
            std::uint8_t* dst[1] = {picture_->pixels().data()};
            const int stride[1] = {due->width * 4};
            sws_scale(d.scale, due->data, due->linesize, 0, due->height, dst, stride);
        }
        // Freed before the callbacks, since tick returns early when one of them closes the stream.
        av_frame_free(&due);
        showPicture();
        // firstShown_ is set before the callbacks so the state is already right if one calls back
        // into the stream. The first picture fires onFirstPicture and then onPicture as well.
        const bool first = !firstShown_;
        firstShown_ = true;
        if (first) {
            if (auto cb = onFirstPicture; cb && !report(cb)) return;
        }
        if (auto cb = onPicture; cb && !report(cb)) return;
    }
    if (!firstShown_ && d.videoDrained && d.pictures.empty()) {
        // Opened, but not one picture decodes.
        close();
        if (auto cb = onStatus) cb(VideoStatus::StreamNotFound);
        return;
    }
    // The later of the stated duration and the last picture's end, so sound that outlasts the
    // pictures is not cut off. With no duration, a last picture at 3.96 and a step of 0.04 end at
    // 4.0.
    const double end = std::max(meta_.duration, d.lastEnd);
    if (!ended_ && firstShown_ && d.videoDrained && d.pictures.empty() && position_ + 1e-6 >= end) {
        // Set before the status so completion is reported once. The hook and decoder stay, which
        // lets a later seek resume playback.
        ended_ = true;
        position_ = end;
        if (auto cb = onStatus) cb(VideoStatus::PlayComplete);
    }
}

// Uploads into the present texture while its size fits, so holders of it see the new picture; a
// disposed or differently sized one is replaced by a new object.
void VideoStream::showPicture() {
    if (texture_ && !texture_->isDisposed() && texture_->pixelWidth() == picture_->width() &&
        texture_->pixelHeight() == picture_->height()) {
        texture_->uploadBitmapData(*picture_);
    } else {
        // The texture gets its own copy of the pixels, because tick overwrites picture_ with each
        // new picture.
        texture_ = gpu::Texture::fromBitmapData(std::make_shared<gpu::BitmapData>(*picture_));
        if (texture_) {
            // After a lost context the last picture comes back.
            std::weak_ptr<gpu::BitmapData> source = picture_;
            // The weak reference does not keep the pixels alive for the texture's sake. Pictures
            // of one size share one bitmap, so a restore uploads the newest; once that bitmap is
            // gone, it uploads nothing.
            texture_->setOnRestore([source](gpu::ConcreteTexture& t) {
                if (auto p = source.lock()) t.uploadBitmapData(*p);
            });
        }
    }
    gpu::RedrawTracker::touch();
}

}  // namespace pf::media
