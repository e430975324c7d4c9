/*
 * Plays a video clip through FFmpeg, turning its pictures into RGB565 frames and its sound into
 * 16-bit stereo for the mixer. Open sets up the decoders and decodes the first picture ahead of
 * time, Start sets the clock and lets sound through, and repeated Update calls then move the
 * picture forward until the clip ends or Stop is called. One demuxer feeds both streams: picture
 * packets wait in a queue until a picture is due, while sound is decoded as soon as it is read.
 * ClipSound's queue is the state shared with the mixer, guarded by the mixer's mutex.
 */
#include "platform/video/Video.h"

#include "platform/fs/Files.h"
#include "platform/audio/Mixer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

namespace platform {

namespace {

constexpr int kMaxSide = 4096;
constexpr int kPitchAlign = 32; // pixels of a picture row in the frame buffer
constexpr size_t kMaxQueuedPackets = 256;
constexpr size_t kAudioAheadFrames = kMixerRate / 4;    // keep a quarter second of sound ready
constexpr size_t kMaxQueuedAudioFrames = kMixerRate * 5; // older sound is dropped past this

// The log level is global to FFmpeg, so it is set once however many clips are opened.
void quietFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The clip's sound on its way to the mixer.
class ClipSound : public MixerSource {
public:
    ClipSound() { Mixer::Get().Add(this); }
    ~ClipSound() override { Mixer::Get().Remove(this); }
    // Takes no lock itself, while the other methods that touch the queue lock the mixer's mutex,
    // so it counts on being called with that mutex held. Samples are added at 16-bit scale, not
    // normalised to 1.0. When the queue runs short, the rest of the buffer is left as it was.
    void Mix(float* stereo, int frames) override {
        if (!m_running) return;
        size_t n = std::min(static_cast<size_t>(frames), m_queue.size() / 2);
        for (size_t i = 0; i < 2 * n; ++i) stereo[i] += m_queue[i];
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(2 * n));
    }
    // The queue holds interleaved samples, two per frame, hence the factors of 2. Past the cap the
    // oldest samples go first.
    void Push(const int16_t* samples, int frames) {
        std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
        m_queue.insert(m_queue.end(), samples, samples + 2 * static_cast<size_t>(frames));
        if (m_queue.size() > 2 * kMaxQueuedAudioFrames)
            m_queue.erase(m_queue.begin(),
                          m_queue.begin() + static_cast<std::ptrdiff_t>(m_queue.size() - 2 * kMaxQueuedAudioFrames));
    }
    size_t Queued() const {
        std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
        return m_queue.size() / 2;
    }
    void SetRunning(bool running) {
        std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
        m_running = running;
        // Dropped so that sound left from before a stop is not heard on the next start.
        if (!running) m_queue.clear();
    }

private:
    std::deque<int16_t> m_queue;
    bool m_running = false;
};

} // namespace

