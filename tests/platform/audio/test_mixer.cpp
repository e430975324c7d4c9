// The mixer and its sound buffers, pulled directly; WAV reading and writing.
#include "platform/Backend.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sound.h"
#include "platform/audio/Wav.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

using namespace platform;

namespace {

// Pulls the shared mixer on the calling thread, so sound time moves on by exactly the frames asked
// for. The result is interleaved stereo: frame f has its left sample at 2 * f and its right one at
// 2 * f + 1, so 64 frames give 128 values.
std::vector<int16_t> render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    Mixer::Get().Render(out.data(), frames);
    return out;
}

// Root mean square over the samples from `from` up to but not including `to`, counted in single
// samples and not in frames. An empty range gives 0.0 instead of dividing by zero. A constant
// 16000 gives 16000, a sine with peak 10000 about 7071.
double rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Holds the sound device and the buffer references a test has to give back. Each entry in buffers
// is released once by the destructor, so a test that releases a buffer itself must take it off the
// list first.
struct Device {
    SoundDevice* ds = nullptr;
    std::vector<SoundBuffer*> buffers;
    Device() {
        SetSoundEnabled(true);
        EXPECT_EQ(SoundDevice::Create(&ds), S_OK);
    }
    ~Device() {
        // Buffers go before the device that created them.
        for (auto* b : buffers) b->Release();
        if (ds) ds->Release();
    }
    // A buffer filled with samples (16-bit, channels given).
    SoundBuffer* Make(const std::vector<int16_t>& samples, int channels = 1, DWORD rate = 44100) {
        // The sample size stays at the WaveFormat default; blockAlign counts two bytes for each
        // channel.
        WaveFormat f;
        f.channels = static_cast<WORD>(channels);
        f.samplesPerSec = rate;
        f.blockAlign = static_cast<WORD>(2 * channels);
        // Uses the blockAlign set just above, so the order matters: 44100 Hz mono gives 44100 * 2
        // = 88200.
        f.avgBytesPerSec = rate * f.blockAlign;
        SoundBufferDesc d;
        d.flags = 0xE8;
        d.bufferBytes = static_cast<DWORD>(samples.size() * 2);
        d.format = &f;
        SoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b), S_OK);
        void* p = nullptr;
        DWORD n = 0;
        // With DSBLOCK_ENTIREBUFFER the offset and length are passed as 0, and the length to copy
        // comes back in n.
        EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), S_OK);
        std::memcpy(p, samples.data(), n);
        b->Unlock(p, n, nullptr, 0);
        buffers.push_back(b);
        return b;
    }
};

// Looks at the playing bit alone, so a looping buffer, whose status carries a second bit, counts
// as playing too.
bool playing(SoundBuffer* b) {
    DWORD s = 0;
    b->GetStatus(&s);
    return (s & DSBSTATUS_PLAYING) != 0;
}

