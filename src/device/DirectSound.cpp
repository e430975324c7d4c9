/*
 * Maps WAV files into memory, checks them and copies their samples into sound buffers to play
 * them. Init must run before anything is heard; without a device Load still hands out indices and
 * Play still returns voice numbers. Load appends to m_sounds and m_names together, so one index
 * serves both. Play takes the next of the fixed voices and refills it, while PlayLoop builds a new
 * buffer for its sound. PlaySound stands apart from the class and shares only the file manager
 * with it.
 */
#include "device/DirectSound.h"
#include "platform/Bytes.h"

#include "platform/fs/Files.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using platform::SoundBuffer;
using platform::SoundBufferDesc;
using platform::SoundDevice;
using platform::WaveFormat;

const waveFormatEntry g_waveFormats[3] = {{1, 44100}, {1, 22050}, {1, 11025}};

namespace {

WaveFormat monoFormat(DWORD rate) {
    WaveFormat f;
    f.channels = 1;
    f.samplesPerSec = rate;
    // One 16-bit mono sample takes 2 bytes, so 44100 samples make 88200 bytes a second.
    f.avgBytesPerSec = rate * 2;
    f.blockAlign = 2;
    f.bitsPerSample = 16;
    return f;
}

} // namespace

bool CheckWave(const uint8_t* bytes, size_t size, const uint8_t** data, int32_t* dataSize, int32_t* format) {
    // The fields read below end with the rate in bytes 24 to 27, so 28 bytes are enough to read
    // them all.
    if (!bytes || size < 28) return false;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVEfmt ", 8) != 0) return false;
    uint64_t fmtSize = platform::GetLE32(bytes + 16);
    int channels = bytes[22] | (bytes[23] << 8);
    int rate = static_cast<int>(platform::GetLE32(bytes + 24));
    // The format data starts at byte 20; with the usual size of 16 the next chunk is at 36. The
    // sums use 64 bits so that a huge length cannot wrap back into the file.
    uint64_t pos = 20 + fmtSize;
    // Chunks follow one another with no padding; a chunk must at least have its header here.
    while (pos + 8 <= size) {
        const uint8_t* chunk = bytes + pos;
        uint64_t len = platform::GetLE32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            for (int i = 0; i < 3; ++i) {
                if (g_waveFormats[i].channels == channels && g_waveFormats[i].samplesPerSec == rate) {
                    // This cannot go below zero, because the loop condition guarantees the 8
                    // header bytes. With a stated length of 1000 and 600 bytes left, dataSize
                    // becomes 600.
                    uint64_t avail = size - pos - 8;
                    if (data) *data = chunk + 8;
                    if (dataSize) *dataSize = static_cast<int32_t>(std::min<uint64_t>({len, avail, 0x7FFFFFFF}));
                    if (format) *format = i;
                    return true;
                }
            }
            // The first data chunk decides: if its format is not in the table, no later chunk is
            // tried.
            return false;
        }
        pos += 8 + len;
    }
    return false;
}

CDirectSound::CDirectSound() { GlobalPtr<CDirectSound>::Register(this); }

CDirectSound::~CDirectSound() {
    GlobalPtr<CDirectSound>::Unregister(this);
    platform::StopWavFileAsync(); // a sound PlaySound started ends with the game's sound
    // Cleared before the sounds go, since it points into m_sounds.
    m_pLoopSound = nullptr;
    while (!m_sounds.empty()) m_sounds.pop_back(); // unmaps, last first
    m_names.clear();
    for (auto& v : m_voices) v.Release();
    if (m_pLoopBuffer) {
        m_pLoopBuffer->Stop();
        m_pLoopBuffer->Release();
        m_pLoopBuffer = nullptr;
    }
    if (m_pPrimary) {
        m_pPrimary->Release();
        m_pPrimary = nullptr;
    }
    // The device goes last, after the buffers that were created from it.
    m_pDS.Release();
}