struct VideoClip::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1, audioStream = -1;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    // Shared by picture and sound decoding. A decoded picture must be converted and unreferenced
    // before ReadPacket runs again, because DecodeAudioPacket receives into this same frame.
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::deque<AVPacket*> videoPackets;
    bool demuxEnded = false;
    bool videoFlushed = false;
    bool videoEnded = false;
    // Lets FillSound read ahead, while `stopped` holds Update back; Start and Stop set the two as
    // opposites.
    bool running = false;
    bool stopped = true;
    bool haveFirst = false; // the first picture, decoded by Open, not yet delivered
    int width = 0, height = 0;
    double fps = 0;
    AVRational timeBase{1, 1};
    int64_t firstPts = AV_NOPTS_VALUE;
    // Update measures the next due time from this, and PictureTime builds on it when a picture has
    // no timestamp.
    double lastPictureTime = 0; // seconds from the clip's start
    uint32_t startTick = 0;
    std::unique_ptr<ClipSound> sound;
    std::vector<int16_t> convert;

    // Also runs on an Impl that Open gave up on halfway, so each handle may still be null here.
    ~Impl() {
        for (AVPacket* p : videoPackets) av_packet_free(&p);
        videoPackets.clear();
        sound.reset();
        if (sws) sws_freeContext(sws);
        if (swr) swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) avformat_close_input(&format);
    }

    void DecodeAudioPacket(AVPacket* pkt) {
        if (!audio || !swr) return;
        if (avcodec_send_packet(audio, pkt) < 0) return;
        while (avcodec_receive_frame(audio, frame) == 0) {
            // An upper bound that counts samples the resampler still holds; `got` below is the
            // real number of frames written.
            int out = swr_get_out_samples(swr, frame->nb_samples);
            if (out <= 0) {
                av_frame_unref(frame);
                continue;
            }
            convert.resize(static_cast<size_t>(out) * 2);
            uint8_t* dst = reinterpret_cast<uint8_t*>(convert.data());
            int got = swr_convert(swr, &dst, out, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (got > 0) sound->Push(convert.data(), got); // heard once the clip runs
            av_frame_unref(frame);
        }
    }

    // Reads one packet: sound goes to the mixer, pictures wait in the queue. False at the end.
    bool ReadPacket() {
        if (demuxEnded) return false;
        // A read error counts as the end too, and demuxEnded keeps later calls from trying again.
        if (av_read_frame(format, packet) < 0) {
            demuxEnded = true;
            return false;
        }
        if (packet->stream_index == videoStream) {
            // The queue needs its own reference, as `packet` is unreferenced below and reused for
            // the next read.
            videoPackets.push_back(av_packet_clone(packet));
        } else if (packet->stream_index == audioStream) {
            DecodeAudioPacket(packet);
        }
        av_packet_unref(packet);
        return true;
    }

    // Keeps the sound a little ahead of the pictures.
    void FillSound() {
        if (!sound || !running) return;
        while (sound->Queued() < kAudioAheadFrames && videoPackets.size() < kMaxQueuedPackets && ReadPacket()) {
        }
    }

    // Decodes the next picture into `frame`. False at the end of the pictures or on damage.
    bool DecodePicture() {
        if (videoEnded) return false;
        for (;;) {
            // Asks for output before giving input, since one packet may yield several pictures or
            // none. EAGAIN means the decoder wants more input; any other error, end of stream
            // included, ends the pictures for good.
            int r = avcodec_receive_frame(video, frame);
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN)) {
                videoEnded = true;
                return false;
            }
            // Sound packets met on the way to the next picture are decoded and queued, not
            // skipped.
            while (videoPackets.empty() && ReadPacket()) {
            }
            if (!videoPackets.empty()) {
                AVPacket* p = videoPackets.front();
                videoPackets.pop_front();
                int s = avcodec_send_packet(video, p);
                av_packet_free(&p);
                if (s < 0 && s != AVERROR(EAGAIN)) continue; // a damaged packet: try the next
            } else if (!videoFlushed) {
                // A null packet tells the decoder to drain: the pictures it still holds come out
                // on the next rounds, followed by end of stream. It is sent only once.
                videoFlushed = true;
                avcodec_send_packet(video, nullptr);
            } else {
                videoEnded = true;
                return false;
            }
        }
    }

    // Seconds since the first picture. With a time base of 1/1000 and a first timestamp of 500, a
    // picture stamped 580 is at 0.08. Without timestamps it is one frame after the last picture.
    double PictureTime() const {
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE || firstPts == AV_NOPTS_VALUE) return lastPictureTime + (fps > 0 ? 1.0 / fps : 0.04);
        return static_cast<double>(pts - firstPts) * av_q2d(timeBase);
    }

    bool ConvertPicture(VideoFrame& out) {
        // The output size is fixed when the clip is opened, so a picture that changes size midway
        // is refused before `out` is touched.
        if (frame->width != width || frame->height != height) return false;
        // Reuses the converter while size and format stay the same and builds a new one when they
        // change.
        sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                   height, AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) return false;
        // The converter works in blocks of pixels and may write past the width: rows get room
        // for whole blocks (64 bytes), and the last row too.
        out.width = width;
        out.height = height;
        // Rounds up in pixels: width 100 gives 131 / 32 = 4 blocks, so 128, while 64 stays 64. The
        // stride below is in bytes, two per pixel, so 128 becomes 256.
        out.pitch = (width + kPitchAlign - 1) / kPitchAlign * kPitchAlign;
        out.pixels.assign(static_cast<size_t>(out.pitch) * height, 0);
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
        int dstStride[4] = {out.pitch * 2, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, height, dst, dstStride);
        return true;
    }
};

