// Sound effects: WAV files registered by name and played by index, one-shots on four
// round-robin voices and one looping sound on a voice of its own. Also the one-file
// asynchronous PlaySound the video screen uses for its typing click.
#pragma once

#include "files/MgrFile.h"
#include "platform/GlobalPtr.h"
#include "platform/audio/Sound.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CWnd;

// The WAV formats the game plays (16-bit signed PCM is assumed).
struct waveFormatEntry {
    int channels;
    int samplesPerSec;
};
extern const waveFormatEntry g_waveFormats[3];

// The WAV check on a file's bytes: on success the samples of the first "data" chunk and the
// index into g_waveFormats. A data chunk longer than the file is cut to the bytes there are.
bool CheckWave(const uint8_t* bytes, size_t size, const uint8_t** data, int32_t* dataSize, int32_t* format);

class CDirectSound {
public:
    struct soundInfo {
        std::unique_ptr<TMemMapFile> pFile; // mapped for the whole run
        const uint8_t* pData = nullptr;                   // the samples, inside the mapping
        int32_t nDataSize = 0;
        int32_t nFormat = 4; // index into g_waveFormats; 4 while unchecked
        int32_t reserved = 0;
        int32_t nVolume = 0; // 0 to 100
    };

    static constexpr int kVoices = 4;
    static constexpr uint32_t kVoiceBytes = 153600; // 76800 samples, about 1.74 s

    CDirectSound();
    virtual ~CDirectSound();
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    // Opens the sound device; without one the game runs silently.
    void Init(CWnd* window);
    // The sound's index, or -1 when the file cannot be used. Volume 0 to 100. The file is
    // found through the file manager (whose GlobalPtr error is raised when there is none).
    int Load(const std::string& name, int volume);
    // Plays once; the voice used (0 to 3), or -1 for index -1.
    int Play(int index);
    // Starts the sound looping, or stops it when it is the one already looping.
    void PlayLoop(int index);
    void StopLoop();
    // 1 while the one-shot voice (0 to 3) plays, else 0.
    int IsPlaying(int voice) const;

    bool HasDevice() const { return !m_pDS.IsNull(); }
    int GetSoundCount() const { return static_cast<int>(m_sounds.size()); }
    const soundInfo& GetSound(int index) const { return m_sounds[static_cast<size_t>(index)]; }
    platform::SoundBuffer* GetVoice(int voice) const;
    platform::SoundBuffer* GetLoopBuffer() const { return m_pLoopBuffer; }
    platform::SoundBuffer* GetPrimaryBuffer() const { return m_pPrimary; }
    // The volume a sound plays at, in hundredths of a decibel.
    LONG VolumeFor(const soundInfo& sound) const;

private:
    CAutoRelease<platform::SoundDevice> m_pDS;
    platform::SoundBuffer* m_pPrimary = nullptr;
    platform::SoundBuffer* m_pLoopBuffer = nullptr;
    CAutoRelease<platform::SoundBuffer> m_voices[kVoices];
    const soundInfo* m_pLoopSound = nullptr;
    int m_nNextVoice = 0;
    std::deque<soundInfo> m_sounds; // a deque keeps m_pLoopSound valid as sounds are added
    std::vector<std::string> m_names;
    int m_nMasterVolume = 100;
};

// PlaySound flags.
constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_FILENAME = 0x00020000;

// Plays one WAV file (a game name: as given, else through the file manager's folders),
// stopping the one before; SND_PURGE or a null name only stops. Sounds always play
// asynchronously.
BOOL PlaySound(const char* name, void* module, DWORD flags);