void CDirectSound::Init(CWnd* window) {
    SoundDevice* ds = nullptr;
    if (SoundDevice::Create(&ds) != S_OK || !ds) return;
    m_pDS.Attach(ds);
    m_pDS->SetCooperativeLevel(window, platform::DSSCL_PRIORITY);

    WaveFormat mono = monoFormat(44100);
    // The voices are all made alike at 44100, and Play sets the frequency for each sound. The same
    // 76800 samples last about 1.74 s at 44100 and 3.48 s at 22050.
    for (auto& voice : m_voices) {
        SoundBufferDesc d;
        d.flags = 0xE8; // volume, pan and frequency control, mixed in software
        d.bufferBytes = kVoiceBytes;
        d.format = &mono;
        SoundBuffer* b = nullptr;
        m_pDS->CreateSoundBuffer(&d, &b);
        voice.Attach(b);
    }

    SoundBufferDesc primary;
    primary.flags = platform::DSBCAPS_PRIMARYBUFFER;
    if (m_pDS->CreateSoundBuffer(&primary, &m_pPrimary) != S_OK || !m_pPrimary) return;
    WaveFormat stereo;
    stereo.channels = 2;
    stereo.samplesPerSec = 44100;
    stereo.avgBytesPerSec = 176400;
    // Two channels of 2 bytes make a 4-byte frame, and 44100 frames give the 176400 bytes a second
    // above.
    stereo.blockAlign = 4;
    stereo.bitsPerSample = 16;
    m_pPrimary->SetFormat(&stereo);
}

