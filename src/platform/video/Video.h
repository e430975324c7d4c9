// Video clips: a player that decodes a clip's next frame on each update into a 5-6-5 pixel
// buffer of the clip's size and plays its sound through the mixer, and a writer that makes
// clips (AVI with MPEG-4 or Motion JPEG video and 16-bit PCM sound).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One picture: width x height pixels, rows pitch pixels apart.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<uint16_t> pixels;
};

class VideoClip {
public:
    VideoClip();
    ~VideoClip();
    VideoClip(const VideoClip&) = delete;
    VideoClip& operator=(const VideoClip&) = delete;

    // Opens a clip (a host path) and decodes its first picture. False with a reason for a
    // missing or damaged file, or one without pictures; the clip then stays closed.
    bool Open(const std::string& hostPath, std::string* error = nullptr);
    // The same for a game name (backslashes, any letter case; see fs::HostPath).
    bool OpenGameFile(const std::string& gameName, std::string* error = nullptr);
    void Close();
    bool IsOpen() const;

    // Runs the clip: its sound starts. Update then delivers the pictures.
    void Start();
    // Puts the next picture into Frame(). At the end of the clip (or once stopped) it
    // delivers nothing, returns false and the clip reports stopped. With a clock set, a
    // picture that is not due yet is not taken: the call keeps the current one and returns
    // true, and pictures that are late are skipped (at most a few at a time).
    bool Update();
    // Stops the clip (its sound too); it stays open.
    void Stop();
    // Stopped: the end was reached, Stop was called, or it is not running.
    bool IsStopped() const;

    int Width() const;
    int Height() const;
    double FrameRate() const;
    bool HasSound() const;
    const VideoFrame& Frame() const { return m_frame; }
    int FramesShown() const { return m_shown; }

    // The milliseconds clock that paces the pictures (none: one picture per Update).
    void SetClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    VideoFrame m_frame;
    int m_shown = 0;
    std::function<uint32_t()> m_clock;
};

struct ClipOptions {
    enum class Codec { Mpeg4, Mjpeg };
    int width = 320;  // 1 to 4096
    int height = 240;
    int framesPerSecond = 15;
    Codec codec = Codec::Mpeg4;
    int quality = 4;          // 1 best .. 31 worst
    int audioRate = 22050;    // samples per second of the sound track
    int audioChannels = 1;    // 1 or 2; 0 for a clip without sound
};

// Writes a clip; the same input always gives the same bytes.
class ClipWriter {
public:
    ClipWriter();
    ~ClipWriter();
    ClipWriter(const ClipWriter&) = delete;
    ClipWriter& operator=(const ClipWriter&) = delete;

    bool Open(const std::string& hostPath, const ClipOptions& options, std::string* error = nullptr);
    // One picture of width x height 5-6-5 pixels, rows pitch pixels apart.
    bool AddFrame(const uint16_t* pixels, int pitch);
    // One picture of 8-bit red, green, blue triples, rows pitchBytes apart.
    bool AddFrameRgb24(const uint8_t* rgb, int pitchBytes);
    // Interleaved 16-bit samples of the sound track.
    bool AddAudio(const int16_t* samples, int frames);
    // Finishes the file.
    bool Close(std::string* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
