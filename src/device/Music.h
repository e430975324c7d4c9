// Music segments by file name: loaded into a numbered list, one played at a time; a new one
// takes over at the next beat of the one playing.
#pragma once

#include "platform/GlobalPtr.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class MusicPlayer;
}

class CMusic {
public:
    CMusic();
    virtual ~CMusic();
    CMusic(const CMusic&) = delete;
    CMusic& operator=(const CMusic&) = delete;

    // Starts the synthesizer (the SoundFont of MusicPlayer::DefaultSoundFont). Without it
    // music is silent: loading gives -1, playing does nothing.
    void Init();
    // The segment's index, or -1. Names are kept lower-cased; the same name in any letter
    // case gives the index it was first loaded under.
    int Load(const std::string& name);
    // Starts a segment (an index below 0 counts as 0); the fade time is not used.
    void Play(int index, int fadeTime = 0);
    // Stops everything that plays.
    void Stop();
    // 1 while the segment last started plays (or waits for its beat), else 0.
    int IsPlaying() const;

    int GetSegmentCount() const { return static_cast<int>(m_segments.size()); }
    int GetCurrent() const { return m_nCurrent; }
    const std::string& GetName(int index) const { return m_names[static_cast<size_t>(index)]; }
    bool HasSynthesizer() const;

private:
    std::vector<int> m_segments;      // the player's segment handles
    std::vector<std::string> m_names; // lower-cased file names, parallel to m_segments
    std::unique_ptr<platform::MusicPlayer> m_pPerformance;
    bool m_bLoader = false; // segments can be loaded (after Init, with sound on)
    int m_nCurrent = -1;
};