TEST(Mixer, OneShotPlaysItsSamplesOnBothChannelsThenStops) {
    Device dev;
    SoundBuffer* b = dev.Make(std::vector<int16_t>(1000, 12000));
    EXPECT_FALSE(playing(b));
    EXPECT_EQ(rms(render(64)), 0.0); // not started yet
    b->Play(0, 0, 0);
    EXPECT_TRUE(playing(b));
    auto out = render(1500);
    // 1000 mono samples at the output rate become 1000 frames, or 2000 interleaved values. The
    // other 500 frames must be silent, and running past the end is what clears the playing status.
    for (size_t i = 0; i < 2000; ++i) ASSERT_EQ(out[i], 12000) << i;
    for (size_t i = 2000; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_FALSE(playing(b));
}

TEST(Mixer, OutputLevelFollowsTheVolume) {
    Device dev;
    SoundBuffer* b = dev.Make(std::vector<int16_t>(4410, 16000));
    // Volume is in hundredths of a decibel, so the gain is 10^(volume / 2000): -600 gives 10^-0.3,
    // about 0.5012. The lowest value, -10000, is full silence and not 10^-5.
    struct {
        LONG volume;
        double gain;
    } cases[] = {{0, 1.0}, {-600, 0.5012}, {-2000, 0.1}, {-4000, 0.01}, {-10000, 0.0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_EQ(b->SetVolume(c.volume), S_OK);
        // Starts at a value SetVolume refuses, so a GetVolume that wrote nothing would be noticed.
        LONG back = 1;
        b->GetVolume(&back);
        EXPECT_EQ(back, c.volume);
        // Every round starts at sample 0, so the 4410 samples always cover the 2000 frames
        // rendered, wherever the round before left off.
        b->SetCurrentPosition(0);
        b->Play(0, 0, 0);
        auto out = render(2000);
        EXPECT_NEAR(rms(out), 16000 * c.gain, 2.0);
        b->Stop();
    }
    // One step outside either end of the range -10000 to 0.
    EXPECT_NE(b->SetVolume(1), S_OK);
    EXPECT_NE(b->SetVolume(-10001), S_OK);
}

// The user's effects and music volumes scale their own group only.
TEST(Mixer, GroupVolumesScaleTheirOwnSources) {
    // A source with a constant level, different for each group, so the sum shows which group was
    // scaled. Mix adds to the samples already there, because overwriting them would wipe out other
    // sources.
    struct Tone : MixerSource {
        MixGroup group;
        explicit Tone(MixGroup g) : group(g) {}
        void Mix(float* stereo, int frames) override {
            for (int i = 0; i < frames * 2; ++i) stereo[i] += group == MixGroup::Music ? 1000.0f : 10000.0f;
        }
        MixGroup Group() const override { return group; }
    } effects(MixGroup::Effects), music(MixGroup::Music);
    Mixer& m = Mixer::Get();
    m.Add(&effects);
    m.Add(&music);
    m.SetVolume(MixGroup::Music, 50);
    // Effects at full volume give 10000 and music at 50 percent gives 500.
    EXPECT_EQ(render(4)[0], 10500);
    m.SetVolume(MixGroup::Effects, 0);
    m.SetVolume(MixGroup::Music, 250); // clamped to 100
    // With effects at 0 only music is left. Without the clamp 250 percent would give 2500.
    EXPECT_EQ(render(4)[1], 1000);
    EXPECT_EQ(m.Volume(MixGroup::Music), 100);
    // The mixer is shared by the whole process, so the effects volume is put back; music already
    // stands at 100 from the clamp.
    m.SetVolume(MixGroup::Effects, 100);
    // The mixer was given pointers to locals, so both must be removed before this function
    // returns.
    m.Remove(&effects);
    m.Remove(&music);
}

TEST(Mixer, FrequencyResamplesToTheOutputRate) {
    Device dev;
    // 1 kHz at 22050 Hz: 441 samples are 20 periods.
    std::vector<int16_t> tone(441 * 10);
    // The 4410 samples hold 200 whole periods and last 0.2 s.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / 22050.0));
    SoundBuffer* b = dev.Make(tone, 1, 22050);
    DWORD hz = 0;
    b->GetFrequency(&hz);
    EXPECT_EQ(hz, 22050u);
    b->Play(0, 0, 0);
    // 13230 frames are more than the 8820 the sound should need, so its end falls inside the
    // output.
    auto out = render(441 * 30);
    // Twice as many output frames as samples, still a 1 kHz tone.
    size_t last = 0;
    // A crossing is a change of sign between neighbouring left samples. Zero counts as not
    // negative, so the silent tail adds one crossing at most.
    int crossings = 0;
    for (size_t f = 1; f < out.size() / 2; ++f) {
        if (out[2 * f] != 0) last = f;
        if ((out[2 * (f - 1)] < 0) != (out[2 * f] < 0)) ++crossings;
    }
    EXPECT_NEAR(static_cast<double>(last), 441.0 * 20, 3.0);
    EXPECT_NEAR(crossings, 400, 3); // 200 periods in 0.2 s
    // The range of 441 * 40 samples is 8820 frames, just the sounding part; the silence after it
    // would pull the level down. A sine's level is its peak divided by the square root of 2, and
    // the tolerance leaves room for resampling.
    EXPECT_NEAR(rms(out, 0, 441 * 40), 10000 / std::sqrt(2.0), 150);

    // Played at twice the rate it is over in half the time.
    b->SetFrequency(44100);
    b->SetCurrentPosition(0);
    b->Play(0, 0, 0);
    // At 44100 Hz each sample fills one output frame, so the sound should end near frame 4410.
    out = render(441 * 30);
    last = 0;
    for (size_t f = 0; f < out.size() / 2; ++f)
        if (out[2 * f] != 0) last = f;
    EXPECT_NEAR(static_cast<double>(last), 441.0 * 10, 3.0);
    EXPECT_NE(b->SetFrequency(50), S_OK);
}

TEST(Mixer, LoopingRepeatsUntilStopped) {
    Device dev;
    // Each sample's value tells its position, so a sample lost or doubled at the wrap shifts
    // everything after it. The 350 frames wrap three times; frame 250, for example, must hold 50 *
    // 100 = 5000.
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[static_cast<size_t>(i)] = static_cast<int16_t>(i * 100);
    SoundBuffer* b = dev.Make(ramp);
    b->Play(0, 0, DSBPLAY_LOOPING);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    auto out = render(350);
    for (int f = 0; f < 350; ++f) ASSERT_EQ(out[static_cast<size_t>(2 * f)], (f % 100) * 100) << f;
    b->Stop();
    EXPECT_FALSE(playing(b));
    EXPECT_EQ(rms(render(100)), 0.0);
}

// Left and right get different values, so swapped or blended sides would show. Both signals are
// constant, so it does not matter that the second render carries on from frame 10 of the stereo
// buffer.
TEST(Mixer, StereoBuffersKeepTheirSidesAndVoicesAddUpAndClip) {
    Device dev;
    std::vector<int16_t> lr;
    for (int i = 0; i < 200; ++i) {
        lr.push_back(5000);
        lr.push_back(-7000);
    }
    SoundBuffer* s = dev.Make(lr, 2);
    SoundBuffer* m = dev.Make(std::vector<int16_t>(200, 30000));
    s->Play(0, 0, 0);
    auto out = render(10);
    EXPECT_EQ(out[0], 5000);
    EXPECT_EQ(out[1], -7000);
    // The mono voice goes to both sides and is added to the stereo one. Clipping applies to the
    // sum on each side, so the right side, -7000 + 30000, stays exact.
    m->Play(0, 0, 0);
    out = render(10);
    EXPECT_EQ(out[0], 32767); // 35000 clipped
    EXPECT_EQ(out[1], 23000);
}

TEST(Mixer, LockedSamplesChangeOnUnlockAndBadLocksFail) {
    Device dev;
    SoundBuffer* b = dev.Make(std::vector<int16_t>(100, 1000));
    void* p = nullptr;
    DWORD n = 0;
    // The second pointer and length start with junk to prove that Lock clears them when the locked
    // range does not wrap round the end.
    void* p2 = reinterpret_cast<void*>(1);
    DWORD n2 = 5;
    // Offsets and lengths are in bytes: 20 and 40 cover samples 10 to 29.
    ASSERT_EQ(b->Lock(20, 40, &p, &n, &p2, &n2, 0), S_OK);
    EXPECT_EQ(n, 40u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    void* q = nullptr;
    DWORD m = 0;
    EXPECT_NE(b->Lock(0, 4, &q, &m, nullptr, nullptr, 0), S_OK); // already locked
    auto* s = static_cast<int16_t*>(p);
    for (int i = 0; i < 20; ++i) s[i] = -3000;
    b->Play(0, 0, 0);
    // Twelve frames reach sample 10, the first one changed, while the lock is still held.
    auto out = render(12);
    EXPECT_EQ(out[2 * 10], 1000); // not yet unlocked
    b->Unlock(p, n, nullptr, 0);
    // Only 12 of the 100 samples have been played, so the buffer is still playing and needs a
    // rewind but no second Play.
    b->SetCurrentPosition(0);
    out = render(40);
    EXPECT_EQ(out[2 * 9], 1000);
    EXPECT_EQ(out[2 * 10], -3000);
    EXPECT_EQ(out[2 * 29], -3000);
    EXPECT_EQ(out[2 * 30], 1000);

    // The buffer is 200 bytes long. The first range would run to 210, the second starts at the
    // very end, and the third has no length and lacks the flag that asks for the whole buffer.
    EXPECT_NE(b->Lock(190, 20, &p, &n, nullptr, nullptr, 0), S_OK);
    EXPECT_NE(b->Lock(200, 1, &p, &n, nullptr, nullptr, 0), S_OK);
    EXPECT_NE(b->Lock(0, 0, &p, &n, nullptr, nullptr, 0), S_OK);
}

TEST(Mixer, PrimaryBufferHoldsTheFormatOnly) {
    Device dev;
    SoundBufferDesc d;
    // A primary buffer is asked for without a size or a format; the format is set afterwards with
    // SetFormat.
    d.flags = DSBCAPS_PRIMARYBUFFER;
    SoundBuffer* primary = nullptr;
    ASSERT_EQ(dev.ds->CreateSoundBuffer(&d, &primary), S_OK);
    dev.buffers.push_back(primary);
    EXPECT_TRUE(primary->IsPrimary());
    WaveFormat f;
    f.channels = 2;
    f.samplesPerSec = 22050;
    f.blockAlign = 4;
    f.avgBytesPerSec = 88200;
    EXPECT_EQ(primary->SetFormat(&f), S_OK);
    WaveFormat back;
    primary->GetFormat(&back);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samplesPerSec, 22050u);
    f.channels = 6;
    EXPECT_NE(primary->SetFormat(&f), S_OK);
    void* p = nullptr;
    DWORD n = 0;
    // There are no samples behind a primary buffer, so there is nothing to lock.
    EXPECT_NE(primary->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), S_OK);

    // A second request gives the same primary buffer; odd buffers are refused.
    SoundBuffer* again = nullptr;
    ASSERT_EQ(dev.ds->CreateSoundBuffer(&d, &again), S_OK);
    EXPECT_EQ(again, primary);
    // The same pointer goes on the list twice, so that it is released once for each request.
    dev.buffers.push_back(again);
    SoundBufferDesc bad;
    bad.bufferBytes = 100;
    WaveFormat f24;
    f24.bitsPerSample = 24;
    bad.format = &f24;
    SoundBuffer* b = nullptr;
    EXPECT_NE(dev.ds->CreateSoundBuffer(&bad, &b), S_OK);
    EXPECT_EQ(b, nullptr);
    WaveFormat ok;
    bad.format = &ok;
    bad.bufferBytes = 2;
    EXPECT_NE(dev.ds->CreateSoundBuffer(&bad, &b), S_OK);
}

TEST(Mixer, SwitchedOffThereIsNoDevice) {
    SetSoundEnabled(false);
    // Starts as a non-null junk pointer to prove that a failed Create sets it to null.
    SoundDevice* ds = reinterpret_cast<SoundDevice*>(1);
    EXPECT_NE(SoundDevice::Create(&ds), S_OK);
    EXPECT_EQ(ds, nullptr);
    // The switch is global, so it is turned on again for the tests that follow.
    SetSoundEnabled(true);
    EXPECT_FALSE(Mixer::Get().HasDevice()); // the headless backend has no audio output
}

// Buffers are created, started, changed and released on this thread while another one keeps
// rendering, so the two must not disturb each other at any of these steps.
TEST(Mixer, BuffersComeAndGoWhileTheMixerThreadPulls) {
    Device dev;
    std::atomic<bool> stop{false};
    std::thread puller([&] {
        std::vector<int16_t> out(512);
        while (!stop) Mixer::Get().Render(out.data(), 256);
    });
    for (int round = 0; round < 200; ++round) {
        std::vector<int16_t> s(64, static_cast<int16_t>(round));
        SoundBuffer* b = dev.Make(s);
        // Odd rounds loop and would never end by themselves, so Release has to take a playing
        // voice out of the mixer. The last check would hear one left behind.
        b->Play(0, 0, round % 2 ? DSBPLAY_LOOPING : 0);
        b->SetVolume(-100);
        // Make put the buffer on the list; it comes off before the Release here, or the destructor
        // would release it again.
        dev.buffers.pop_back();
        b->Release();
    }
    // The thread leaves its loop only when it sees this flag, so it must be set before the join.
    stop = true;
    puller.join();
    EXPECT_EQ(rms(render(64)), 0.0);
}

// Builds a RIFF chunk: a four-letter id, the body length as four little-endian bytes, then the
// body. No padding is added, so a caller with an odd body appends the byte itself. Three bytes
// under "LIST" give 11 bytes in all.
std::vector<uint8_t> chunk(const char* id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> v(id, id + 4);
    uint32_t n = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(n >> (8 * i)));
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

TEST(Wav, BuildAndParseRoundTrip) {
    std::vector<int16_t> s = {1, -2, 300, -32768, 32767, 0};
    auto bytes = wav::Build16(s.data(), 3, 2, 22050);
    // The header takes 44 bytes, and 3 frames of 2 channels with 2 bytes each take 12.
    EXPECT_EQ(bytes.size(), 44u + 12u);
    wav::PcmInfo info;
    ASSERT_TRUE(wav::Parse(bytes.data(), bytes.size(), info));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplesPerSec, 22050);
    EXPECT_EQ(info.bitsPerSample, 16);
    ASSERT_EQ(info.dataSize, 12u);
    EXPECT_EQ(std::memcmp(info.data, s.data(), 12), 0);

    // An odd chunk before the data is padded to an even length; a short data chunk is cut.
    std::vector<uint8_t> fmt(bytes.begin() + 12, bytes.begin() + 36);
    // The RIFF length is left at 0 and Parse must still accept the file.
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    auto odd = chunk("LIST", {1, 2, 3});
    // The padding byte is not counted in the chunk's length, which stays 3, so the parser has to
    // skip it by itself.
    odd.push_back(0);
    file.insert(file.end(), odd.begin(), odd.end());
    file.insert(file.end(), fmt.begin(), fmt.end());
    auto data = chunk("data", std::vector<uint8_t>(40, 7));
    data.resize(data.size() - 30); // 10 bytes there: two whole stereo frames
    file.insert(file.end(), data.begin(), data.end());
    ASSERT_TRUE(wav::Parse(file.data(), file.size(), info));
    EXPECT_EQ(info.dataSize, 8u);

    std::string why;
    // 20 bytes end right after the LIST chunk's header, before any format or data.
    EXPECT_FALSE(wav::Parse(file.data(), 20, info, &why));
    EXPECT_FALSE(why.empty());
    file[8] = 'X';
    EXPECT_FALSE(wav::Parse(file.data(), file.size(), info));
    EXPECT_FALSE(wav::Parse(nullptr, 0, info));
}

