// Sound buffers on the mixer: a sound device creates buffers of PCM samples that are locked
// and filled, played once or looped, stopped, asked for their status, and given a frequency
// (resampled to the mixer's rate) and a volume in hundredths of a decibel. The primary buffer
// only holds the output format the game asked for. Buffers and the device are reference
// counted (AddRef/Release) so the game can hold them in CAutoRelease.
#pragma once

#include "platform/audio/Mixer.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <string>
#include <vector>

namespace platform {

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WaveFormat {
    WORD formatTag = WAVE_FORMAT_PCM;
    WORD channels = 1;
    DWORD samplesPerSec = 44100;
    DWORD avgBytesPerSec = 88200;
    WORD blockAlign = 2;
    WORD bitsPerSample = 16;
};

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
// Play, lock and status flags.
constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
// Ranges.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
// Results.
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

struct SoundBufferDesc {
    DWORD size = 20;
    DWORD flags = 0;
    DWORD bufferBytes = 0;
    DWORD reserved = 0;
    const WaveFormat* format = nullptr;
};

class SoundBuffer : private MixerSource {
public:
    DWORD AddRef();
    DWORD Release();

    // Gives writable memory for bytes at offset (or the whole buffer with
    // DSBLOCK_ENTIREBUFFER); the samples change when Unlock is called. No second region is
    // ever needed: *ptr2 is null and *bytes2 0.
    HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2, DWORD flags);
    HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT Stop();
    HRESULT GetStatus(DWORD* status);
    HRESULT SetFrequency(DWORD hz);
    HRESULT GetFrequency(DWORD* hz);
    HRESULT SetVolume(LONG hundredthsDb);
    HRESULT GetVolume(LONG* hundredthsDb);
    HRESULT SetPan(LONG pan);
    HRESULT SetCurrentPosition(DWORD bytes);
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    // Primary buffer only: the output format asked for (the mixer itself always runs at 44.1 kHz
    // stereo 16-bit and converts).
    HRESULT SetFormat(const WaveFormat* format);
    HRESULT GetFormat(WaveFormat* format);

    DWORD Size() const { return static_cast<DWORD>(m_data.size()); }
    bool IsPrimary() const { return m_primary; }

private:
    friend class SoundDevice;
    SoundBuffer(bool primary, const WaveFormat& format, DWORD bytes);
    ~SoundBuffer() override;
    void Mix(float* stereo, int frames) override;
    float SampleAt(size_t frame, int channel) const;

    std::atomic<DWORD> m_refs{1};
    bool m_primary;
    WaveFormat m_format;
    std::vector<uint8_t> m_data;    // read by the mixer's thread
    std::vector<uint8_t> m_staging; // what Lock hands out
    DWORD m_lockOffset = 0, m_lockBytes = 0;
    bool m_locked = false;
    bool m_playing = false, m_looping = false;
    double m_position = 0; // in frames
    DWORD m_frequency = 0;
    LONG m_volume = 0, m_pan = 0;
};

class SoundDevice {
public:
    // Creates the device on the mixer and opens the audio output. Without an audio output
    // it still works (silently). Fails only when sound is switched off (MARROWFIN_NOSOUND=1,
    // or SetSoundEnabled(false)).
    static HRESULT Create(SoundDevice** out);

    DWORD AddRef();
    DWORD Release();
    HRESULT SetCooperativeLevel(void* window, DWORD level);
    HRESULT CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** out);

private:
    SoundDevice() = default;
    ~SoundDevice();
    std::atomic<DWORD> m_refs{1};
    SoundBuffer* m_primary = nullptr;
};

// Sound on or off for the whole process (on unless MARROWFIN_NOSOUND is set to 1).
void SetSoundEnabled(bool enabled);
bool IsSoundEnabled();

// One asynchronous sound file at a time, played through the mixer: a new one first stops the
// last. Any PCM WAV (8 or 16 bits, mono or stereo, any rate) plays. False when the file is
// missing or not a playable WAV.
bool PlayWavFileAsync(const std::string& hostPath);
void StopWavFileAsync();
bool IsWavFileAsyncPlaying();

} // namespace platform
