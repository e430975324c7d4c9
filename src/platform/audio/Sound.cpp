/*
 * Reference-counted sound buffers that the mixer resamples and adds to its output, with one
 * background sound file built on top. A caller creates a device, gets a buffer from it, writes
 * samples between Lock and Unlock and calls Play; from then on Mix reads the data on the mixer's
 * thread. The samples and playback settings are therefore touched under the mixer's mutex.
 * Secondary buffers are in the mixer from construction to destruction, while a primary buffer
 * holds no samples and is never mixed.
 */
#include "platform/audio/Sound.h"

#include "platform/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

std::atomic<int>& soundSwitch() {
    // -1: not decided yet (the environment decides on first use).
    static std::atomic<int> s{-1};
    return s;
}

// Block size and byte rate are not checked; CreateSoundBuffer works them out itself.
bool validPcm(const WaveFormat& f) {
    return f.formatTag == WAVE_FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= DSBFREQUENCY_MIN &&
           f.samplesPerSec <= DSBFREQUENCY_MAX;
}

} // namespace

// SoundDevice::Create looks at this switch, so turning it off does not silence buffers that
// already exist.
void SetSoundEnabled(bool enabled) { soundSwitch() = enabled ? 1 : 0; }

// The environment is read only while the switch is undecided, so an earlier SetSoundEnabled takes
// precedence over it.
bool IsSoundEnabled() {
    int s = soundSwitch();
    if (s < 0) {
        const char* v = std::getenv("MARROWFIN_NOSOUND");
        s = (v && std::strcmp(v, "1") == 0) ? 0 : 1;
        soundSwitch() = s;
    }
    return s == 1;
}

// ---- SoundBuffer ----

SoundBuffer::SoundBuffer(bool primary, const WaveFormat& format, DWORD bytes)
    : m_primary(primary), m_format(format), m_data(bytes, 0) {
    // Comes after all members are set up, because Mix can be called as soon as the buffer is
    // listed.
    if (!primary) Mixer::Get().Add(this);
}

SoundBuffer::~SoundBuffer() {
    // Waits for a block being mixed, so Mix is finished with the samples before they are freed.
    if (!m_primary) Mixer::Get().Remove(this);
}

DWORD SoundBuffer::AddRef() { return ++m_refs; }

DWORD SoundBuffer::Release() {
    // The count is kept in a local because the object may be gone by the return.
    DWORD left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// Hands out a copy of the region, not the samples themselves, so the mixer goes on playing the old
// data until Unlock. The region never wraps past the end, so the second pointer is always null.
// One lock can be open at a time.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                          DWORD flags) {
    if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
    *ptr1 = nullptr;
    *bytes1 = 0;
    if (ptr2) *ptr2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (m_primary || m_locked) return DSERR_INVALIDCALL;
    DWORD size = Size();
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    // Subtracting avoids an overflow of offset + bytes: in a buffer of 1000, offset 900 leaves
    // 100, so 200 bytes are refused.
    if (offset >= size || bytes == 0 || bytes > size - offset) return DSERR_INVALIDPARAM;
    {
        std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
        // Starts from the current contents, so bytes the caller leaves alone keep their value.
        m_staging.assign(m_data.begin() + offset, m_data.begin() + offset + bytes);
    }
    m_lockOffset = offset;
    m_lockBytes = bytes;
    m_locked = true;
    *ptr1 = m_staging.data();
    *bytes1 = bytes;
    return S_OK;
}

HRESULT SoundBuffer::Unlock(void* ptr1, DWORD bytes1, void*, DWORD) {
    if (!m_locked || ptr1 != m_staging.data()) return DSERR_INVALIDPARAM;
    // Fewer bytes than were locked may be written back, counted from the start of the region; more
    // are cut to its size.
    DWORD n = std::min(bytes1, m_lockBytes);
    {
        std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
        std::memcpy(m_data.data() + m_lockOffset, m_staging.data(), n);
    }
    m_locked = false;
    m_staging.clear();
    m_staging.shrink_to_fit();
    return S_OK;
}

// Carries on from the present position, so a stopped buffer resumes and a playing one does not
// restart. One that ran out begins at the top, as Mix set its position to 0.
HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags) {
    if (m_primary) return S_OK;
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    m_playing = true;
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    return S_OK;
}