// The extensible header as other tools write it: 16-bit PCM plays; other sub-formats and
// samples that do not fill their container do not.
TEST(Wav, ExtensibleHeaderWithPcmPlays) {
    const uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // Builds a whole file around a 40-byte format chunk. The default cbSize of 22 counts what
    // follows it: 2 bytes of valid bits, 4 of speaker mask and 16 of sub-format.
    auto file = [&](int channels, int bits, int validBits, const uint8_t* sub, int cbSize = 22) {
        std::vector<uint8_t> f;
        auto put16 = [&](int v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
        auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i))); };
        put16(0xFFFE);
        put16(channels);
        put32(44100);
        put32(44100u * channels * bits / 8);
        put16(channels * bits / 8);
        put16(bits);
        put16(cbSize);
        put16(validBits);
        put32(channels == 2 ? 3 : 4); // speaker mask
        f.insert(f.end(), sub, sub + 16);
        std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        auto fmt = chunk("fmt ", f);
        auto data = chunk("data", std::vector<uint8_t>(400, 9));
        out.insert(out.end(), fmt.begin(), fmt.end());
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    wav::PcmInfo info;
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        auto stereo = file(2, bits, bits, pcm);
        ASSERT_TRUE(wav::Parse(stereo.data(), stereo.size(), info));
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.bitsPerSample, bits);
        EXPECT_EQ(info.samplesPerSec, 44100);
        EXPECT_EQ(info.dataSize, 400u);
        auto mono = file(1, bits, 0, pcm); // no valid-bits count: the container's
        EXPECT_TRUE(wav::Parse(mono.data(), mono.size(), info));
    }
    uint8_t floats[16];
    std::memcpy(floats, pcm, 16);
    floats[0] = 3;
    std::string why;
    // In turn: another sub-format, 12 valid bits in a 16-bit container, 24-bit samples, and an
    // extension that claims to be empty.
    for (const auto& bad : {file(2, 16, 16, floats), file(2, 16, 12, pcm), file(2, 24, 24, pcm),
                            file(2, 16, 16, pcm, 0)}) {
        EXPECT_FALSE(wav::Parse(bad.data(), bad.size(), info, &why));
        EXPECT_FALSE(why.empty());
    }
    // A format chunk too short for the extension.
    auto cut = file(2, 16, 16, pcm);
    // The chunk body starts at 12 + 8. Cutting its bytes 18 to 39 leaves the plain fields and a
    // cbSize that still claims 22.
    cut.erase(cut.begin() + 12 + 8 + 18, cut.begin() + 12 + 8 + 40);
    // Low byte of the format chunk's length, lowered from 40 to 18 to match the cut; the three
    // higher bytes are 0 already.
    cut[16] = 18;
    EXPECT_FALSE(wav::Parse(cut.data(), cut.size(), info, &why));
    EXPECT_EQ(why, "short extensible format chunk");
}

