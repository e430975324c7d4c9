/*
 * Turns pictures and 16-bit sound into an AVI file through FFmpeg's encoders and muxer. Open
 * builds the pipeline in a fresh Impl and writes the header. 5-6-5 pictures are widened to 24-bit
 * and then take the same path as RGB ones: converted to the encoder's planar format, encoded, and
 * the finished packets drained into the file. Sound is collected into 1024-sample blocks before
 * encoding. Time is counted in pictures and samples, not read from a clock. A failed encode makes
 * later calls fail too, and only Close flushes the encoders and writes the trailer; destroying the
 * writer just frees it.
 */
#include "platform/video/Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace platform {

// Owns the FFmpeg objects as raw pointers that start null, so resetting it cleans up correctly
// from whatever stage Open had reached.
struct ClipWriter::Impl {
    ClipOptions options;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // Both streams belong to format and are freed with it, so the destructor does not free them
    // itself.
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // Timestamps of the next picture and the next sound block, in units of 1/framesPerSecond and
    // 1/audioRate: at 15 pictures per second, picture 30 starts at second 2.
    int64_t nextPicture = 0;
    int64_t nextSample = 0;
    std::vector<int16_t> pendingAudio; // samples not yet made into a frame
    // The picture being converted, in rows of whole 64-byte blocks with one spare row: the
    // converter reads in blocks and past the width.
    std::vector<uint8_t> rgb;
    int rgbPitch = 0;
    bool headerWritten = false;
    bool failed = false;

    ~Impl() {
        if (sws) sws_freeContext(sws);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // Freeing the format context does not close its file, so the file has to be closed
            // first.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Writes out the packets the encoder has ready. EAGAIN (it wants more input) and EOF (it is
    // fully flushed) are the normal ways to finish; other errors count as failure.
    bool Drain(AVCodecContext* ctx, AVStream* stream) {
        for (;;) {
            int r = avcodec_receive_packet(ctx, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // Writing the header may have changed the stream's time base, so encoder ticks are
            // converted before the packet goes to the muxer.
            av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, which is why one
            // packet can serve the whole loop.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }

    // A null frame puts the encoder into flushing mode, after which it accepts no more input;
    // Close uses this.
    bool Encode(AVCodecContext* ctx, AVStream* stream, AVFrame* f) {
        if (avcodec_send_frame(ctx, f) < 0) return false;
        return Drain(ctx, stream);
    }

    // At most 1024 sample frames fit, the size Open allocates for the sound frame; the last block
    // of a clip may be shorter.
    bool EncodeSound(const int16_t* samples, int frames) {
        const int ch = options.audioChannels;
        // The encoder may still hold a reference to the previous contents; this gives the frame a
        // buffer of its own before it is overwritten.
        if (av_frame_make_writable(sound) < 0) return false;
        sound->nb_samples = frames;
        std::memcpy(sound->data[0], samples, static_cast<size_t>(frames) * ch * 2);
        sound->pts = nextSample;
        nextSample += frames;
        return Encode(audio, audioStream, sound);
    }
};

ClipWriter::ClipWriter() = default;
ClipWriter::~ClipWriter() = default;

// A clip still open is dropped without being finished, so call Close on it first. On failure the
// writer is left closed.
bool ClipWriter::Open(const std::string& hostPath, const ClipOptions& o, std::string* error) {
    m_impl.reset();
    av_log_set_level(AV_LOG_QUIET);
    // Destroys the Impl, so the reference w is dead after this call and callers must return at
    // once.
    auto fail = [&](const char* why) {
        if (error) *error = why;
        m_impl.reset();
        return false;
    };
    if (o.width <= 0 || o.height <= 0 || o.width > 4096 || o.height > 4096)
        return fail("the picture size must be from 1 to 4096");
    if (o.framesPerSecond <= 0 || o.framesPerSecond > 120) return fail("odd frame rate");
    if (o.audioChannels < 0 || o.audioChannels > 2 || (o.audioChannels && (o.audioRate < 1000 || o.audioRate > 192000)))
        return fail("odd sound format");
    m_impl = std::make_unique<Impl>();
    Impl& w = *m_impl;
    w.options = o;
    if (avformat_alloc_output_context2(&w.format, nullptr, "avi", hostPath.c_str()) < 0 || !w.format)
        return fail("cannot make an AVI file");
    w.format->flags |= AVFMT_FLAG_BITEXACT;

    const bool mjpeg = o.codec == ClipOptions::Codec::Mjpeg;
    const AVCodec* vc = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!vc) return fail("no video encoder");
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(vc);
    if (!w.videoStream || !w.video) return fail("out of memory");
    w.video->width = o.width;
    w.video->height = o.height;
    w.video->time_base = AVRational{1, o.framesPerSecond};
    w.video->framerate = AVRational{o.framesPerSecond, 1};
    w.video->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // One key frame per second at least: at 15 pictures per second, every 15th picture can be
    // decoded by itself.
    w.video->gop_size = o.framesPerSecond;
    // Without B-frames the packets come out in the order the pictures went in.
    w.video->max_b_frames = 0;
    w.video->thread_count = 1;
    w.video->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // With QSCALE set, quality is a fixed quantizer scaled to FFmpeg's lambda units. Values
    // outside 1 to 31 are clamped, not refused: 40 acts as 31.
    w.video->global_quality = FF_QP2LAMBDA * std::clamp(o.quality, 1, 31);
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, vc, nullptr) < 0) return fail("cannot start the video encoder");
    // Has to follow avcodec_open2, which fills in the codec's extra header data that is copied
    // here.
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;
    w.videoStream->avg_frame_rate = w.video->framerate;

    if (o.audioChannels > 0) {
        const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!ac) return fail("no sound encoder");
        w.audioStream = avformat_new_stream(w.format, nullptr);
        w.audio = avcodec_alloc_context3(ac);
        if (!w.audioStream || !w.audio) return fail("out of memory");
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = o.audioRate;
        av_channel_layout_default(&w.audio->ch_layout, o.audioChannels);
        w.audio->time_base = AVRational{1, o.audioRate};
        w.audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (avcodec_open2(w.audio, ac, nullptr) < 0) return fail("cannot start the sound encoder");
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
        w.sound = av_frame_alloc();
        if (!w.sound) return fail("out of memory");
        w.sound->format = AV_SAMPLE_FMT_S16;
        w.sound->sample_rate = o.audioRate;
        av_channel_layout_default(&w.sound->ch_layout, o.audioChannels);
        w.sound->nb_samples = 1024;
        if (av_frame_get_buffer(w.sound, 0) < 0) return fail("out of memory");
    }