HRESULT SoundBuffer::Stop() {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    m_playing = false;
    return S_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    *status = (m_playing ? DSBSTATUS_PLAYING : 0) | (m_playing && m_looping ? DSBSTATUS_LOOPING : 0);
    return S_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD hz) {
    if (m_primary) return DSERR_INVALIDCALL;
    if (hz != DSBFREQUENCY_ORIGINAL && (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    m_frequency = hz;
    return S_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* hz) {
    if (!hz) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    *hz = m_frequency ? m_frequency : m_format.samplesPerSec;
    return S_OK;
}

HRESULT SoundBuffer::SetVolume(LONG hundredthsDb) {
    if (hundredthsDb < DSBVOLUME_MIN || hundredthsDb > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    m_volume = hundredthsDb;
    return S_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* hundredthsDb) {
    if (!hundredthsDb) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    *hundredthsDb = m_volume;
    return S_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    m_pan = pan;
    return S_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD bytes) {
    if (m_primary) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    DWORD frames = static_cast<DWORD>(m_data.size() / m_format.blockAlign);
    DWORD f = bytes / m_format.blockAlign;
    // Rounds down to a whole frame and wraps: in a buffer of 1000 bytes with 4-byte frames, byte
    // 1010 is frame 252 of 250, so frame 2.
    m_position = frames ? static_cast<double>(f % frames) : 0.0;
    return S_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    std::lock_guard<std::mutex> lock(Mixer::Get().Mutex());
    // The fraction of a frame is dropped. Play and write positions are the same, since writes go
    // through the copy made by Lock.
    DWORD p = static_cast<DWORD>(m_position) * m_format.blockAlign;
    if (play) *play = p;
    if (write) *write = p;
    return S_OK;
}

HRESULT SoundBuffer::SetFormat(const WaveFormat* format) {
    if (!m_primary) return DSERR_INVALIDCALL;
    if (!format || !validPcm(*format)) return DSERR_BADFORMAT;
    // Only what the getters report changes; the mixer's output keeps its own format.
    m_format = *format;
    return S_OK;
}

HRESULT SoundBuffer::GetFormat(WaveFormat* format) {
    if (!format) return DSERR_INVALIDPARAM;
    *format = m_format;
    return S_OK;
}

// Reads one sample at 16-bit scale. Mono data serves both channels. The frame must lie within the
// buffer; Mix sees to that.
float SoundBuffer::SampleAt(size_t frame, int channel) const {
    size_t ch = static_cast<size_t>(m_format.channels == 2 ? channel : 0);
    if (m_format.bitsPerSample == 16) {
        const uint8_t* p = m_data.data() + frame * m_format.blockAlign + ch * 2;
        return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8)));
    }
    const uint8_t* p = m_data.data() + frame * m_format.blockAlign + ch;
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    return static_cast<float>((static_cast<int>(*p) - 128) * 256);
}

// Adds the buffer at its own rate, volume and pan, using linear interpolation. Runs with the
// mixer's lock held, so the fields are read directly and the setters take effect from the next
// block.
void SoundBuffer::Mix(float* stereo, int frames) {
    if (!m_playing) return;
    // Whole frames only; odd bytes at the end are not played.
    const size_t count = m_data.size() / m_format.blockAlign;
    if (count == 0) {
        m_playing = false;
        return;
    }
    const float gain = GainFromHundredthsDb(m_volume);
    // Pan as the volume of the far side: the near side stays at full level.
    const float left = gain * (m_pan > 0 ? GainFromHundredthsDb(-m_pan) : 1.0f);
    // A pan of 600 lowers the left side by 6 dB, to about half, and leaves the right as it is.
    const float right = gain * (m_pan < 0 ? GainFromHundredthsDb(m_pan) : 1.0f);
    // Source frames per output frame: 22050 Hz gives 0.5, so each source frame spans two output
    // frames. A zero m_frequency means the format's own rate.
    const double step = static_cast<double>(m_frequency ? m_frequency : m_format.samplesPerSec) / kMixerRate;
    double pos = m_position;
    for (int i = 0; i < frames; ++i) {
        size_t i0 = static_cast<size_t>(pos);
        double frac = pos - static_cast<double>(i0);
        size_t i1 = i0 + 1;
        bool haveNext = i1 < count || m_looping;
        // The last frame blends into the first when looping; otherwise it has no successor and is
        // held.
        if (i1 >= count) i1 = m_looping ? 0 : i0;
        for (int c = 0; c < 2; ++c) {
            float a = SampleAt(i0, c);
            float v = a;
            // A quarter of the way from 1000 to 2000 gives 1250.
            if (frac > 0 && haveNext) v = a + static_cast<float>(frac) * (SampleAt(i1, c) - a);
            stereo[2 * i + c] += v * (c == 0 ? left : right);
        }
        pos += step;
        if (pos >= static_cast<double>(count)) {
            if (!m_looping) {
                m_playing = false;
                pos = 0;
                // The rest of the block is left untouched, which is silence from this buffer.
                break;
            }
            // Keeps the fraction, so the loop has no jump in timing: 100.5 in 100 frames becomes
            // 0.5. The remainder also copes with a step longer than the whole buffer.
            pos = std::fmod(pos, static_cast<double>(count));
        }
    }
    m_position = pos;
}

// ---- SoundDevice ----