TEST(Wav, MappedFileAndWriter) {
    testutil::TempDir dir;
    std::vector<int16_t> s(100, 5);
    ASSERT_TRUE(wav::Write16(dir.file("a.wav"), s.data(), 100, 1, 11025));
    wav::MappedFile m;
    ASSERT_TRUE(m.Open(dir.file("a.wav")));
    // 44 header bytes and 100 samples of 2 bytes.
    EXPECT_EQ(m.Size(), 244u);
    wav::PcmInfo info;
    EXPECT_TRUE(wav::Parse(m.Data(), m.Size(), info));
    m.Close();
    EXPECT_EQ(m.Data(), nullptr);
    EXPECT_FALSE(m.Open(dir.file("missing.wav")));
    dir.write("empty.wav", "");
    EXPECT_FALSE(m.Open(dir.file("empty.wav")));
    EXPECT_FALSE(m.Open(dir.str())); // a folder
}

TEST(Wav, AsyncFilePlaysOneAtATime) {
    testutil::TempDir dir;
    SetSoundEnabled(true);
    std::vector<int16_t> a(2000, 4000), b(8, 0);
    // A ramp, so that the value 300 in frame 3 shows that the second file plays from its start.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<int16_t>(100 * i);
    ASSERT_TRUE(wav::Write16(dir.file("a.wav"), a.data(), a.size(), 1, 44100));
    ASSERT_TRUE(PlayWavFileAsync(dir.file("a.wav")));
    EXPECT_TRUE(IsWavFileAsyncPlaying());
    auto out = render(100);
    EXPECT_EQ(out[0], 4000);
    // A second file stops the first.
    ASSERT_TRUE(wav::Write16(dir.file("b.wav"), b.data(), b.size(), 1, 44100));
    ASSERT_TRUE(PlayWavFileAsync(dir.file("b.wav")));
    out = render(100);
    EXPECT_EQ(out[2 * 3], 300);
    // Only 8 samples long, so frame 50 is silent. Were the first file still running, it would give
    // 4000 here.
    EXPECT_EQ(out[2 * 50], 0);
    EXPECT_FALSE(IsWavFileAsyncPlaying()); // it was short
    ASSERT_TRUE(PlayWavFileAsync(dir.file("a.wav")));
    StopWavFileAsync();
    EXPECT_FALSE(IsWavFileAsyncPlaying());
    EXPECT_EQ(rms(render(100)), 0.0);
    EXPECT_FALSE(PlayWavFileAsync(dir.file("missing.wav")));
    // The outer RIFF and WAVE marks are right but no complete chunk follows.
    dir.write("junk.wav", "RIFF....WAVEjunk");
    EXPECT_FALSE(PlayWavFileAsync(dir.file("junk.wav")));
}

