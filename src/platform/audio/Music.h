// Music: segments are Standard MIDI Files, played one at a time by a General MIDI synthesizer
// (FluidSynth with a SoundFont) that renders into the mixer. A new segment asked for while one
// plays takes over at the next beat of the playing one.
//
// A segment whose marker event reads "loop" plays from that marker to its end again and again
// until it is stopped or replaced; any other segment plays once.
#pragma once

#include "platform/audio/Midi.h"
#include "platform/audio/Mixer.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class MusicPlayer : private MixerSource {
public:
    MusicPlayer();
    ~MusicPlayer() override;
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // The SoundFont to use: MARROWFIN_SOUNDFONT if set, else the General MIDI font that
    // Debian's timgm6mb-soundfont package installs.
    static std::string DefaultSoundFont();

    // Starts the synthesizer with a SoundFont (a host path) and joins the mixer. False with a
    // reason when the font cannot be loaded; the player then stays silent.
    bool Open(const std::string& soundFont, std::string* error = nullptr);
    bool IsOpen() const { return m_synth != nullptr; }
    void Close();

    // Loads a segment; its handle, or -1 for a missing or malformed file. Works before Open
    // too (Play then does nothing).
    int Load(const std::string& hostPath, std::string* error = nullptr);
    int LoadBytes(const uint8_t* bytes, size_t size, std::string* error = nullptr);
    int LoadMidi(const midi::File& file, std::string* error = nullptr);
    int SegmentCount() const;

    // Starts a segment: at once when nothing plays, else at the playing one's next beat.
    // False when the player is not open or the handle is unknown.
    bool Play(int segment);
    // Stops everything at once (sounding notes are released).
    void Stop();
    // The segment plays now or waits for its start.
    bool IsPlaying(int segment) const;
    bool IsAnyPlaying() const;
    // The segment that sounds now, or -1.
    int Current() const;

    // Length of a segment in output frames (one pass, to its end), 0 for an unknown handle.
    uint64_t SegmentFrames(int segment) const;

private:
    struct Segment;
    struct SegmentEvent;
    void Mix(float* stereo, int frames) override;
    MixGroup Group() const override { return MixGroup::Music; }
    void StartSegment(int segment);
    void ResetChannels();
    void Dispatch(const SegmentEvent& e);
    void RenderSynth(float* stereo, int frames);

    void* m_settings = nullptr; // fluid_settings_t
    void* m_synth = nullptr;    // fluid_synth_t
    bool m_inMixer = false;
    std::vector<std::unique_ptr<Segment>> m_segments;
    int m_current = -1;      // sounding
    size_t m_nextEvent = 0;  // index into the current segment's events
    uint64_t m_position = 0; // frames since the current segment (or its loop) started
    int m_pending = -1;      // waiting to take over
    uint64_t m_switchAt = 0; // in the current segment's frames
    std::vector<float> m_left, m_right;
};

} // namespace platform