    w.picture = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.picture || !w.packet) return fail("out of memory");
    w.picture->format = w.video->pix_fmt;
    w.picture->width = o.width;
    w.picture->height = o.height;
    if (av_frame_get_buffer(w.picture, 0) < 0) return fail("out of memory");

    // The file is created only once the encoders and buffers are ready, so refused options leave
    // an existing file of that name untouched.
    if (avio_open(&w.format->pb, hostPath.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot create the clip file");
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "fflags", "+bitexact", 0);
    int r = avformat_write_header(w.format, &opts);
    // Options the muxer did not consume stay in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&opts);
    if (r < 0) return fail("cannot write the clip's header");
    w.headerWritten = true;
    return true;
}

bool ClipWriter::AddFrameRgb24(const uint8_t* rgb, int pitchBytes) {
    if (!m_impl || m_impl->failed || !rgb) return false;
    Impl& w = *m_impl;
    w.sws = sws_getCachedContext(w.sws, w.options.width, w.options.height, AV_PIX_FMT_RGB24, w.options.width,
                                 w.options.height, w.video->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT,
                                 nullptr, nullptr, nullptr);
    if (!w.sws || av_frame_make_writable(w.picture) < 0) return !(w.failed = true);
    const size_t rowBytes = static_cast<size_t>(w.options.width) * 3;
    // Rounds the row up to a multiple of 64: a width of 100 needs 300 bytes and gets 320. The
    // padding is zeroed for each picture, so stale bytes cannot affect the output.
    w.rgbPitch = static_cast<int>((rowBytes + 63) / 64 * 64);
    w.rgb.assign(static_cast<size_t>(w.rgbPitch) * (w.options.height + 1), 0);
    for (int y = 0; y < w.options.height; ++y)
        std::memcpy(&w.rgb[static_cast<size_t>(y) * w.rgbPitch], rgb + static_cast<ptrdiff_t>(y) * pitchBytes, rowBytes);
    const uint8_t* src[4] = {w.rgb.data(), nullptr, nullptr, nullptr};
    int srcStride[4] = {w.rgbPitch, 0, 0, 0};
    sws_scale(w.sws, src, srcStride, 0, w.options.height, w.picture->data, w.picture->linesize);
    w.picture->pts = w.nextPicture++;
    if (!w.Encode(w.video, w.videoStream, w.picture)) w.failed = true;
    return !w.failed;
}

bool ClipWriter::AddFrame(const uint16_t* pixels, int pitch) {
    if (!m_impl || !pixels) return false;
    const int width = m_impl->options.width, height = m_impl->options.height;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint16_t p = pixels[static_cast<size_t>(y) * pitch + x];
            uint8_t* d = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // The top bits are repeated in the low ones so that the full range is reached: red 31
            // becomes 248 | 7 = 255, red 16 becomes 128 | 4 = 132, and 0 stays 0.
            int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            d[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
            d[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
            d[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        }
    }
    return AddFrameRgb24(rgb.data(), width * 3);
}

// Fails for a clip without sound. Whole blocks are encoded at once and the rest waits for the next
// call or Close: 22050 mono samples make 21 blocks and leave 546.
bool ClipWriter::AddAudio(const int16_t* samples, int frames) {
    if (!m_impl || m_impl->failed || !m_impl->audio || frames < 0 || (!samples && frames)) return false;
    Impl& w = *m_impl;
    const int ch = w.options.audioChannels;
    w.pendingAudio.insert(w.pendingAudio.end(), samples, samples + static_cast<size_t>(frames) * ch);
    size_t chunk = 1024 * static_cast<size_t>(ch);
    size_t done = 0;
    while (w.pendingAudio.size() - done >= chunk) {
        if (!w.EncodeSound(w.pendingAudio.data() + done, 1024)) return !(w.failed = true);
        done += chunk;
    }
    w.pendingAudio.erase(w.pendingAudio.begin(), w.pendingAudio.begin() + static_cast<std::ptrdiff_t>(done));
    return true;
}

// The order matters: leftover sound first, then both encoders are flushed, then the trailer, which
// must follow the last packet. The clip is closed even when a step fails.
bool ClipWriter::Close(std::string* error) {
    if (!m_impl) {
        if (error) *error = "no clip is open";
        return false;
    }
    Impl& w = *m_impl;
    bool ok = !w.failed && w.headerWritten;
    if (ok && w.audio && !w.pendingAudio.empty())
        ok = w.EncodeSound(w.pendingAudio.data(), static_cast<int>(w.pendingAudio.size() / w.options.audioChannels));
    if (ok) ok = w.Encode(w.video, w.videoStream, nullptr);
    if (ok && w.audio) ok = w.Encode(w.audio, w.audioStream, nullptr);
    if (ok) ok = av_write_trailer(w.format) == 0;
    if (!ok && error) *error = "cannot finish the clip";
    m_impl.reset();
    return ok;
}

} // namespace platform