TEST(Mixer, GainOfHundredthsOfADecibel) {
    EXPECT_FLOAT_EQ(GainFromHundredthsDb(0), 1.0f);
    EXPECT_FLOAT_EQ(GainFromHundredthsDb(-2000), 0.1f);
    EXPECT_FLOAT_EQ(GainFromHundredthsDb(-10000), 0.0f);
    EXPECT_FLOAT_EQ(GainFromHundredthsDb(-20000), 0.0f);
    // Just above the lowest step the formula still holds, 10^-4.9995; the exact zero at -10000 and
    // below is a case of its own.
    EXPECT_NEAR(GainFromHundredthsDb(-9999), 1.0e-5, 1e-7);
}

} // namespace

namespace {

// The SDL backend with SDL's dummy audio driver: a real audio thread pulls the mixer, as a
// sound card would.
TEST(MixerDevice, SdlAudioDevicePullsTheMixer) {
    // SDL reads these variables when it starts its audio and video, so they are set before the
    // backend is created.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SetBackend(platform::CreateSdlBackend());
    Mixer& mixer = Mixer::Get();
    ASSERT_TRUE(mixer.OpenDevice());
    EXPECT_TRUE(mixer.HasDevice());
    {
        // The inner scope releases the buffer and the sound device before the audio device is
        // closed.
        Device dev;
        SoundBuffer* b = dev.Make(std::vector<int16_t>(2205, 1000)); // 50 ms
        b->Play(0, 0, 0);
        uint64_t start = mixer.FramesRendered();
        // The device pulls in real time; wait (up to 10 s) until the sound has been played.
        for (int i = 0; i < 1000 && playing(b); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(playing(b));
        EXPECT_GE(mixer.FramesRendered() - start, 2205u);
    }
    mixer.CloseDevice();
    EXPECT_FALSE(mixer.HasDevice());
    // The backend and the variables are global to the process, so both are undone for later tests.
    platform::SetBackend(nullptr);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