VideoClip::VideoClip() = default;
VideoClip::~VideoClip() { Close(); }

bool VideoClip::Open(const std::string& hostPath, std::string* error) {
    Close();
    quietFfmpeg();
    // Destroys the Impl that `c` refers to, so each use must return at once.
    auto fail = [&](const char* why) {
        if (error) *error = "\"" + hostPath + "\": " + why;
        m_impl.reset();
        return false;
    };
    m_impl = std::make_unique<Impl>();
    Impl& c = *m_impl;
    if (avformat_open_input(&c.format, hostPath.c_str(), nullptr, nullptr) < 0) {
        c.format = nullptr;
        return fail("cannot open the clip");
    }
    if (avformat_find_stream_info(c.format, nullptr) < 0) return fail("cannot read the clip");
    c.videoStream = av_find_best_stream(c.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (c.videoStream < 0) return fail("the clip has no pictures");
    AVStream* vs = c.format->streams[c.videoStream];
    const AVCodec* vcodec = avcodec_find_decoder(vs->codecpar->codec_id);
    if (!vcodec) return fail("the clip's pictures cannot be decoded");
    c.video = avcodec_alloc_context3(vcodec);
    if (!c.video || avcodec_parameters_to_context(c.video, vs->codecpar) < 0) return fail("cannot decode the clip");
    c.video->thread_count = 1;
    if (avcodec_open2(c.video, vcodec, nullptr) < 0) return fail("cannot decode the clip");
    c.width = c.video->width;
    c.height = c.video->height;
    if (c.width <= 0 || c.height <= 0 || c.width > kMaxSide || c.height > kMaxSide) return fail("odd picture size");
    c.timeBase = vs->time_base;
    AVRational rate = av_guess_frame_rate(c.format, vs, nullptr);
    // Falls back to 25 when the file gives no usable rate, so pacing has a positive frame time.
    c.fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;

    // Sound is optional: a clip whose sound cannot be decoded plays silently.
    c.audioStream = av_find_best_stream(c.format, AVMEDIA_TYPE_AUDIO, -1, c.videoStream, nullptr, 0);
    if (c.audioStream >= 0) {
        AVStream* as = c.format->streams[c.audioStream];
        const AVCodec* acodec = avcodec_find_decoder(as->codecpar->codec_id);
        AVCodecContext* a = acodec ? avcodec_alloc_context3(acodec) : nullptr;
        if (a && avcodec_parameters_to_context(a, as->codecpar) >= 0 && avcodec_open2(a, acodec, nullptr) >= 0 &&
            a->sample_rate > 0 && a->ch_layout.nb_channels > 0) {
            c.audio = a;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&c.swr, &stereo, AV_SAMPLE_FMT_S16, kMixerRate, &a->ch_layout, a->sample_fmt,
                                    a->sample_rate, 0, nullptr) < 0 ||
                swr_init(c.swr) < 0) {
                // Without a resampler no ClipSound is made, and DecodeAudioPacket returns early on
                // the null `swr`.
                if (c.swr) swr_free(&c.swr);
                c.swr = nullptr;
            }
        } else {
            avcodec_free_context(&a);
            // No packet carries stream index -1, so ReadPacket discards this stream's packets.
            c.audioStream = -1;
        }
    }
    c.frame = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (!c.frame || !c.packet) return fail("out of memory");
    // Must exist before the first DecodePicture: that call can read sound packets, and
    // DecodeAudioPacket pushes to `sound` without checking it.
    if (c.audio && c.swr) c.sound = std::make_unique<ClipSound>();

    // A clip whose first picture does not decode is damaged.
    if (!c.DecodePicture()) return fail("the clip's first picture does not decode");
    c.firstPts = c.frame->best_effort_timestamp;
    if (!c.ConvertPicture(m_frame)) return fail("the clip's picture cannot be converted");
    av_frame_unref(c.frame);
    c.haveFirst = true;
    c.stopped = true;
    m_shown = 0;
    return true;
}

