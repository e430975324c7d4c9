// The one audio stream: 44.1 kHz stereo 16-bit, pulled by the backend's audio device on its
// own thread. The mixer adds up its sources (sound buffers, the music synthesizer, a video
// clip's sound track) into it. Without an audio device nothing pulls and everything stays
// silent; tests pull the mixer themselves with Render.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

constexpr int kMixerRate = 44100;
constexpr int kMixerChannels = 2;

// Something the mixer plays. Mix is called on the mixer's thread with the mixer's lock held
// and adds `frames` stereo frames into `stereo` (interleaved floats, full scale +-32768).
// Sources come in two groups, each with the user's volume: sound effects (and a clip's sound
// track) and music.
enum class MixGroup { Effects, Music };

class MixerSource {
public:
    virtual ~MixerSource() = default;
    virtual void Mix(float* stereo, int frames) = 0;
    virtual MixGroup Group() const { return MixGroup::Effects; }
};

class Mixer {
public:
    static Mixer& Get();

    // Connects the mixer to the backend's audio output (once; later calls only report).
    // False when there is no device: the mixer then works but nothing pulls it.
    bool OpenDevice();
    void CloseDevice();
    bool HasDevice() const;

    // Sources are not owned. Remove returns only when the source is no longer being mixed.
    void Add(MixerSource* source);
    void Remove(MixerSource* source);

    // Renders frames of interleaved stereo into out (clipped to 16 bits).
    void Render(int16_t* out, int frames);
    uint64_t FramesRendered() const;

    // The user's volume of a group, 0 (silent) to 100 (as the game sets it, the default).
    void SetVolume(MixGroup group, int percent);
    int Volume(MixGroup group) const;

    // Guards everything the sources share with the mixer's thread.
    std::mutex& Mutex() { return m_mutex; }

private:
    Mixer() = default;

    mutable std::mutex m_mutex;
    std::vector<MixerSource*> m_sources;
    std::vector<float> m_accum;
    std::vector<float> m_music;
    int m_volume[2] = {100, 100};
    uint64_t m_frames = 0;
    bool m_deviceOpen = false;
};

// Level of a volume in hundredths of a decibel (0 full, -10000 and below silent) as a gain.
float GainFromHundredthsDb(long hundredths);

} // namespace platform