HRESULT SoundDevice::Create(SoundDevice** out) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!IsSoundEnabled()) return DSERR_NODRIVER;
    // The result is ignored: without an audio device buffers can still be made, but their
    // positions do not move.
    Mixer::Get().OpenDevice();
    *out = new SoundDevice;
    return S_OK;
}

SoundDevice::~SoundDevice() {
    if (m_primary) m_primary->Release();
}

DWORD SoundDevice::AddRef() { return ++m_refs; }

DWORD SoundDevice::Release() {
    DWORD left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// The level is checked and then has no effect.
HRESULT SoundDevice::SetCooperativeLevel(void*, DWORD level) {
    return (level >= DSSCL_NORMAL && level <= 3) ? S_OK : DSERR_INVALIDPARAM;
}

HRESULT SoundDevice::CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** out) {
    if (!desc || !out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->bufferBytes != 0 || desc->format) return DSERR_INVALIDPARAM;
        // A device has a single primary buffer, made on first request. The device holds on to it
        // until its destructor, and AddRef gives the caller a reference of its own.
        if (!m_primary) {
            WaveFormat f;
            f.channels = 2;
            // 44100 frames of 4 bytes each, which matches the mixer's rate.
            f.avgBytesPerSec = 176400;
            f.blockAlign = 4;
            m_primary = new SoundBuffer(true, f, 0);
        }
        m_primary->AddRef();
        *out = m_primary;
        return S_OK;
    }
    if (!desc->format || !validPcm(*desc->format)) return DSERR_BADFORMAT;
    WaveFormat f = *desc->format;
    // Worked out from the channels and bits instead of taken from the caller, since Mix divides by
    // it and indexes with it. Stereo at 16 bits gives 4.
    f.blockAlign = static_cast<WORD>(f.channels * (f.bitsPerSample / 8));
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    if (desc->bufferBytes < DSBSIZE_MIN || desc->bufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    *out = new SoundBuffer(false, f, desc->bufferBytes);
    return S_OK;
}

// ---- one asynchronous sound file ----

namespace {

struct AsyncSound {
    wav::MappedFile file;
    SoundBuffer* buffer = nullptr;
    SoundDevice* device = nullptr;
    // Either pointer may still be null when PlayWavFileAsync gives up halfway.
    ~AsyncSound() {
        if (buffer) buffer->Release();
        if (device) device->Release();
    }
};

// The single slot for the background sound. It has no lock, so the three functions below belong on
// one thread.
std::unique_ptr<AsyncSound>& asyncSound() {
    static std::unique_ptr<AsyncSound> s;
    return s;
}

} // namespace

// Stops the previous sound first, even if the new file then fails to open. Each early return
// destroys s, which releases whatever had been created by then.
bool PlayWavFileAsync(const std::string& hostPath) {
    StopWavFileAsync();
    auto s = std::make_unique<AsyncSound>();
    if (!s->file.Open(hostPath)) return false;
    wav::PcmInfo pcm;
    if (!wav::Parse(s->file.Data(), s->file.Size(), pcm) || pcm.dataSize < DSBSIZE_MIN) return false;
    if (SoundDevice::Create(&s->device) != S_OK) return false;
    WaveFormat f;
    f.channels = static_cast<WORD>(pcm.channels);
    f.samplesPerSec = static_cast<DWORD>(pcm.samplesPerSec);
    f.bitsPerSample = static_cast<WORD>(pcm.bitsPerSample);
    f.blockAlign = static_cast<WORD>(f.channels * f.bitsPerSample / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    SoundBufferDesc d;
    d.flags = DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE;
    // A longer file is cut at the largest buffer size.
    d.bufferBytes = static_cast<DWORD>(std::min<size_t>(pcm.dataSize, DSBSIZE_MAX));
    d.format = &f;
    if (s->device->CreateSoundBuffer(&d, &s->buffer) != S_OK) return false;
    void* p = nullptr;
    DWORD n = 0;
    if (s->buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) != S_OK) return false;
    // The lock covers the whole buffer, which is no larger than the file's data, so n bytes can be
    // read from it.
    std::memcpy(p, pcm.data, n);
    s->buffer->Unlock(p, n, nullptr, 0);
    s->buffer->Play(0, 0, 0);
    asyncSound() = std::move(s);
    return true;
}

void StopWavFileAsync() {
    if (asyncSound() && asyncSound()->buffer) asyncSound()->buffer->Stop();
    // A sound that has run out also stays in the slot until this call or the next file.
    asyncSound().reset();
}

// Mix clears the playing state at the end of the data. If no device pulls the mixer, this stays
// true until the sound is stopped.
bool IsWavFileAsyncPlaying() {
    if (!asyncSound() || !asyncSound()->buffer) return false;
    DWORD status = 0;
    asyncSound()->buffer->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
}

} // namespace platform