int CDirectSound::Load(const std::string& name, int volume) {
    // Names match without regard to case. Loading one again returns the first index and keeps the
    // first volume; the new volume is ignored.
    for (size_t i = m_names.size(); i-- > 0;)
        if (strcasecmp(m_names[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
    // This call stands outside the try, so its exceptions reach the caller, while those raised
    // below turn into -1.
    std::string found = GlobalPtr<CMgrFile>::Get()->FindFile(name);
    try {
        auto file = std::make_unique<TMemMapFile>(found, 0, 1);
        if (!file->m_pView || file->m_nSize <= 0) return -1;
        soundInfo info;
        if (!CheckWave(file->m_pView, static_cast<size_t>(file->m_nSize), &info.pData, &info.nDataSize, &info.nFormat))
            return -1;
        // Moving the pointer leaves the mapping where it is, so info.pData stays valid.
        info.pFile = std::move(file);
        info.nVolume = volume;
        m_sounds.push_back(std::move(info));
        m_names.push_back(name);
        return static_cast<int>(m_sounds.size()) - 1;
    } catch (...) {
        return -1;
    }
}

LONG CDirectSound::VolumeFor(const soundInfo& sound) const {
    // Levels are held to 0 to 100. Master 100 with a sound at 50 gives -(10000 - 5000) = -5000,
    // and a level of 0 gives -10000, DirectSound's silence.
    auto level = [](int v) { return v < 1 ? 0 : (v > 100 ? 100 : v); };
    // (1 - m/100 * s/100) * -10000, worked in integers so it is exact.
    return -(10000 - level(m_nMasterVolume) * level(sound.nVolume));
}

platform::SoundBuffer* CDirectSound::GetVoice(int voice) const {
    if (voice < 0 || voice >= kVoices || m_voices[voice].IsNull()) return nullptr;
    return m_voices[voice].Get();
}

int CDirectSound::Play(int index) {
    if (index < 0 || index >= GetSoundCount()) return -1;
    const soundInfo& sound = m_sounds[static_cast<size_t>(index)];
    int v = m_nNextVoice;
    // The voice advances whether or not the old one has finished, so a fifth sound cuts off the
    // first if that is still playing.
    m_nNextVoice = (v + 1) % kVoices;
    if (m_voices[v].IsNull()) return v;
    SoundBuffer* voice = m_voices[v].Get();
    voice->Stop();
    voice->SetCurrentPosition(0);
    voice->SetFrequency(static_cast<DWORD>(g_waveFormats[sound.nFormat].samplesPerSec));
    void* p = nullptr;
    DWORD len = 0;
    if (voice->Lock(0, 0, &p, &len, nullptr, nullptr, platform::DSBLOCK_ENTIREBUFFER) == S_OK) {
        // A sound longer than the voice is cut to fit. A shorter one is followed by zeros, which
        // are silence in signed samples: 100000 bytes leave 53600 to clear, or the tail of the
        // previous sound would be heard.
        DWORD n = std::min<DWORD>(static_cast<DWORD>(sound.nDataSize), len);
        std::memcpy(p, sound.pData, n);
        std::memset(static_cast<uint8_t*>(p) + n, 0, len - n);
        voice->Unlock(p, len, nullptr, 0);
    }
    voice->SetVolume(VolumeFor(sound));
    voice->Play(0, 0, 0);
    return v;
}

void CDirectSound::PlayLoop(int index) {
    if (index < 0 || index >= GetSoundCount()) return;
    // The old buffer is freed on both paths, whether the call starts another sound or stops the
    // current one.
    if (m_pLoopBuffer) {
        m_pLoopBuffer->Stop();
        m_pLoopBuffer->Release();
        m_pLoopBuffer = nullptr;
    }
    const soundInfo* sound = &m_sounds[static_cast<size_t>(index)];
    if (sound == m_pLoopSound) {
        m_pLoopSound = nullptr;
        return;
    }
    m_pLoopSound = sound;
    // Without a device nothing plays; a sound too short to make a voice of has nothing to loop.
    if (m_pDS.IsNull() || sound->nDataSize < static_cast<int32_t>(platform::DSBSIZE_MIN)) return;
    WaveFormat f = monoFormat(static_cast<DWORD>(g_waveFormats[sound->nFormat].samplesPerSec));
    SoundBufferDesc d;
    d.flags = 0xE8;
    // The buffer has exactly the size of the sound, so the loop repeats without a stretch of
    // silence.
    d.bufferBytes = static_cast<DWORD>(sound->nDataSize);
    d.format = &f;
    m_pDS->CreateSoundBuffer(&d, &m_pLoopBuffer);
    if (!m_pLoopBuffer) throw CAutoRelease<SoundBuffer>::error{};
    void* p = nullptr;
    DWORD len = 0;
    if (m_pLoopBuffer->Lock(0, 0, &p, &len, nullptr, nullptr, platform::DSBLOCK_ENTIREBUFFER) == S_OK) {
        std::memcpy(p, sound->pData, std::min<DWORD>(len, static_cast<DWORD>(sound->nDataSize)));
        m_pLoopBuffer->Unlock(p, len, nullptr, 0);
    }
    m_pLoopBuffer->SetVolume(VolumeFor(*sound));
    m_pLoopBuffer->Play(0, 0, platform::DSBPLAY_LOOPING);
}

void CDirectSound::StopLoop() {
    if (m_pLoopBuffer) m_pLoopBuffer->Stop();
}

int CDirectSound::IsPlaying(int voice) const {
    // GetVoice returns null for a number out of range or an empty voice, and both count as not
    // playing.
    SoundBuffer* b = GetVoice(voice);
    if (!b) return 0;
    DWORD status = 0;
    b->GetStatus(&status);
    return (status & platform::DSBSTATUS_PLAYING) ? 1 : 0;
}

BOOL PlaySound(const char* name, void*, DWORD flags) {
    if (!name || (flags & SND_PURGE)) {
        platform::StopWavFileAsync();
        return 1;
    }
    // A file that exists under the given name wins over the manager's search. Without a manager
    // the result is empty, which stops the current sound and returns 0.
    std::string found = platform::fs::Exists(name)        ? std::string(name)
                        : GlobalPtr<CMgrFile>::Exists() ? GlobalPtr<CMgrFile>::Get()->FindFile(name)
                                                        : std::string();
    if (found.empty()) {
        platform::StopWavFileAsync();
        return 0;
    }
    return platform::PlayWavFileAsync(platform::fs::HostPath(found)) ? 1 : 0;
}