bool VideoClip::OpenGameFile(const std::string& gameName, std::string* error) {
    return Open(fs::HostPath(gameName), error);
}

void VideoClip::Close() {
    m_impl.reset();
    m_frame = VideoFrame{};
    m_shown = 0;
}

bool VideoClip::IsOpen() const { return m_impl != nullptr; }

// `running` has to be set before FillSound, which does nothing otherwise.
void VideoClip::Start() {
    if (!m_impl) return;
    m_impl->running = true;
    m_impl->stopped = false;
    m_impl->startTick = m_clock ? m_clock() : 0;
    if (m_impl->sound) m_impl->sound->SetRunning(true);
    m_impl->FillSound();
}

// True means the clip is still playing, not that the picture changed. Without a clock each call
// moves on by one picture.
bool VideoClip::Update() {
    if (!m_impl || m_impl->stopped) return false;
    Impl& c = *m_impl;
    // Open already put this picture in m_frame, so it is delivered without decoding or waiting.
    if (c.haveFirst) {
        c.haveFirst = false;
        c.lastPictureTime = 0;
        ++m_shown;
        c.FillSound();
        return true;
    }
    double now = m_clock ? (m_clock() - c.startTick) / 1000.0 : -1.0;
    const double frameTime = c.fps > 0 ? 1.0 / c.fps : 0.04;
    // Paced: the next picture is due one frame after the last one.
    if (now >= 0 && now + 1e-6 < c.lastPictureTime + frameTime) return true;
    // Up to four pictures are decoded per call to catch up. At 25 fps, with the last picture at 0
    // and the clock at 0.13, those at 0.04, 0.08 and 0.12 are decoded and only the last stays in
    // m_frame, though m_shown grows by three.
    int budget = now >= 0 ? 4 : 1;
    bool got = false;
    while (budget-- > 0) {
        if (!c.DecodePicture()) break;
        double t = c.PictureTime();
        bool ok = c.ConvertPicture(m_frame);
        av_frame_unref(c.frame);
        if (!ok) break;
        c.lastPictureTime = t;
        got = true;
        ++m_shown;
        if (now < 0 || t + frameTime > now) break; // caught up
    }
    // Nothing new could be decoded or converted, so the clip stops and m_frame keeps the last good
    // picture.
    if (!got) {
        Stop();
        return false;
    }
    c.FillSound();
    return true;
}

void VideoClip::Stop() {
    if (!m_impl) return;
    m_impl->running = false;
    m_impl->stopped = true;
    if (m_impl->sound) m_impl->sound->SetRunning(false);
}

bool VideoClip::IsStopped() const { return !m_impl || m_impl->stopped; }
int VideoClip::Width() const { return m_impl ? m_impl->width : 0; }
int VideoClip::Height() const { return m_impl ? m_impl->height : 0; }
double VideoClip::FrameRate() const { return m_impl ? m_impl->fps : 0; }
bool VideoClip::HasSound() const { return m_impl && m_impl->sound; }

} // namespace platform
